/*
 * Checks the two stages that turn a datagram into a device trap. DecodeTrapDatagram makes a
 * TSnmpTrap, an enterprise and a list of bindings, out of raw bytes, and ReadDeviceTrap then picks
 * the model, serial number and receiver index from it. Traps built by hand exercise the second
 * stage, files from the fuzz corpus the first, so the source tree has to be there at run time. The
 * replay at the end chains both stages.
 */
#include "devices/traps/TrapDecoder.h"

#include "TrapOids.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// A file that cannot be opened gives an empty array and no failure of its own, so a test has to
// assert that it got content or a decoded trap.
QByteArray ReadCorpus(const char* name)
{
    QFile file(SourcePath("fuzz/corpus/SnmpTrapFuzz/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct TReadCase {
    const char* Name;
    TSnmpTrap Trap;
    // Empty serial: the trap is dropped.
    TMonitorType MonitorType;
    // Also decides whether a result is expected at all: in rows where this is empty, the model and
    // index are fillers that are not compared.
    QString SerialNumber;
    int ReceiverIndex;
};

// Bindings apply in order and the last one wins: F-1 followed by Kemba's K-9 gives Kemba, K-9. An
// index value has to be an integer even when the OID already ends in the index, so "three" under
// an OID ending in 3 drops the whole trap.
TEST(TrapDecoderTest, ReadsSenderAndIndexFromBindingsInOrder)
{
    const TReadCase cases[] = {
        {"Fyrna serial trimmed, description dropped",
         {kOurs, {{kSerialFyrna, " \tSN123  "}, {kDescription, "Mains fail"}}}, TMonitorType::Fyrna, "SN123", 0},
        {"enterprise is the arc itself", {"1.3.6.1.4.1.32473", {{kSerialFyrna, "SN1"}}}, TMonitorType::Fyrna, "SN1", 0},
        {"Hesta index before serial", {kOurs, {{kIndexHesta + "2", "2"}, {kSerialHesta, "H-77"}}}, TMonitorType::Hesta,
         "H-77", 2},
        {"Kemba, a later index wins", {kOurs, {{kSerialKemba, "K-3"}, {kIndexKemba + "1", "1"}, {kIndexKemba + "3", "3"}}},
         TMonitorType::Kemba, "K-3", 3},
        {"a later serial overrides the model too", {kOurs, {{kSerialFyrna, "F-1"}, {kSerialKemba, "K-9"}}},
         TMonitorType::Kemba, "K-9", 0},
        {"a later blank serial drops the trap", {kOurs, {{kSerialFyrna, "F-1"}, {kSerialHesta, "   "}}},
         TMonitorType::Fyrna, "", 0},
        {"no serial", {kOurs, {{kDescription, "Mains fail"}, {kIndexKemba + "3", "3"}}}, TMonitorType::Fyrna, "", 0},
        {"no bindings", {kOurs, {}}, TMonitorType::Fyrna, "", 0},
        {"another vendor's enterprise", {"1.3.6.1.4.1.9.9", {{kSerialFyrna, "SN1"}}}, TMonitorType::Fyrna, "", 0},
        {"an arc that only starts like ours", {"1.3.6.1.4.1.324730", {{kSerialFyrna, "SN1"}}}, TMonitorType::Fyrna, "",
         0},
        {"index that is no integer", {kOurs, {{kSerialKemba, "K-3"}, {kIndexKemba + "3", "three"}}},
         TMonitorType::Kemba, "", 0},
        {"serial OID extended by a digit is another object", {kOurs, {{kSerialFyrna + "1", "SN1"}}}, TMonitorType::Fyrna,
         "", 0},
    };
    for (const TReadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<TDeviceTrap> trap = ReadDeviceTrap(c.Trap);
        // A mismatch ends the whole test, not just this row.
        ASSERT_EQ(trap.has_value(), !c.SerialNumber.isEmpty());
        if (!trap)
            continue;
        EXPECT_EQ(trap->MonitorType, c.MonitorType);
        EXPECT_EQ(trap->SerialNumber, c.SerialNumber);
        EXPECT_EQ(trap->ReceiverIndex, c.ReceiverIndex);
    }
}

TEST(TrapDecoderTest, OidsCompareByWholeArcs)
{
    EXPECT_TRUE(OidIsUnder("1.3.6.1.4.1.32473", "1.3.6.1.4.1.32473"));
    EXPECT_TRUE(OidIsUnder("1.3.6.1.4.1.32473.2.1", "1.3.6.1.4.1.32473"));
    // A parent may end in a dot, as the index prefixes in TrapOids.h do.
    EXPECT_TRUE(OidIsUnder("1.2.3.7", "1.2.3."));
    // 324730 starts with the characters of 32473 but is a different arc, so a plain prefix
    // comparison would wrongly accept it.
    EXPECT_FALSE(OidIsUnder("1.3.6.1.4.1.324730", "1.3.6.1.4.1.32473"));
    EXPECT_FALSE(OidIsUnder("1.3.6.1.4.1.3247", "1.3.6.1.4.1.32473"));
    EXPECT_FALSE(OidIsUnder("", "1.2"));
}

TEST(TrapDecoderTest, DecodesVersion1TrapsOfSnmptrap)
{
    // Captured from: snmptrap -v 1 -c public HOST 1.3.6.1.4.1.32473.2 127.0.0.1 6 1 ''
    //   1.3.6.1.4.1.32473.2.1.4.2.3.0 s ' SN123 ' 1.3.6.1.4.1.32473.2.1.4.2.6.0 s 'Mains fail'
    const std::optional<TSnmpTrap> fyrna = DecodeTrapDatagram(ReadCorpus("fyrna.bin"));
    ASSERT_TRUE(fyrna);
    EXPECT_EQ(fyrna->Enterprise, kOurs);
    ASSERT_EQ(fyrna->Bindings.size(), 2);
    EXPECT_EQ(fyrna->Bindings[0].Oid, kSerialFyrna);
    // The decoder keeps the padding; trimming is left to ReadDeviceTrap.
    EXPECT_EQ(fyrna->Bindings[0].Value, " SN123 ");
    EXPECT_EQ(fyrna->Bindings[1].Oid, kDescription);
    EXPECT_EQ(fyrna->Bindings[1].Value, "Mains fail");

    // Integer and counter values come as decimal text.
    const std::optional<TSnmpTrap> kemba = DecodeTrapDatagram(ReadCorpus("kemba-index.bin"));
    ASSERT_TRUE(kemba);
    ASSERT_EQ(kemba->Bindings.size(), 3);
    EXPECT_EQ(kemba->Bindings[1].Oid, kIndexKemba + "3");
    EXPECT_EQ(kemba->Bindings[1].Value, "3");
    EXPECT_EQ(kemba->Bindings[2].Value, "4");
}

TEST(TrapDecoderTest, RefusesAnythingButAWholeVersion1Trap)
{
    const QByteArray whole = ReadCorpus("fyrna.bin");
    // Without content the loop below would run zero times and check nothing.
    ASSERT_FALSE(whole.isEmpty());
    // Stops one byte short of the full size, because the whole datagram does decode.
    for (qsizetype length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(DecodeTrapDatagram(whole.left(length))) << "cut to " << length;
    EXPECT_FALSE(DecodeTrapDatagram(ReadCorpus("v2c.bin")));
    EXPECT_FALSE(DecodeTrapDatagram(QByteArray(64, '\xff')));
    EXPECT_FALSE(DecodeTrapDatagram("hello"));
}

// Replays the fuzz corpus: every input decodes or is refused, and a decoded one is read without
// a fault.
TEST(TrapDecoderTest, ReplaysFuzzCorpus)
{
    const QDir corpus(SourcePath("fuzz/corpus/SnmpTrapFuzz"));
    const QStringList names = corpus.entryList(QDir::Files);
    // A missing directory also lists as empty, and the replay would then pass without any input.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        if (const std::optional<TSnmpTrap> trap = DecodeTrapDatagram(file.readAll()))
            ReadDeviceTrap(*trap);
    }
}

}  // namespace
}  // namespace ovd::test
