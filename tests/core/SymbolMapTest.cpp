/*
 * Checks the symbol map that turns code offsets in a stack dump into function names and source
 * lines. A small map built by hand is the shared sample: it is queried directly, applied to an
 * exception's message, and saved and loaded again, where it must give the same answers. The file
 * tests also cover the reasons to refuse a map, after which it must hold no publics. The last test
 * fills a map from a linker's text output instead.
 */
#include "core/SymbolMap.h"

#include "core/EncryptedWriter.h"
#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "core/StackDump.h"
#include "core/VexUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovd {
namespace {

// Stamp saved with the map; loading succeeds only when the caller passes the same value.
constexpr std::uint32_t kExeTime = 0x5A8C6B21;

// The entries go in with the higher address first, so lookups on the result depend on Sort having
// run. AddSourceFile returns the index that AddLine takes, and that file's name later replaces the
// %s of the line entry.
TSymbolMap HandMadeMap()
{
    TSymbolMap map;
    const int unit = map.AddSourceFile(QStringLiteral("Unit.cpp"));
    const int other = map.AddSourceFile(QStringLiteral("Other.cpp"));
    map.AddLine(QStringLiteral("0001:00002004 %s(42)"), other);
    map.AddLine(QStringLiteral("0001:00001010 %s(10)"), unit);
    map.AddPublic(QStringLiteral("0001:00002000TPort::Open"));
    map.AddPublic(QStringLiteral("0001:00001000Alpha"));
    map.Sort();
    return map;
}

// An offset below the first public comes back unchanged. 1000 has a public but no line entry at or
// before it, so only the name appears. 1a00 still belongs to Alpha because the next public starts
// at 2000, and F000 falls to the last entries since nothing bounds them above. The offset keeps
// the letter case it was given in.
void ExpectSymbolizes(const TSymbolMap& map)
{
    const struct {
        const char* offset;
        const char* line;
    } cases[] = {
        {"00000800", "00000800"},
        {"00001000", "0001:00001000 > In \"0001:00001000Alpha\":"},
        {"00001020", "0001:00001020 > In \"0001:00001000Alpha\": \"0001:00001010 Unit.cpp(10)\""},
        {"00001a00", "0001:00001a00 > In \"0001:00001000Alpha\": \"0001:00001010 Unit.cpp(10)\""},
        {"00002004", "0001:00002004 > In \"0001:00002000TPort::Open\": \"0001:00002004 Other.cpp(42)\""},
        {"0000F000", "0001:0000F000 > In \"0001:00002000TPort::Open\": \"0001:00002004 Other.cpp(42)\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.SymbolizeLine(QString::fromLatin1(c.offset)), QString::fromLatin1(c.line)) << c.offset;
}

TEST(SymbolMap, OffsetsResolveToTheEntriesAtOrBeforeThem)
{
    ExpectSymbolizes(HandMadeMap());
}

TEST(SymbolMap, DumpLinesOfAnExceptionAreSymbolisedAndTheMessageKept)
{
    Exception e(QStringLiteral("Disk full"));
    // The dump follows the message after a line of dashes, one eight-digit offset per line. 0x1020
    // gains its name and line; 0x800 lies before the first public and stays bare.
    e.SetMessage(MakeStackDumpMessage(QStringLiteral("Disk full"), {0x1020, 0x800}));
    SymbolizeStackDump(e, HandMadeMap());
    EXPECT_EQ(TruncateExceptionMessage(e.Message()), QStringLiteral("Disk full."));
    EXPECT_TRUE(e.Message().endsWith(
        QStringLiteral("----------\r\n"
                       "0001:00001020 > In \"0001:00001000Alpha\": \"0001:00001010 Unit.cpp(10)\"\r\n"
                       "00000800\r\n")))
        << e.Message().toStdString();
}

class SymbolMapFile : public ::testing::Test {
protected:
    QString Name() const { return FDir.filePath(QStringLiteral("Ovidane.bim")); }
    void WriteFile(const QByteArray& data)
    {
        QFile f(Name());
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // A new directory for each test, deleted together with the fixture.
    QTemporaryDir FDir;
};

TEST_F(SymbolMapFile, RoundTripsAndRefusesAMapOfAnotherExecutable)
{
    HandMadeMap().SaveToFile(Name(), kExeTime);
    TSymbolMap loaded;
    ASSERT_TRUE(loaded.LoadFromFile(Name(), kExeTime));
    ExpectSymbolizes(loaded);
    EXPECT_EQ(loaded.SourceFiles(), HandMadeMap().SourceFiles());

    TSymbolMap stale;
    // A stamp that differs by one is enough to refuse the file, and the map must stay empty.
    EXPECT_FALSE(stale.LoadFromFile(Name(), kExeTime + 1));
    EXPECT_TRUE(stale.Publics().isEmpty());
}

TEST_F(SymbolMapFile, StoresLineEntriesRawAndNamesScrambled)
{
    HandMadeMap().SaveToFile(Name(), kExeTime);
    QFile f(Name());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    EXPECT_TRUE(data.contains("bim"));
    // The line entry is stored with its %s still open, so the source name does not leak through
    // it.
    EXPECT_TRUE(data.contains("0001:00001010 %s(10)"));
    EXPECT_FALSE(data.contains("Unit.cpp"));
    EXPECT_FALSE(data.contains("Alpha"));
}

TEST_F(SymbolMapFile, WrongVersionOrTruncatedFileIsIgnored)
{
    QByteArray wrongVersion;
    {
        // Marker and time stamp are the ones the loader is asked for, which leaves the version
        // number 2 as the ground for refusal.
        TEncryptedWriter writer(wrongVersion);
        writer.WriteRawString("bim");
        writer.WriteInteger(2);
        writer.WriteInteger(static_cast<std::int32_t>(kExeTime));
        for (int i = 0; i < 3; ++i)
            writer.WriteInteger(0);
    }
    WriteFile(wrongVersion);
    TSymbolMap map;
    EXPECT_FALSE(map.LoadFromFile(Name(), kExeTime));

    HandMadeMap().SaveToFile(Name(), kExeTime);
    QFile f(Name());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    // The header survives the cut, so loading fails only after it has begun to read entries; what
    // was read by then must not remain in the map.
    WriteFile(whole.left(whole.size() - 5));
    EXPECT_FALSE(map.LoadFromFile(Name(), kExeTime));
    EXPECT_TRUE(map.Publics().isEmpty());
}

TEST_F(SymbolMapFile, LinkerMapGivesTheTextSectionsPublics)
{
    const QString name = FDir.filePath(QStringLiteral("Ovidane.map"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only symbols under .text count, so gCounter and _fini are left out. Lines with a size and an
    // object file, the fill line and the PROVIDE assignment name no public either.
    f.write(".data           0x0000000000030000      0x100\n"
            "                0x0000000000030010                gCounter\n"
            ".text           0x0000000000005aa0    0x24e74\n"
            " *(.text .stub .text.* .gnu.linkonce.t.*)\n"
            " .text          0x0000000000005aa0       0x22 Scrt1.o\n"
            "                0x0000000000005aa0                _start\n"
            " *fill*         0x0000000000005ac2        0xe \n"
            " .text._ZN3ovd5TPort4OpenEv\n"
            "                0x0000000000006100       0x32 Port.cpp.o\n"
            "                0x0000000000006100                ovd::TPort::Open()\n"
            "                0x0000000000006200                _ZN3ovd5TPort5CloseEv\n"
            "                0x0000000000006300                PROVIDE (etext = .)\n"
            ".fini           0x0000000000030000        0xd\n"
            "                0x0000000000030000                _fini\n");
    // The loader opens the file by name, so the buffered text has to be on disk first.
    f.close();

    TSymbolMap map;
    ASSERT_TRUE(map.LoadFromLinkerMap(name));
    // Addresses become eight upper-case hex digits, 0x5aa0 giving 00005AA0, with the name directly
    // behind. The mangled name of Close comes out demangled.
    EXPECT_EQ(map.Publics().join(QLatin1Char('|')).toStdString(),
              "0001:00005AA0_start|0001:00006100ovd::TPort::Open()|0001:00006200ovd::TPort::Close()");
    EXPECT_FALSE(map.LoadFromLinkerMap(FDir.filePath(QStringLiteral("missing.map"))));
}

}  // namespace
}  // namespace ovd
