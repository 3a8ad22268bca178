// The Morra device: its class, elements and objects, its record in the RPS list, its string and
// bloc counts, and its strings and blocs following the unit's configuration.

#include "MorraWorld.h"

#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/framework/RpsClasses.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"
#include "devices/morra/MorraAlarmElement.h"
#include "devices/morra/MorraAlarms.h"
#include "devices/morra/MorraClock.h"
#include "devices/morra/MorraLifeTime.h"
#include "devices/morra/MorraLogElements.h"
#include "devices/morra/MorraModel.h"
#include "devices/morra/MorraSystemElements.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using MorraDevice = MorraWorld;

// The bytes open with an identifier ahead of the record's own fields, so a caller has to take it
// with ReadIdent before handing the reader to TRps::CreateFromStream.
QByteArray Written(const TRps& rps)
{
    QByteArray bytes;
    TWriter writer(bytes);
    rps.WriteToStream(writer);
    return bytes;
}

TEST_F(MorraDevice, TheClassTableMakesAMorraWithItsElementsInOrder)
{
    // Registration has to come before CreateNew, which is given only a monitor type in the
    // identity and must come back with a TMorra.
    RegisterMorraModel();
    std::unique_ptr<TRps> made = TRps::CreateNew(3, CreateRpsIdentity(TMonitorType::Morra));
    auto* fresh = dynamic_cast<TMorra*>(made.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->Standalone);
    made.reset();

    TTestMorra& rps = Make();
    TInterfaceVersions versions;
    rps.GetSupportedInterfaceVersions(versions);
    // Two bits set in all, with bits 4 and 5 both set, means that exactly versions 4 and 5 are
    // supported.
    EXPECT_EQ(versions.count(), 2u);
    EXPECT_TRUE(versions.test(4) && versions.test(5));
    // The same set is passed again while it still holds 4 and 5, so finding it empty shows that
    // the call replaces the contents rather than adding to them.
    rps.GetRejectedInterfaceVersions(versions);
    EXPECT_TRUE(versions.none());
    EXPECT_EQ(rps.GetConfigCrcObject()->GetSpec()->ComponentName, "ccc-Configuration-CRC");
    EXPECT_EQ(rps.GetSerialNumberObject()->GetSpec()->ComponentName, "cid-Morra-Serial-Number");
    const std::unique_ptr<TMibObject> flag = rps.CreateAlarmReportFlagObject();
    EXPECT_EQ(flag->GetSpec()->ComponentName, "ra-alarms-read");
    EXPECT_TRUE(flag->GetBooleanValue());
    EXPECT_EQ(rps.GetCommsEnableObject(), nullptr);
    EXPECT_EQ(rps.GetRpsAlarmList(), rps.AlarmElement->OwnAlarms.get());

    // The order matters here: each element is compared by position with the end of the device's
    // own list.
    const QList<TRpsElement*> own{rps.SystemParameters.get(), rps.Strings.get(),       rps.AlarmElement.get(),
                                  rps.Clock.get(),            rps.BatteryAlarms.get(), rps.SystemAlarms.get(),
                                  rps.Summary.get(),          rps.LifeTimeLogs.get(),  rps.EventlogElement.get(),
                                  rps.WeeklyFloatLog.get(),   rps.YearlyFloatLog.get(), rps.FullDischargeLog.get(),
                                  rps.PartialADischargeLog.get(), rps.PartialBDischargeLog.get()};
    // Other elements may stand before these fourteen, so the comparison is anchored at the end:
    // with a count of 16, the first one here would be looked for at index 2.
    const int count = rps.GetElementCount();
    const int owned = static_cast<int>(own.size());
    // Stops the test when there are too few elements, since the loop's index would otherwise start
    // below zero.
    ASSERT_GE(count, owned);
    for (int i = 0; i < owned; ++i)
        EXPECT_EQ(rps.GetElement(count - owned + i), own[i]) << i;

    // The device reached the program over other settings: the manager polls over them.
    TCommsSettings called(TMonitorType::Morra, 9);
    called.IpHost = QStringLiteral("caller");
    rps.ConnectUsing(called);
    EXPECT_TRUE(CoordinatorLog.contains("IncomingConnection caller")) << CoordinatorLog.join(", ").toStdString();
}

TEST_F(MorraDevice, ObjectsJoinTheirPollLists)
{
    TTestMorra& rps = Make(1, 2);
    Register();
    // Each pair names an object and the poll list it must be in. For the alarm element's lists one
    // end stands for the whole, except the summary flags, where both ends are checked.
    const std::pair<const TMibObject*, std::uint8_t> cases[] = {
        {rps.Strings->NumberOfStringsObject, kPollConfig1},
        {rps.Strings->BlocsPerStringObject, kPollConfig1},
        {rps.SystemParameters->RatedBlocCapacity, kPollConfig2},
        {rps.SystemParameters->OperatorNotes, kPollConfig2},
        {rps.Summary->AmbientTemperature, kPollRealTime2},
        {rps.Summary->ReserveTime, kPollRealTime2},
        {rps.Clock->TimeDate, kPollRealTime2},
        {rps.AlarmElement->SummaryObjects.front(), kPollAlarmState},
        {rps.AlarmElement->SummaryObjects.back(), kPollAlarmState},
        {rps.AlarmElement->UrgentTypeStates.back(), kPollConfig2},
        {rps.AlarmElement->NonUrgentTypeStates.front(), kPollConfig2},
    };
    for (const auto& [obj, kind] : cases) {
        // A null object has to end the test here, because the next line dereferences it.
        ASSERT_NE(obj, nullptr);
        EXPECT_TRUE(Polled(kind, *obj)) << obj->GetInstanceName().toStdString();
    }
    // Four summary alarms of two urgencies, six alarm types.
    EXPECT_EQ(rps.AlarmElement->SummaryObjects.size(), 8u);
    EXPECT_EQ(rps.AlarmElement->SummaryObjects[1], Cell("rsuma-Urgent-Active", {1}));
    EXPECT_EQ(rps.AlarmElement->UrgentTypeStates.size(), 6u);
}

TEST_F(MorraDevice, SummaryFlagsAndTheAlarmListTellOfAlarms)
{
    TTestMorra& rps = Make();
    Register();
    TMorraAlarmElement& alarms = *rps.AlarmElement;
    EXPECT_FALSE(alarms.AnySummaryAlarm());
    EXPECT_FALSE(alarms.HasMonitorAlarms());
    // One flag of the eight is enough for both answers below to turn true.
    alarms.SummaryObjects[5]->SetBooleanValue(true);
    EXPECT_TRUE(alarms.AnySummaryAlarm());
    EXPECT_TRUE(alarms.HasMonitorAlarms());

    // The summary flag is still set at this point, so these two must not be derived from it: a
    // monitor alarm alone counts neither as an active alarm nor as a system alarm.
    EXPECT_FALSE(alarms.HasActiveAlarms());
    EXPECT_FALSE(alarms.HasSystemAlarms());

    // Lost and restored sessions reach the comms-lost alarm of this device.
    TFakeAlarms fake;
    // The number of failures follows the configured threshold, so the test holds whatever the
    // setting is. By the last of them the alarm must have been created.
    for (int i = 0; i < GetAppConfig().GetCommsLostAlarmThreshold(); ++i)
        rps.CommsFailed(QStringLiteral("line dropped"));
    ASSERT_FALSE(fake.Log.isEmpty());
    EXPECT_EQ(fake.Log.first(), "create 0");
    EXPECT_EQ(&alarms.CommsLostAlarm->Rps, &rps);
    // Restoring the session puts the count back to zero, so earlier failures do not count towards
    // the next loss.
    rps.CommsRestored();
    EXPECT_EQ(alarms.CommsLostAlarm->FailureCount, 0);
}

// One record of a list of version V: the counts from 17, the standalone flag from 18, the seven log
// settings from 19 (each with an Integer before 23), one more flag from 20 to 22.
QByteArray OldRecord(int version, const std::array<bool, 7>& logs, const QString& logIdent = QStringLiteral("TMorraLogState2"))
{
    QByteArray data;
    TWriter writer(data);
    writer.WriteString(QStringLiteral("Battery room"));
    writer.WriteString(QStringLiteral("Site"));
    writer.WriteBoolean(false);
    TCommsSettings(TMonitorType::Morra, 5).WriteToStream(writer);
    if (version > 16) {
        // Blocs per string are stored before the number of strings: this record is one of 3
        // strings with 24 blocs each.
        writer.WriteInteger(24);
        writer.WriteInteger(3);
    }
    if (version > 17)
        writer.WriteBoolean(true);
    if (version > 18) {
        for (bool enabled : logs) {
            writer.WriteIdent(logIdent);
            writer.WriteBoolean(enabled);
            // No assertion looks at this value. It has to be consumed all the same, or the next
            // setting's identifier would be read from the wrong place.
            if (version < 23)
                writer.WriteInteger(7);
        }
    }
    if (version >= 20 && version <= 22)
        writer.WriteBoolean(true);
    // A marker after the record. A reader that takes one field too many or too few for the version
    // does not find this string next.
    writer.WriteString(QStringLiteral("next"));
    return data;
}

// Gathers the flags in the order OldRecord writes them, since the arrays are compared position by
// position. The seventh, the local log, is held in LogSettings and not among the upload settings.
std::array<bool, 7> Settings(const TMorra& rps)
{
    using enum TMorraUploadLog;
    return {rps.UploadLogSettings(EventLog).Enabled,          rps.UploadLogSettings(PartialADischarge).Enabled,
            rps.UploadLogSettings(PartialBDischarge).Enabled, rps.UploadLogSettings(FullDischarge).Enabled,
            rps.UploadLogSettings(YearlyFloat).Enabled,       rps.UploadLogSettings(WeeklyFloat).Enabled,
            rps.LogSettings->Enabled};
}

TEST_F(MorraDevice, TheListRecordOfEachVersionGivesItsCountsFlagAndLogSettings)
{
    // Event log, partial A, partial B, full, yearly, weekly, local: each apart from its neighbours.
    const std::array<bool, 7> stored{true, false, true, false, true, false, true};
    // A list without the settings: complete and partial discharges upload, the others do not.
    const std::array<bool, 7> defaults{false, true, true, true, false, false, false};
    // The range covers both sides of each change in layout: 16 has none of the optional fields, 19
    // is the first with log settings, 22 the last with the extra Integers and flag, and 23 the
    // first without them.
    for (int version = 16; version <= 23; ++version) {
        SCOPED_TRACE(version);
        TTestMorra read(Services());
        // Preset to values that an old record does not hold, so the checks below show that reading
        // resets what is missing. Version 16 must turn 4 strings into 0, and versions 16 and 17
        // must turn the flag off.
        read.Standalone = true;
        read.NumberOfStrings = 4;
        TReader reader(OldRecord(version, stored));
        read.ReadFromStream(reader, version);
        EXPECT_EQ(reader.ReadString(), QStringLiteral("next"));
        EXPECT_EQ(read.Name, QStringLiteral("Battery room"));
        EXPECT_EQ(read.NumberOfStrings, version > 16 ? 3 : 0);
        EXPECT_EQ(read.BlocsPerString, version > 16 ? 24 : 0);
        EXPECT_EQ(read.Standalone, version > 17);
        EXPECT_EQ(Settings(read), version > 18 ? stored : defaults);
    }

    TTestMorra wrong(Services());
    // The identifier lacks only the final 2, yet the record must be refused with EReadError rather
    // than read as a setting of the expected type.
    TReader reader(OldRecord(23, stored, QStringLiteral("TMorraLogState")));
    try {
        wrong.ReadFromStream(reader, 23);
        ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Text().startsWith("Invalid property")) << e.Text().toStdString();
    }
}

TEST_F(MorraDevice, AWrittenRecordReadsBackWithEachSettingOnItsOwnLog)
{
    TTestMorra& rps = Make(2, 7, true);
    // Differs from the defaults at several positions, so a setting that was not restored would
    // show up.
    const std::array<bool, 7> stored{false, true, false, false, true, true, true};
    // The first six upload settings are filled by index and read back by name through Settings, so
    // the order of this array has to agree with the order used there.
    auto* logs = rps.UploadSettings.data();
    for (size_t i = 0; i < 6; ++i)
        logs[i]->Enabled = stored[i];
    rps.LogSettings->Enabled = stored[6];

    RegisterMorraModel();
    QByteArray bytes = Written(rps);
    TReader reader(bytes);
    // Takes the leading identifier, which CreateFromStream does not expect to find.
    reader.ReadIdent();
    const std::unique_ptr<TRps> read = TRps::CreateFromStream(reader, TRpsList::kFileVersion);
    auto& back = dynamic_cast<TMorra&>(*read);
    EXPECT_EQ(Settings(back), stored);
    EXPECT_TRUE(back.Standalone);
    EXPECT_EQ(back.GetNumberOfStrings(), 2);
    EXPECT_EQ(back.GetBlocsPerString(), 7);
    EXPECT_EQ(back.Strings->GetCount(), 2);
    EXPECT_EQ(back.Strings->GetString(1).GetBlocCount(), 7);
    // Writing the copy again must give the same bytes, which also covers stored fields that have
    // no check of their own above.
    EXPECT_EQ(Written(back), bytes);
}

TEST_F(MorraDevice, CountsComeFromTheListUntilTheUnitReportsItsOwnWithinFourStringsOf25Blocs)
{
    TTestMorra& rps = Make(4, 24);
    EXPECT_EQ(rps.GetNumberOfStrings(), 4);
    EXPECT_EQ(rps.GetStringCount(), 4);
    EXPECT_EQ(rps.GetBlocsPerString(), 24);
    // Using the counts from the list is not a change of structure, so no one has been told of one
    // yet.
    EXPECT_EQ(Structure.Count, 0);

    Report(2, 12);
    Register();
    EXPECT_EQ(rps.GetNumberOfStrings(), 2);
    // The reported counts replace the stored ones, so the fields themselves change and not just
    // what the getters return.
    EXPECT_EQ(rps.NumberOfStrings, 2);
    EXPECT_EQ(rps.BlocsPerString, 12);
    EXPECT_EQ(Layout(), (std::vector<int>{12, 12}));
    EXPECT_EQ(Structure.Count, 1);

    // A unit that reports more than the model holds sizes nothing beyond it.
    Report(7, 200);
    ConfigurationPoll();
    EXPECT_EQ(rps.GetNumberOfStrings(), 4);
    EXPECT_EQ(rps.GetBlocsPerString(), 25);
    EXPECT_EQ(Layout(), (std::vector<int>{25, 25, 25, 25}));
    // Zero is taken as a real report: the layout is emptied rather than falling back on the
    // earlier counts.
    Report(0, 0);
    ConfigurationPoll();
    EXPECT_EQ(Layout(), std::vector<int>{});
    EXPECT_EQ(rps.GetNumberOfStrings(), 0);
}

TEST_F(MorraDevice, AGrownLayoutLeavesTheDataInvalidUntilTheNextRealTimeRead)
{
    TTestMorra& rps = Make(2, 4);
    Report(2, 4);
    EXPECT_FALSE(rps.IsDataValid());
    Register();
    EXPECT_TRUE(rps.IsDataValid());

    struct TCase {
        int Strings, Blocs;
        bool Grew;
    };
    // Each row starts from the layout the row before it left, so their order matters. From 2x4, a
    // fifth bloc and then a third string are growth, the same 3x5 again is not, and neither is
    // shrinking to 1x2.
    for (const TCase c : {TCase{2, 5, true}, TCase{3, 5, true}, TCase{3, 5, false}, TCase{1, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.Strings << "x" << c.Blocs);
        Report(c.Strings, c.Blocs);
        TMiniPollingManager& m = rps.Manager();
        // The first configuration list brings the new counts, so the layout changes here, before
        // any real-time values for added cells have been read.
        m.Config1Polled();
        EXPECT_EQ(rps.LayoutGrew, c.Grew);
        EXPECT_EQ(rps.IsDataValid(), !c.Grew);
        m.Config2Polled();
        // This read fills the added cells, which is what makes the data valid again. It must
        // follow both configuration lists, as in a full poll.
        m.RealTime2Polled();
        EXPECT_TRUE(rps.IsDataValid());
        m.PollComplete();
    }
}

TEST_F(MorraDevice, StandaloneIsSavedWithTheListUnlessTheProgramCloses)
{
    RegisterMorraModel();
    TRpsList& list = GetRpsList();
    auto& rps = dynamic_cast<TMorra&>(list.AddNewRps(CreateRpsIdentity(TMonitorType::Morra)));
    const QString file = GetAppConfig().GetRpsListFileName();
    // With the old file gone, its presence after a call shows that this call saved the list.
    QFile::remove(file);
    // The flag is already off on a new device, and setting it to the value it has must not write
    // the file.
    rps.SetStandalone(false);
    EXPECT_FALSE(QFileInfo::exists(file));
    rps.SetStandalone(true);
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(rps.GetStandalone());

    QFile::remove(file);
    SetApplicationClosing(true);
    rps.SetStandalone(false);
    // Put back straight after the call, because the closing state belongs to the program and not
    // to this device, and would keep later saves from happening.
    SetApplicationClosing(false);
    EXPECT_FALSE(rps.GetStandalone());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(MorraDevice, StringsAndBlocsFollowTheUnitFromTheEnd)
{
    TTestMorra& rps = Make(1, 3);
    EXPECT_EQ(Layout(), std::vector<int>{3});
    Report(3, 2);
    Register();
    EXPECT_EQ(Layout(), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(Structure.Count, 1);

    // Each string's cells are made once, in real-time list 2; each bloc's voltage is a column of its string.
    TMorraString& third = rps.Strings->GetString(2);
    ASSERT_NE(third.Current, nullptr);
    // Instances count from 1 while the indexes count from 0, so the string at index 2 has the
    // instance 3.
    EXPECT_EQ(third.Current, Cell("rssv-String-Current", {3}));
    EXPECT_EQ(third.StateOfHealthTime, Cell("rssv-State-Of-Health-Time", {3}));
    EXPECT_TRUE(Polled(kPollRealTime2, *third.Temperature));
    TMorraBloc& bloc = third.GetBloc(1);
    // The voltage has its bloc number in the column name and only the string as instance, while
    // the state of health is one column with string and bloc as instances. Bloc index 1 of string
    // index 2 gives 02 with {3}, and {3, 2}.
    EXPECT_EQ(bloc.Voltage, Cell("rbvw-Bloc-Voltage-02", {3}));
    EXPECT_EQ(bloc.StateOfHealth, Cell("rbvv-Bloc-State-Of-Health", {3, 2}));
    EXPECT_TRUE(Polled(kPollRealTime2, *bloc.PreciseCapacity));
    // Kept to compare addresses after the next poll: an unchanged configuration must leave the
    // same object in place, not make an equal one.
    const TMibObject* current = third.Current;

    // An unchanged read changes nothing and tells nothing.
    ConfigurationPoll();
    EXPECT_EQ(Structure.Count, 1);
    EXPECT_EQ(rps.Strings->GetString(2).Current, current);

    // Both counts change at once, from 3x2 to 2x25. The third string goes, the other two grow, and
    // the change is still told only once.
    Report(2, 25);
    ConfigurationPoll();
    EXPECT_EQ(Layout(), (std::vector<int>{25, 25}));
    EXPECT_EQ(Structure.Count, 2);
    TMorraBloc& last = rps.Strings->GetString(1).GetBloc(24);
    ASSERT_NE(last.Voltage, nullptr);
    EXPECT_EQ(last.Voltage, Cell("rbvw-Bloc-Voltage-25", {2}));
    EXPECT_TRUE(Polled(kPollRealTime2, *last.Voltage));
    // The second string keeps its own instance, which shows that strings are dropped from the end.
    EXPECT_EQ(rps.Strings->GetString(1).Current, Cell("rssv-String-Current", {2}));
}

TEST_F(MorraDevice, UnmeasuredBlocsReadAsNotApplicableAndStayOutOfTheVoltages)
{
    TTestMorra& rps = Make();
    Report(1, 4);
    Register();
    TMorraString& string = rps.Strings->GetString(0);
    // Before a voltage has been read, blocs count as not measured, and the lowest voltage is then
    // the marker value itself.
    EXPECT_FALSE(string.HasMeasuredBloc());
    EXPECT_EQ(string.GetLowestBlocVoltage(), TMorraBloc::kNotMeasured);
    const int voltages[] = {2210, 65535, 2190, 65535};
    for (int b = 0; b < 4; ++b)
        string.GetBloc(b).Voltage->SetIntegerValue(voltages[b]);
    EXPECT_TRUE(string.HasMeasuredBloc());
    // Only the first and third blocs count: 2210 + 2190 = 4400, with 2190 the lowest. Adding in a
    // 65535 would swamp the total.
    EXPECT_EQ(string.GetTotalVoltage(), 4400);
    EXPECT_EQ(string.GetLowestBlocVoltage(), 2190);
    EXPECT_EQ(string.GetBloc(1).GetVoltageText(), "N/A");
    EXPECT_EQ(string.GetBloc(2).GetVoltageText(), string.GetBloc(2).Voltage->GetValueAsString());
    EXPECT_NE(string.GetBloc(2).GetVoltageText(), "N/A");
}

TEST_F(MorraDevice, TheBatteryIsRatedByItsStrings)
{
    TTestMorra& rps = Make();
    Report(3, 12);
    rps.SystemParameters->RatedBlocCapacity->SetIntegerValue(200);
    Register();
    EXPECT_EQ(rps.SystemParameters->GetRatedBlocCapacity(), 200);
    // Capacity is multiplied by strings and not by blocs: 3 strings of 200 give 600, and the 12
    // blocs in each do not enter into it.
    EXPECT_EQ(rps.SystemParameters->GetRatedBatteryCapacity(), 600);
}

}  // namespace
}  // namespace ovd::test
