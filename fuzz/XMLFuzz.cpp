// Feeds arbitrary bytes to the XML text reader: any input must end in a tree or an EXMLIOError.

#include "core/Codepage.h"
#include "mib/XMLNode.h"

#include <cstddef>
#include <cstdint>

namespace {

void ReadText(const QByteArray& bytes)
{
    ovd::TXMLNode node;
    try {
        node.LoadFromText(ovd::AnsiToString(bytes));
    } catch (const ovd::EXMLIOError&) {
        return;
    }
    // A tree that was read must write and read back to the same text.
    const QString written = node.SaveToText(2);
    ovd::TXMLNode copy;
    try {
        copy.LoadFromText(written);
    } catch (const ovd::EXMLIOError& e) {
        qFatal("Written text does not read back: %s\n%s", e.what(), qPrintable(written));
    }
    if (copy.SaveToText(2) != written)
        qFatal("Written text reads back changed:\n%s\n%s", qPrintable(written), qPrintable(copy.SaveToText(2)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ReadText(bytes);
    return 0;
}
