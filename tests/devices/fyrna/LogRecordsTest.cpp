// The Fyrna log records without a database: entries and their event data, the clock-change item of
// the event log, and the bisection search for a record by its time over a simulated controller's log.

#include "FyrnaWorld.h"

#include "core/VexUtils.h"
#include "polling/FindAgedLogEntryCommand.h"
#include "devices/fyrna/FyrnaEventLogSpecificFunctions.h"
#include "devices/fyrna/FyrnaLogEntry.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The event-log command of real-time interface 39: one cell per record.
constexpr int kEventLogId = 16766;
constexpr int kEarliestEventId = 16764;
constexpr int kRecords = 200;

quint32 UnixSeconds(TDateTime time)
{
    return static_cast<quint32>(std::llround((time - kUnixEpochDateTime) * 86400.0));
}

// Searches the event log by its time stamps, counting the records it reads.
class TFindEvent : public TFindAgedLogEntryCommand {
public:
    TFindEvent(bool preferLater, TMibObject* earliest, TMibObject* latest, const TMibSpec& spec)
        : TFindAgedLogEntryCommand(preferLater, earliest, latest), Spec(spec)
    {
    }
    std::unique_ptr<TMibObject> CreateTimeObject(int logNumber) override
    {
        Probed << logNumber;
        return Spec.CreateTableCell(QStringLiteral("rel-Time-Stamp"), {logNumber});
    }
    const TMibSpec& Spec;
    QList<int> Probed;
};

class FyrnaLogRecords : public FyrnaWorld {};

TEST_F(FyrnaLogRecords, EventDataIsBigEndianAndAShortRecordReadsZerosPastItsEnd)
{
    TFyrna& rps = Bound(150, 39);
    TFyrnaEventLogSpecificFunctions events(rps);
    std::unique_ptr<TFyrnaLogEntry> entry = events.CreateLogEntry(9);
    auto& event = dynamic_cast<TFyrnaEventLogEntry&>(*entry);
    TMibObjectList cells;
    event.AddRequestObjects(cells);
    ASSERT_EQ(cells.Count(), 3);
    EXPECT_FALSE(event.IsValid());
    for (int i = 0; i < cells.Count(); ++i) {
        // Indexed by the record number.
        EXPECT_TRUE(cells.GetMibObject(i)->GetInstanceName().endsWith(QStringLiteral(".9")))
            << cells.GetMibObject(i)->GetInstanceName().toStdString();
    }
    int index = 0;
    ASSERT_TRUE(cells.FindComponent(QStringLiteral("rel-Event-Data"), index));
    TMibObject& data = *cells.GetMibObject(index);
    const QByteArray bytes = QByteArray::fromHex("0102a0b0ffee");
    data.SetRawValue(bytes.constData(), static_cast<int>(bytes.size()));
    EXPECT_EQ(event.GetData16(0), 0x0102);
    EXPECT_EQ(event.GetData16(2), 0xa0b0);
    EXPECT_EQ(event.GetData32(2), 0xa0b0ffeeu);
    EXPECT_EQ(event.GetData16(4), 0xffee);
    EXPECT_EQ(event.GetData32(4), 0xffee0000u);
    EXPECT_EQ(event.GetData16(6), 0);
    EXPECT_FALSE(event.IsValid());
    ASSERT_TRUE(cells.FindComponent(QStringLiteral("rel-Event-Code"), index));
    cells.GetMibObject(index)->SetIntegerValue(503);
    ASSERT_TRUE(cells.FindComponent(QStringLiteral("rel-Time-Stamp"), index));
    cells.GetMibObject(index)->SetCardinalValue(86400);
    EXPECT_TRUE(event.IsValid());
    EXPECT_EQ(event.GetEventCode(), 503);
    EXPECT_EQ(event.GetTimeStamp(), kUnixEpochDateTime + 1);
    // A record read leaves no name behind in the interface, whatever its number.
    EXPECT_NE(events.CreateLogEntry(60000), nullptr);
    EXPECT_EQ(rps.RealTimeSpec->GetColumnSpec(QStringLiteral("rel-Event-Code")).SharedCellNameCount(), 0U);
}

TEST_F(FyrnaLogRecords, TheClockChangeItemNamesWhatMovedAndHowFar)
{
    const TDateTime day = EncodeDate(2026, 5, 10);
    struct {
        TDateTime Old, New;
        const char* Item;
    } const cases[] = {
        {day + EncodeTime(10, 0, 0), day + EncodeTime(10, 1, 30), "Fyrna time adjusted 1 min 30 secs forward"},
        {day + EncodeTime(10, 1, 30), day + EncodeTime(10, 0, 0), "Fyrna time adjusted 1 min 30 secs back"},
        {day + EncodeTime(10, 0, 0), day + EncodeTime(11, 2, 1), "Fyrna time adjusted 1 hour 2 mins 1 sec forward"},
        {day + EncodeTime(10, 0, 0), day + EncodeTime(10, 0, 0), "Fyrna time adjusted forward"},
        {day + EncodeTime(10, 0, 0), day + 1 + EncodeTime(10, 0, 0), "Fyrna date adjusted 1 day forward"},
        {day + 3 + EncodeTime(10, 0, 0), day + EncodeTime(10, 0, 0), "Fyrna date adjusted 3 days back"},
        {day + EncodeTime(23, 0, 0), day + 2 + EncodeTime(1, 0, 5), "Fyrna date or time adjusted 1 day 2 hours 5 secs forward"},
        {day + EncodeTime(0, 0, 10), day - 1 + EncodeTime(23, 59, 50), "Fyrna date or time adjusted 20 secs back"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FyrnaClockChangeItem(c.Old, c.New), QLatin1String(c.Item)) << c.Item;
}

class FyrnaFindAgedLogEntry : public FyrnaWorld {
protected:
    void SetUp() override
    {
        FyrnaWorld::SetUp();
        CreateDevice(150, 39);
        // Records 1..200 a minute apart from the start.
        for (int r = 1; r <= kRecords; ++r)
            Device->SetCell(kEventLogId, r, BigEndian32(UnixSeconds(Start + r * kMinute)) + QByteArray(10, '\0'));
        Device->SetData(kEarliestEventId, BigEndian32(1));
        Device->SetData(kFyrnaLatestEventId, BigEndian32(kRecords));
        Id = EnableRegisteredDevice();
        Earliest = Listed(Id).RealTimeSpec->CreateMibObject(QStringLiteral("re-Earliest-Event"));
        Latest = Listed(Id).RealTimeSpec->CreateMibObject(QStringLiteral("re-Latest-Event"));
    }
    // The record found for the time, and the records read on the way; -1 when the search failed.
    int Find(TDateTime target, bool preferLater, QList<int>* probed = nullptr)
    {
        TFyrna& rps = Listed(Id);
        auto command = std::make_unique<TFindEvent>(preferLater, Earliest.get(), Latest.get(), *rps.RealTimeSpec);
        TFindEvent* raw = command.get();
        command->SessionKind = skBackground;
        command->TargetTime = target;
        int found = -1;
        bool finished = false;
        command->OnFound = [&found](TCommandHandle, int logNumber) { found = logNumber; };
        command->SetOnSuccess([&finished, raw, probed](TCommandHandle) {
            finished = true;
            if (probed)
                *probed = raw->Probed;
        });
        command->SetOnFailure([&finished](TCommandHandle, const QString&) { finished = true; });
        rps.AddCommand(std::move(command));
        EXPECT_TRUE(WaitForIdle(Id, [&](TFyrna&) { return finished; })) << Trail(Id);
        return found;
    }
    static constexpr TDateTime kMinute = 1.0 / 1440;
    const TDateTime Start = EncodeDate(2026, 6, 1) + EncodeTime(8, 0, 0);
    std::unique_ptr<TMibObject> Earliest;
    std::unique_ptr<TMibObject> Latest;
    int Id = 0;
};

TEST_F(FyrnaFindAgedLogEntry, FindsTheRecordAtATimeOrItsNeighbourAndEveryProbeEnds)
{
    // The first record read, (1 + 200) / 2 = 100, has the time: found at once.
    QList<int> probed;
    EXPECT_EQ(Find(Start + 100 * kMinute, false, &probed), 100);
    EXPECT_EQ(probed, QList<int>{100});
    // Equal to the second: the fraction of a second does not count.
    EXPECT_EQ(Find(Start + 137 * kMinute + 0.4 / 86400, true), 137);

    struct {
        TDateTime Target;
        bool PreferLater;
        int Found;
    } const cases[] = {
        // Between two records: the later or the earlier of them.
        {Start + 42.5 * kMinute, true, 43},
        {Start + 42.5 * kMinute, false, 42},
        {Start + 170.5 * kMinute, true, 171},
        {Start + 170.5 * kMinute, false, 170},
        // Before the log: the earliest record.
        {Start - 60 * kMinute, true, 1},
        {Start - 60 * kMinute, false, 1},
        // After it: the newest record.
        {Start + 500 * kMinute, true, kRecords},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Find(c.Target, c.PreferLater), c.Found) << c.Target - Start << (c.PreferLater ? " later" : " earlier");

    // Every search ends with a record of the log, whatever the time.
    for (int step = -3; step <= kRecords + 3; step += 7) {
        for (bool later : {false, true}) {
            const int found = Find(Start + (step + 0.25) * kMinute, later);
            EXPECT_GE(found, 1) << step;
            EXPECT_LE(found, kRecords) << step;
        }
    }
}

}  // namespace
}  // namespace ovd::test
