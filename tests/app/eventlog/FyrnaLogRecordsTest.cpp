// Fyrna log records stored through the real facade into an upgraded copy of the installed database:
// each event code of the controller's event log becomes its rows, data-log records keep their
// values and two not-available values bit for bit, and the log-specific functions of both logs.

#include "db/facade/EventLogFixture.h"
#include "devices/fyrna/FyrnaWorld.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmList.h"
#include "core/VexUtils.h"
#include "db/EventLogWriterQI.h"
#include "devices/fyrna/CUploadLogEntry.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaEventLogSpecificFunctions.h"
#include "devices/fyrna/FyrnaLogEntry.h"
#include "devices/fyrna/Fyrnar3Rectifiers.h"

#include <bit>

namespace ovd::test {
namespace {

// Hears the device's monitor resets.
class TResetWitness : public TFyrnaElement {
public:
    using TFyrnaElement::TFyrnaElement;
    void MonitorReset(TDateTime timeStamp) override { Resets.push_back(timeStamp); }
    std::vector<TDateTime> Resets;
};

// Builds event data as the controller sends it, two bytes per word with the high byte first: 430
// is 0x01AE and becomes 01 AE. Bits above the low sixteen are dropped.
QByteArray Words(std::initializer_list<int> words)
{
    QByteArray bytes;
    for (int w : words)
        bytes += static_cast<char>((w >> 8) & 0xFF), bytes += static_cast<char>(w & 0xFF);
    return bytes;
}

// Seconds since 1970-01-01 of a wall-clock time.
quint32 UnixSeconds(TDateTime time)
{
    // A TDateTime counts days, and most seconds have no exact binary fraction of a day. Rounding
    // keeps the intended second where a plain cast could cut 89.9999 down to 89.
    return static_cast<quint32>(std::llround((time - kUnixEpochDateTime) * 86400.0));
}

class FyrnaLogRecords : public FyrnaWorldOn<EventLogTest> {
protected:
    void SetUp() override
    {
        FyrnaWorldOn::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
        // Both log function objects and the inserted row depend on this controller, so it is bound
        // first. The row must carry its RpsId, since the latest record numbers are kept there.
        Rps = &Bound(150, 39);
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Fyrna')").arg(Rps->RpsId)});
        Events = std::make_unique<TFyrnaEventLogSpecificFunctions>(*Rps);
        Data = std::make_unique<TFyrnaDataLogSpecificFunctions>(*Rps);
    }
    void TearDown() override
    {
        // Both objects were built on *Rps, so they are released before the base class takes the
        // world down. The alarm list goes last, after the devices.
        Events.reset();
        Data.reset();
        FyrnaWorldOn::TearDown();
        FreeGlobalAlarmList();
    }
    // The entry's cell of that column.
    static TMibObject& Cell(const TFyrnaLogEntry& entry, const char* column)
    {
        // The list is local and gone on return, so the reference relies on the cell belonging to
        // the entry. That is also why a value set through it shows up in the entry's IsValid and
        // in the stored row.
        TMibObjectList cells;
        entry.AddRequestObjects(cells);
        int index = 0;
        EXPECT_TRUE(cells.FindComponent(QString::fromLatin1(column), index)) << column;
        return *cells.GetMibObject(index);
    }
    std::unique_ptr<TFyrnaLogEntry> Event(int record, int code, const QByteArray& data, TDateTime time)
    {
        // Fills the cells directly, as if an upload had just read them, so a test can store a
        // record without a connection. The time passes through whole seconds, so fractions of a
        // second are lost.
        std::unique_ptr<TFyrnaLogEntry> entry = Events->CreateLogEntry(record);
        Cell(*entry, "rel-Time-Stamp").SetCardinalValue(UnixSeconds(time));
        Cell(*entry, "rel-Event-Code").SetIntegerValue(code);
        Cell(*entry, "rel-Event-Data").SetRawValue(data.constData(), static_cast<int>(data.size()));
        return entry;
    }
    // The event type and the detail columns of the device's row with that record number.
    QStringList RowsOf(int record, const QString& table, const QString& columns)
    {
        // Without a table the query returns the event type alone, for example "11". With one, the
        // inner join adds the detail columns, and an event whose detail row is missing gives an
        // empty list instead of a partial row.
        const QString detail = table.isEmpty() ? QString() : QStringLiteral(", ") + columns;
        const QString join = table.isEmpty() ? QString() : QStringLiteral(" JOIN %1 d ON d.EventID = e.EventID").arg(table);
        return Rows(QStringLiteral("SELECT e.EventTypeID%1 FROM EventLog e%2 WHERE e.RpsID = %3 AND e.RecordNumber = %4")
                        .arg(detail, join)
                        .arg(Rps->RpsId)
                        .arg(record));
    }
    // Alarm n of the configuration enabled with that label and urgency.
    void ConfigureSystemAlarm(int n, const QString& label, bool urgent)
    {
        // Alarm numbers in records start at 1 but the configuration is indexed from 0, so alarm 3
        // is entry 2.
        TFyrnaSystemAlarmConfig& config = *Rps->AlarmConfig->GetSystemAlarmConfig(n - 1);
        config.Status->SetIntegerValue(20);
        Rps->Config1Changed();
        config.Label->SetStringValue(label);
        // The urgency ends up as the PriorityID of the stored row: the urgent alarm 3 gives 3,
        // while an alarm without an enabled configuration gives 5.
        config.Urgency->SetIntegerValue(urgent ? 210 : 211);
    }

    TFyrna* Rps = nullptr;
    // Held through the common base class so that one loop can run the same checks on both logs.
    std::unique_ptr<TFyrnaLogSpecificFunctions> Events;
    std::unique_ptr<TFyrnaLogSpecificFunctions> Data;
};

TEST_F(FyrnaLogRecords, EveryEventCodeWritesItsRowsAndUnknownCodesWriteNothing)
{
    ConfigureSystemAlarm(3, QStringLiteral("Door Open"), true);
    // Index 0 is the alarm that records call number 1 and rows describe as "Fail". It is enabled
    // as urgent and not as non-urgent, hence priority 3 in the rectifier rows below.
    TFyrnaRectifierAlarmConfig& fail = *Rps->AlarmConfig->GetRectifierAlarmConfig(0);
    fail.UrgentEnable->SetIntegerValue(20);
    fail.NonUrgentEnable->SetIntegerValue(21);
    ASSERT_NE(Rps->Rectifiers, nullptr);
    // With three rectifiers per magazine, magazine 3 position 2 is (3 - 1) x 3 + 2 = 8. The change
    // must be announced through Config2Changed before the names are read, and the assertion that
    // follows guards the "03:2" texts in the table.
    dynamic_cast<TFyrnar3Rectifiers&>(*Rps->Rectifiers).PerUnitObject()->SetIntegerValue(3);
    Rps->Config2Changed();
    ASSERT_EQ(Rps->Rectifiers->GetRectifier(8)->Name(), QStringLiteral("03:2"));

    const TDateTime t = EncodeDate(2026, 3, 1) + EncodeTime(10, 1, 30);
    const QString now = FyrnaDateTimeText(t);
    const QString sys = QStringLiteral("SystemAlarm");
    const QString sysCols = QStringLiteral("d.StateID, d.PriorityID, d.AlarmNumber, d.Description");
    const QString rect = QStringLiteral("RectifierAlarm");
    const QString rectCols = QStringLiteral("d.StateID, d.PriorityID, d.AlarmNumber, d.ThePosition, d.Description");
    const QString control = QStringLiteral("ControlFunction");
    const QString controlCols = QStringLiteral("d.StateID, d.InitiatedFromID, d.Description");
    const QString config = QStringLiteral("ConfigChange");
    const QString configCols = QStringLiteral("d.InitiatedFromID, d.ConfigItem, d.OldValue, d.NewValue");
    const QString realtime = QStringLiteral("RealtimeChange");
    const QString realtimeCols = QStringLiteral("d.RealtimeItem, d.OldValue, d.NewValue");
    const QString summary = QStringLiteral("SummaryAlarm");
    const QString summaryCols = QStringLiteral("d.StateID, d.PriorityID");
    const qint32 analogue = 1234;
    const quint32 analogueBits = static_cast<quint32>(analogue);
    // An empty Table means that just the event type is compared. An empty Row means that the code
    // must leave no row at all.
    struct TCase {
        int Code;
        QByteArray Data;
        QString Table, Columns;
        QString Row;
    };
    // Row starts with the EventTypeID, followed by Columns in their order: "5|1|3|3|Door Open" is
    // type 5, state 1, priority 3, alarm 3. In the control events the words 430, 431 and 432
    // become InitiatedFromID 5, 2 and 1, and 999 becomes 0. The short 520 record has the single
    // byte 02, which is read as the high byte of the item number, 0x0200 or 512. The two codes
    // that write nothing must stay at the end, because the check of the latest number counts on
    // it.
    const TCase cases[] = {
        {502, {}, {}, {}, "11"},
        // System alarm: the state word 2 is active; the configuration's label and urgency.
        {503, Words({2, 3}), sys, sysCols, "5|1|3|3|Door Open"},
        // Any other state word clears; an alarm without an enabled configuration, or out of range.
        {503, Words({0, 2}), sys, sysCols, "5|2|5|2|Alarm not enabled, label not available"},
        {503, Words({2, 77}), sys, sysCols, "5|1|5|77|Alarm not enabled, label not available"},
        {503, Words({2, 0}), sys, sysCols, "5|1|5|0|Alarm not enabled, label not available"},
        // Rectifier alarm by magazine and position: 3 x 3 + 2 - 3 = rectifier 8.
        {504, Words({2, 3, 2, 1}), rect, rectCols, "6|1|3|1|03:2|Fail"},
        // By rectifier number; beyond the rectifiers and beyond the alarm kinds.
        {509, Words({1, 8, 0, 1}), rect, rectCols, "6|2|3|1|03:2|Fail"},
        {509, Words({2, 500, 0, 9}), rect, rectCols, "6|1|5|9|Rectifier Number 500|Unknown"},
        {509, Words({2, 0, 0, 0}), rect, rectCols, "6|1|5|0|Rectifier Number 0|Unknown"},
        {505, Words({2}), summary, summaryCols, "30|1|3"},
        {506, Words({7}), summary, summaryCols, "30|2|5"},
        {507, {}, {}, {}, "7"},
        {508, {}, {}, {}, "8"},
        {510, Words({430}), control, controlCols, "9|5|0|Manual Equalise"},
        {511, Words({431}), control, controlCols, "9|2|0|Fast Charge"},
        {512, Words({432}), control, controlCols, "9|1|0|Periodic Equalise"},
        {513, Words({999}), control, controlCols, "9|0|0|Low Voltage Disconnect"},
        {514, Words({430}), control, controlCols, "9|5|0|Battery Test"},
        {515, Words({432}), control, controlCols, "9|1|0|Discharge Table Test"},
        {516, Words({1, 8}), control, controlCols, "9|14|0|Rectifier 03:2 Shutdown"},
        {516, Words({0, 999}), control, controlCols, "9|13|0|Rectifier Number 999 Restart"},
        {517, {}, control, controlCols, "9|13|0|Restart all Rectifers"},
        // The controller's clock moved from 10:00:00 to the event's time.
        {518, BigEndian32(UnixSeconds(t - EncodeTime(0, 1, 30))), config, configCols,
         QStringLiteral("10|0|Fyrna time adjusted 1 min 30 secs forward|%1|%2")
             .arg(FyrnaDateTimeText(t - EncodeTime(0, 1, 30)), now)},
        {519, Words({4, 150}), realtime, realtimeCols, "20|External Digital Output[4]|Unknown|Active"},
        {519, Words({4, 151}), realtime, realtimeCols, "20|External Digital Output[4]|Unknown|Inactive"},
        {519, Words({4, 152}), realtime, realtimeCols, "20|External Digital Output[4]|Unknown|Indeterminate"},
        {519, Words({4, 7}), realtime, realtimeCols, "20|External Digital Output[4]|Unknown|Unknown state 7"},
        {520, Words({2}) + BigEndian32(analogueBits), realtime, realtimeCols,
         "20|External Analogue Output[2]|Unknown|1234.00"},
        // A short record: the missing bytes count as 0, so the row is still written.
        {520, QByteArray(1, 2), realtime, realtimeCols, "20|External Analogue Output[512]|Unknown|0.00"},
        {501, Words({1, 2, 3, 4}), {}, {}, ""},
        {521, {}, {}, {}, ""},
    };
    std::vector<std::unique_ptr<TFyrnaLogEntry>> entries;
    TResetWitness witness(*Rps);
    // The witness lives on the stack and is registered by pointer, so it has to be removed again
    // before the test ends.
    Rps->AddElement(&witness);
    Events->BeginBatch();
    // The 31 cases take record numbers 100 to 130, which lets each row be found by its case. The
    // last two write nothing, so the latest number must end at 128.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        entries.push_back(Event(100 + static_cast<int>(i), cases[i].Code, cases[i].Data, t));
        // Holds for the records with short or empty data as well: the length of the event data
        // does not decide whether an entry is valid.
        ASSERT_TRUE(entries.back()->IsValid());
        // The flag marks an automatic upload, which moves the device's latest number forward. The
        // next test passes false and expects the number to stay.
        Events->StoreRecord(*entries.back(), true);
    }
    Events->EndBatch();
    Rps->RemoveElement(&witness);
    // Rows are written in the background, so querying before the writer has finished could miss
    // some.
    WaitForWriter();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        EXPECT_EQ(RowsOf(100 + static_cast<int>(i), c.Table, c.Columns),
                  c.Row.isEmpty() ? QStringList() : QStringList{c.Row})
            << "case " << i << " code " << c.Code;
    }
    // Exactly one record of the table may reset the monitor, and the reset must carry the record's
    // time, not the time of the upload.
    EXPECT_EQ(witness.Resets, std::vector<TDateTime>{t});
    // Every row advanced the device's latest number.
    EXPECT_EQ(Events->GetLatestNumber(), 100 + static_cast<int>(std::size(cases)) - 3);
    // Counts the device's rows with another time, so a single row stamped with the current time
    // would show up here. The comparison is to the second.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM EventLog WHERE RpsID = %1 AND theTimeStamp <> '%2'")
                       .arg(Rps->RpsId)
                       .arg(DateTimeToQDateTime(t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))),
              QStringList{"0"});
}

TEST_F(FyrnaLogRecords, AlarmEventsGiveTheListedAlarmOfTheirNumbersItsNote)
{
    auto* system = new TSystemAlarm(*Rps, 3);
    system->SetDescription(QStringLiteral("Door Open"));
    system->Activate(true, -1, false);
    // Alarm 1 of rectifier 8, the same pair that the 509 record below names with the words 8 and
    // 1.
    auto* rectifier = new TRectifierAlarm(*Rps, 1, 8, QStringLiteral("03:2"));
    rectifier->Activate(true, -1, false);
    // The note ids come back on the main thread once the rows are written.
    ASSERT_TRUE(WaitFor([&] {
        // The ids arrive as posted events, so they are delivered here on each turn of the wait;
        // otherwise the condition could stay false until it times out.
        QCoreApplication::sendPostedEvents();
        return system->NoteId() > 0 && rectifier->NoteId() > 0;
    }));
    // Equal ids would hide a record that was matched to the wrong alarm.
    ASSERT_NE(system->NoteId(), rectifier->NoteId());

    const TDateTime t = EncodeDate(2026, 3, 2);
    // NoteId is copied while the table is built, so the ids must have arrived by now. The value 0
    // stands for a record that matches neither listed alarm. The state word is 0 throughout, so a
    // clearing event finds the alarm's note too.
    struct {
        int Code;
        QByteArray Data;
        int NoteId;
    } const cases[] = {
        {503, Words({0, 3}), system->NoteId()},
        {509, Words({0, 8, 0, 1}), rectifier->NoteId()},
        // 3 x 3 + 2 - 3: the same rectifier by magazine and position.
        {504, Words({0, 3, 2, 1}), rectifier->NoteId()},
        // Another alarm of the rectifier, another rectifier, another system alarm: none listed.
        {509, Words({0, 8, 0, 2}), 0},
        {509, Words({0, 9, 0, 1}), 0},
        {503, Words({0, 4}), 0},
    };
    std::vector<std::unique_ptr<TFyrnaLogEntry>> entries;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        entries.push_back(Event(200 + static_cast<int>(i), cases[i].Code, cases[i].Data, t));
        Events->StoreRecord(*entries.back(), false);
    }
    WaitForWriter();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QStringList note = Rows(QStringLiteral("SELECT NoteID FROM EventLog WHERE RpsID = %1 AND RecordNumber = %2")
                                          .arg(Rps->RpsId)
                                          .arg(200 + i));
        // Stops the test before note.front() is called on an empty list.
        ASSERT_EQ(note.size(), 1) << i;
        // For the unmatched records the column may hold null or some other number; it just must
        // not be the id of either listed alarm.
        if (cases[i].NoteId > 0)
            EXPECT_EQ(note.front().toInt(), cases[i].NoteId) << i;
        else
            EXPECT_TRUE(note.front().toInt() != system->NoteId() && note.front().toInt() != rectifier->NoteId()) << i;
    }
    // Stored by a manual upload: the latest number stays as the device's row holds it.
    EXPECT_EQ(Events->GetLatestNumber(), 0);
}

TEST_F(FyrnaLogRecords, DataRecordsKeepTheirValuesInRecordOrderAndTwoNotAvailableValuesBitForBit)
{
    std::unique_ptr<TFyrnaLogEntry> entry = Data->CreateLogEntry(42);
    EXPECT_FALSE(entry->IsValid());
    const TDateTime t = EncodeDate(2026, 3, 3) + EncodeTime(8, 0, 0);
    Cell(*entry, "rdlg-Time-Stamp").SetCardinalValue(UnixSeconds(t));
    const char* const columns[] = {"rdlg-Ac-Voltage", "rdlg-Bus-Voltage", "rdlg-Load-Current", "rdlg-Battery-Current",
                                   "rdlg-Battery-Temperature", "rdlg-Battery-Capacity-Remaining"};
    // The entry must stay invalid until the time and all six values are there, so validity is
    // checked before each one is set. The values fall from 230.5 to 180.5 in steps of 10, so two
    // swapped columns would not go unnoticed.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(entry->IsValid());
        Cell(*entry, columns[i]).SetRealValue(230.5f - 10 * i);
    }
    ASSERT_TRUE(entry->IsValid());
    Data->StoreRecord(*entry, true);
    // Throws away the messages gathered so far, so the later check sees just what EndBatch and the
    // writer cause.
    TakeMessages();
    Data->EndBatch();
    WaitForWriter();
    EXPECT_EQ(Data->GetLatestNumber(), 42);
    // The data-log views of the device are told.
    EXPECT_EQ(TakeMessages(), std::vector<unsigned>{1112});

    TTestSession session(FPath);
    session.Transaction.StartTransaction();
    // Fields are read by position: 0 and 1 are the source and record number, 2 to 7 follow the
    // order of the columns array, 8 and 9 are the two values the controller does not supply, and
    // 10 is the time.
    session.Sql.SetSQL(QStringLiteral("SELECT DataSourceID, RecordNumber, ACVoltage, BusVoltage, LoadCurrent, BatteryCurrent, "
                                      "BatteryTemperature, CapacityRemaining, AhDischarged, AuxTemp, theTimeStamp FROM DataLog "
                                      "WHERE RpsID = %1")
                           .arg(Rps->RpsId));
    session.Sql.ExecQuery();
    ASSERT_FALSE(session.Sql.Eof());
    EXPECT_EQ(session.Sql.Fields(0).AsInteger(), 2);
    EXPECT_EQ(session.Sql.Fields(1).AsInteger(), 42);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(session.Sql.Fields(2 + i).AsDouble()), 230.5f - 10 * i) << i;
    // The pattern 0x7FFFFFFF is a NaN, which compares unequal even to itself, so the bits are
    // compared instead. The column is read as a double and has to be narrowed to a float first to
    // get the 32-bit pattern back.
    for (int i = 8; i < 10; ++i)
        EXPECT_EQ(std::bit_cast<quint32>(static_cast<float>(session.Sql.Fields(i).AsDouble())), 0x7FFFFFFFu) << i;
    // The first 19 characters are the date and time down to the second; a fraction after them is
    // ignored.
    EXPECT_EQ(session.Sql.Fields(10).AsString().left(19), QStringLiteral("2026-03-03T08:00:00"));
    session.Sql.Next();
    EXPECT_TRUE(session.Sql.Eof());
    session.Transaction.Commit();
}

TEST_F(FyrnaLogRecords, TheLatestNumbersOfBothLogsAndTheirNames)
{
    EXPECT_EQ(Events->GetLogName(), QStringLiteral("event log"));
    EXPECT_EQ(Data->GetLogName(), QStringLiteral("data log"));
    for (TFyrnaLogSpecificFunctions* log : {Events.get(), Data.get()}) {
        // The device's row holds none yet.
        EXPECT_EQ(log->GetLatestNumber(), 0) << log->GetLogName().toStdString();
        // With false the number reads back at once, while with true the test waits for the writer
        // before reading it.
        log->SetLatestNumber(17, false);
        EXPECT_EQ(log->GetLatestNumber(), 17) << log->GetLogName().toStdString();
        log->SetLatestNumber(18, true);
        WaitForWriter();
        EXPECT_EQ(log->GetLatestNumber(), 18) << log->GetLogName().toStdString();
    }
    // A controller whose real-time interface has no data log.
    TFyrna& old = Bound(150, 38);
    // The row exists, so the -1 expected for this controller's data log comes from the log it
    // lacks and not from a missing row. Its event log answers 0 as usual.
    RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'Old')").arg(old.RpsId)});
    TFyrnaDataLogSpecificFunctions oldData(old);
    oldData.SetLatestNumber(5, false);
    // The 5 set just before leaves no trace, since there is no data log for it to belong to.
    EXPECT_EQ(oldData.GetLatestNumber(), -1);
    EXPECT_EQ(TFyrnaEventLogSpecificFunctions(old).GetLatestNumber(), 0);
    // While the database is away, both answer -1.
    GetDBQueuer().Enabled = false;
    // A caller can tell the two cases apart: -1 means that no number can be had now, 0 that none
    // is stored yet.
    EXPECT_EQ(Events->GetLatestNumber(), -1);
    EXPECT_EQ(Data->GetLatestNumber(), -1);
    GetDBQueuer().Enabled = true;
    // The stored number survives the outage, so the -1 given meanwhile was not kept as the latest
    // number.
    EXPECT_EQ(Events->GetLatestNumber(), 18);
}

}  // namespace
}  // namespace ovd::test
