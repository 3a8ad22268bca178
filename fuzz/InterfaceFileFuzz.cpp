// Feeds arbitrary bytes to the interface-file readers as an installed file. The first byte picks
// the form (bits 0-1: XML text, binary XML, ".bin", the readable source of a ".bin") and the file
// name (bits 2-3), which decides the model. A reader either builds a specification or raises one of the program's exceptions; a
// specification read is written in the ".bin" form and must read back the same.

#include "FuzzSupport.h"
#include "mib/readers/MibSpecDump.h"

#include "mib/readers/BinMibSpecReader.h"
#include "mib/readers/ExtractSupportedBinFiles.h"
#include "mib/readers/MibSpecSource.h"
#include "mib/readers/XmlMibSpecReader.h"
#include "core/Codepage.h"

#include <QBuffer>
#include <utility>

using namespace ovd;

namespace {

const char* const kStems[] = {"Hesta-MIB-21", "Fyrna-CONFIG-MIB-60", "Fyrna-RTDB-MIB-14", "Lisko-MIB-2"};
const char* const kSuffixes[] = {".xml", ".bix", ".bin", ".xml"};
// The fourth form: an XML text read as the source of an object-stream file.
constexpr int kSourceForm = 3;

// The specification in the file, or none when the reader refused it.
std::unique_ptr<TMibSpec> Read(const QString& name, const QByteArray& bytes, bool source = false)
{
    const QString path = fuzz::ScratchDir() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fuzz::Fail("cannot write the interface file");
    file.write(bytes);
    file.close();
    auto spec = std::make_unique<TMibSpec>();
    try {
        if (name.endsWith(QLatin1String(".bin")))
            TBinMibSpecReader::Read(*spec, path);
        else if (source)
            TMibSpecSource::Read(*spec, path);
        else
            TXmlMibSpecReader::Read(*spec, path);
    } catch (const Exception&) {
        return nullptr;
    }
    return spec;
}

QByteArray ToBix(const QByteArray& text)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteInterfaceBix(AnsiToString(text).split(QLatin1Char('\n')), buffer);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UseScratchConfig();
    if (!fuzz::SeedsAsked())
        return 0;
    // Each file with the stem it is read under; the Kemba file, read as a Hesta's, brings a table rule.
    const std::pair<const char*, int> files[] = {
        {"tests/fixtures/interfaces/Hesta-MIB-21.xml", 0}, {"data/interfaces/Fyrna-CONFIG-MIB-60.xml", 1},
        {"data/interfaces/Fyrna-RTDB-MIB-14.xml", 2},      {"data/interface-sources/Lisko-MIB-2.xml", 3},
        {"tests/fixtures/interfaces/Hesta-MIB-22.xml", 0}, {"tests/fixtures/interfaces/Kemba-MIB-56.xml", 0},
    };
    for (const auto& [file, stem] : files) {
        const QByteArray text = fuzz::SourceFile(QString::fromLatin1(file));
        const QString name =
            QString::fromLatin1(file).section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
        fuzz::WriteSeed(name + QStringLiteral(".xml"), char(stem << 2 | 0) + text);
        fuzz::WriteSeed(name + QStringLiteral(".bix"), char(stem << 2 | 1) + ToBix(text));
        const auto spec = Read(QString::fromLatin1(kStems[stem]) + QStringLiteral(".xml"), text);
        if (!spec)
            fuzz::Fail("a seed interface file does not read", name);
        fuzz::WriteSeed(name + QStringLiteral(".bin"), char(stem << 2 | 2) + test::WriteBinMibSpec(*spec));
    }
    for (const char* source : {"Morra-MIB-5", "Lisko-MIB-2"}) {
        const QString file = QStringLiteral("tests/fixtures/interface-sources/%1.xml").arg(QLatin1String(source));
        fuzz::WriteSeed(QLatin1String(source) + QStringLiteral(".source"), char(kSourceForm) + fuzz::SourceFile(file));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString stem = QString::fromLatin1(kStems[(data[0] >> 2) % 4]);
    const auto spec = Read(stem + QString::fromLatin1(kSuffixes[data[0] % 4]), fuzz::Bytes(data + 1, size - 1),
                           data[0] % 4 == kSourceForm);
    if (!spec)
        return 0;
    const QByteArray bin = test::WriteBinMibSpec(*spec);
    const auto again = Read(stem + QStringLiteral(".bin"), bin);
    fuzz::Check(again != nullptr, "a specification written in the .bin form does not read back");
    const QStringList first = test::DumpSpec(*spec, test::TDumpScope::BinForm);
    const QStringList second = test::DumpSpec(*again, test::TDumpScope::BinForm);
    fuzz::Check(first == second, "a specification reads back changed from the .bin form",
                first.join(QLatin1Char('\n')) + QStringLiteral("\n----\n") + second.join(QLatin1Char('\n')));
    return 0;
}
