// Feeds arbitrary bytes to the two XML readers: the first byte chooses the text reader (even) or the
// binary reader (odd) for the rest. Any input must end in a tree or an EXMLIOError, and a tree that
// was read must write and read back unchanged.

#include "core/Codepage.h"
#include "xml/XMLParser.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

namespace {

QString Dump(const ovd::TXMLNode& node)
{
    QString dump = node.Name() + QLatin1Char('=') + node.Value() + QLatin1Char('{');
    for (int i = 0; i < node.Count(); ++i)
        dump += Dump(*node.GetChild(i));
    return dump + QLatin1Char('}');
}

void ReadText(const QByteArray& bytes)
{
    ovd::TXMLNode node;
    try {
        node.LoadFromText(ovd::AnsiToString(bytes));
    } catch (const ovd::EXMLIOError&) {
        return;
    }
    const QString written = node.SaveToText(2);
    ovd::TXMLNode copy;
    try {
        copy.LoadFromText(written);
    } catch (const ovd::EXMLIOError& e) {
        qFatal("Written text does not read back: %s\n%s", e.what(), qPrintable(written));
    }
    if (Dump(copy) != Dump(node))
        qFatal("Written text reads back changed:\n%s\n%s", qPrintable(Dump(node)), qPrintable(Dump(copy)));
}

void ReadBinary(QByteArray bytes)
{
    ovd::TXMLParser parser;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        try {
            parser.LoadFromBinStream(buffer);
        } catch (const ovd::EXMLIOError&) {
            return;
        }
    }
    QByteArray saved;
    QBuffer out(&saved);
    out.open(QIODevice::WriteOnly);
    parser.SaveToBinStream(out);
    out.close();
    out.open(QIODevice::ReadOnly);
    ovd::TXMLParser copy;
    copy.LoadFromBinStream(out);
    if (Dump(copy) != Dump(parser))
        qFatal("Saved binary form loads back changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    if (data[0] % 2 == 0)
        ReadText(bytes);
    else
        ReadBinary(bytes);
    return 0;
}
