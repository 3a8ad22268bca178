// Feeds arbitrary bytes to the readers of the symbol maps beside the executable, as the scrambled
// ".bim" and as the linker's ".map". Checked: a ".bim" that loads saves and loads again to the same
// entries; every public read from a linker map starts with its 13-character address key; any offset
// of either map turns into text.

#include "FuzzSupport.h"

#include "core/SymbolMap.h"

#include <QFile>
#include <cstddef>
#include <cstdint>

using namespace ovd;

namespace {

// The packed file time the ".bim" inputs are written for.
constexpr std::uint32_t kExecutableTime = 0x5A3C7A21;

// Puts the bytes into a scratch file, because the map readers take a path. Truncating lets one
// name serve every run without leftovers from a longer earlier input.
QString Written(const QString& name, const QByteArray& bytes)
{
    const QString path = fuzz::ScratchDir() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fuzz::Fail("cannot write the input file");
    file.write(bytes);
    return path;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text is thrown away, since only a crash or an exception counts here. The offsets are the
// lowest, one that the seeds use, the highest of 32 bits, and an empty one.
void Symbolize(const TSymbolMap& map)
{
    for (const char* offset : {"00000000", "00401000", "FFFFFFFF", ""})
        (void)map.SymbolizeLine(QString::fromLatin1(offset));
}

// Order counts: entries are compared position by position. Comparing the line counts first is what
// lets the loop index both maps with one counter.
bool SameEntries(const TSymbolMap& a, const TSymbolMap& b)
{
    if (a.Lines().size() != b.Lines().size() || a.SourceFiles() != b.SourceFiles() || a.Publics() != b.Publics())
        return false;
    for (qsizetype i = 0; i < a.Lines().size(); ++i) {
        if (a.Lines()[i].Text != b.Lines()[i].Text || a.Lines()[i].FileIndex != b.Lines()[i].FileIndex)
            return false;
    }
    return true;
}

}  // namespace

// The application is set up before the early return because LLVMFuzzerTestOneInput does not do it
// itself. The rest runs only when seeds are asked for.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureApplication();
    if (!fuzz::SeedsAsked())
        return 0;
    TSymbolMap map;
    const int file = map.AddSourceFile(QStringLiteral("src/core/Exception.cpp"));
    map.AddLine(TSymbolMap::AddressKey(0x401000) + QStringLiteral(" %s(12)"), file);
    map.AddLine(TSymbolMap::AddressKey(0x401040) + QStringLiteral(" %s(30)"), file);
    // Only one source file was added, so index 7 gives the seed a line that points at none.
    map.AddLine(TSymbolMap::AddressKey(0x401080) + QStringLiteral(" %s(41)"), 7);
    map.AddPublic(TSymbolMap::AddressKey(0x401000) + QStringLiteral("ovd::Exception::Exception()"));
    map.AddPublic(TSymbolMap::AddressKey(0x401070) + QStringLiteral("main"));
    map.Sort();
    const QString bim = fuzz::ScratchDir() + QStringLiteral("/seed.bim");
    map.SaveToFile(bim, kExecutableTime);
    fuzz::WriteSeed(QStringLiteral("two-files.bim"), Read(bim));
    // The path can be used again because the first map's bytes are already in their seed.
    TSymbolMap().SaveToFile(bim, kExecutableTime);
    fuzz::WriteSeed(QStringLiteral("empty.bim"), Read(bim));
    // Mixes the kinds of line a reader meets: text before the map proper, sections, plain and
    // mangled symbols, a PROVIDE without an address, an assignment, and an address wider than 32
    // bits.
    fuzz::WriteSeed(QStringLiteral("linker.map"),
                    "Memory Configuration\n\n"
                    "Linker script and memory map\n\n"
                    ".init           0x0000000000401000       0x1b\n"
                    " .init          0x0000000000401000        0x4 /usr/lib/crti.o\n"
                    "                0x0000000000401000                _init\n\n"
                    ".text           0x0000000000402000     0x9a10\n"
                    " .text          0x0000000000402000       0x26 main.o\n"
                    "                0x0000000000402000                main\n"
                    "                0x0000000000402040                _ZN3ovd9ExceptionC2Ev\n"
                    "                [!provide]                        PROVIDE (__etext = .)\n"
                    "                0x0000000000402080                etext = .\n"
                    "                0x0000000123456789                _ZN3ovd3FarEv\n"
                    ".fini           0x000000000040b000        0xd\n");
    return 0;
}

// Both readers get the same input file. The ".bim" reader may refuse it, but the linker-map reader
// must accept whatever bytes it holds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString input = Written(QStringLiteral("input"), bytes);

    TSymbolMap scrambled;
    if (scrambled.LoadFromFile(input, kExecutableTime)) {
        Symbolize(scrambled);
        // Saved under another name, since the linker-map reader below still needs the input file
        // as it was.
        const QString again = fuzz::ScratchDir() + QStringLiteral("/again.bim");
        scrambled.SaveToFile(again, kExecutableTime);
        TSymbolMap reloaded;
        fuzz::Check(reloaded.LoadFromFile(again, kExecutableTime), "a saved map does not load again",
                    QString::fromLatin1(bytes.toHex()));
        // Compares the two loaded maps, not the files, so a ".bim" may be written back with
        // different bytes.
        fuzz::Check(SameEntries(scrambled, reloaded), "a saved map loads other entries",
                    QString::fromLatin1(bytes.toHex()));
    }

    TSymbolMap linker;
    fuzz::Check(linker.LoadFromLinkerMap(input), "a readable linker map is refused");
    for (const QString& entry : linker.Publics()) {
        // The prefix takes 5 of the 13 characters and leaves 8 for the address, as in
        // "0001:00401000". An empty name after the key is accepted.
        fuzz::Check(entry.startsWith(QStringLiteral("0001:")) && entry.size() >= 13, "a public without its address",
                    entry);
    }
    Symbolize(linker);
    return 0;
}
