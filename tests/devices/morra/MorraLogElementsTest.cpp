// The Morra's log elements over the project's interface file: the six logs' uploaders, the cells
// of one record of each log and the rows they become, and which numbers are polled when.

#include "MorraWorld.h"

#include "devices/framework/MorraLogEntry.h"
#include "devices/morra/MorraLogElements.h"
#include "devices/morra/MorraLogEntries.h"
#include "devices/morra/MorraLogSettings.h"
#include "devices/morra/MorraLogUploader.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using MorraLogElements = MorraWorld;

QStringList CellNames(const TMorraLogEntry& entry)
{
    TMibObjectList list;
    entry.AddMibObjects(list);
    QStringList names;
    // The column's name and the cell's indexes.
    for (int i = 0; i < list.Count(); ++i) {
        const TMibObject& cell = *list.GetMibObject(i);
        names << cell.GetSpec()->ComponentName + cell.GetInstanceName().mid(cell.GetSpec()->ObjectId.size());
    }
    names.sort();
    return names;
}

// Each upload by its element: the log's description, its numbers' cells and the cells of a record.
TEST_F(MorraLogElements, TheSixUploadersAndTheirRecords)
{
    TTestMorra& rps = Make(3, 12);
    // Every upload on, so that each log's uploader is made at the first poll.
    for (int log = 0; log < kMorraUploadLogCount; ++log)
        rps.UploadLogSettings(static_cast<TMorraUploadLog>(log)).Enabled = true;
    Register();
    struct TCase {
        TMorraDatalogUploader* Uploader;
        const char* Description;
        const char* Latest;
        bool Discharge;
        bool WholeLogWhenNew;
        bool HistoricSearch;
        const char* FirstCell;
    };
    const TCase cases[] = {
        {rps.EventlogElement->Uploader.get(), "Event log", "re-Latest-Log", false, false, true, nullptr},
        {rps.WeeklyFloatLog->Strings[1]->Uploader.get(), "Weekly Float Log string 2", "rlwfl-Latest-Log", false, false,
         true, "rlwflg-"},
        {rps.YearlyFloatLog->Strings[1]->Uploader.get(), "Yearly Float Log string 2", "rlyfl-Latest-Log", false, true,
         false, "rlyflg-"},
        {rps.FullDischargeLog->Strings[1]->Uploader.get(), "Full Discharge string 2", "rfdl-Latest-Record-Number", true,
         true, false, "rfdlg-"},
        {rps.PartialADischargeLog->Strings[1]->Uploader.get(), "Partial A Discharge string 2", "rpdal-Latest-Log", true,
         true, false, "rpdalg-"},
        {rps.PartialBDischargeLog->Strings[1]->Uploader.get(), "Partial B Discharge string 2", "rpdbl-Latest-Log", true,
         true, false, "rpdblg-"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Description);
        ASSERT_NE(c.Uploader, nullptr);
        EXPECT_EQ(c.Uploader->GetDescription(), c.Description);
        EXPECT_EQ(c.Uploader->LatestObject->GetSpec()->ComponentName, c.Latest);
        EXPECT_EQ(c.Uploader->Kind.Discharge, c.Discharge);
        EXPECT_EQ(c.Uploader->Kind.ReadWholeLogWhenNew, c.WholeLogWhenNew);
        EXPECT_EQ(c.Uploader->Kind.HistoricSearch, c.HistoricSearch);
        EXPECT_EQ(c.Uploader->LogNumberObject != nullptr, c.Discharge);
        EXPECT_EQ(std::string(c.Uploader->GetState().Name()), "TDUPInitialisingLogNumber");

        const std::unique_ptr<TMorraLogEntry> entry = c.Uploader->CreateEntry(700);
        const QStringList cells = CellNames(*entry);
        if (!c.FirstCell) {
            EXPECT_EQ(cells, (QStringList{"rel-Event-Description-BLOB.700", "rel-Time-Stamp.700"}));
            continue;
        }
        // [string, record], a voltage for each of the 12 blocs, discharges also their ampere-hours.
        const QString prefix = QLatin1String(c.FirstCell);
        EXPECT_EQ(cells.size(), 4 + 12 + (c.Discharge ? 1 : 0));
        EXPECT_TRUE(cells.contains(prefix + "Time-Stamp.2.700"));
        EXPECT_TRUE(cells.contains(prefix + "Bloc-Voltage-01.2.700"));
        EXPECT_TRUE(cells.contains(prefix + "Bloc-Voltage-12.2.700"));
        EXPECT_FALSE(cells.contains(prefix + "Bloc-Voltage-13.2.700"));
        EXPECT_EQ(cells.contains(prefix + "Amp-Hours-Discharged.2.700"), c.Discharge);
    }
}

TEST_F(MorraLogElements, ARecordBecomesItsRowWithTheBlocsItHas)
{
    TTestMorra& rps = Make(3, 12);
    Register();
    TMorraAnalogLogEntry entry(rps, MorraLogKind(ltFullDischarge), 3, 41, 7);
    entry.Current->SetRealValue(-12.5f);
    entry.StringTemperature->SetRealValue(22);
    entry.AmbientTemperature->SetRealValue(19.5f);
    entry.AmpHoursDischarged->SetCardinalValue(88);
    for (int b = 0; b < 11; ++b)
        entry.BlocVoltages[static_cast<size_t>(b)]->SetIntegerValue(2100 + b);
    TDischargeLogEntry row;
    entry.Fill(row);
    EXPECT_EQ(row.RecordNumber, 41);
    EXPECT_EQ(row.StringNumber, 3);
    EXPECT_EQ(row.Current, -12.5f);
    EXPECT_EQ(row.AmbientTemperature, 19.5f);
    EXPECT_EQ(row.DischargeNumber, 7);
    EXPECT_EQ(row.AmpHoursDischarged, 88u);
    EXPECT_EQ(row.BlocVoltages[0], 2100);
    EXPECT_EQ(row.BlocVoltages[10], 2110);
    // A bloc the unit did not answer counts as unreadable, those beyond the count as absent.
    EXPECT_EQ(row.BlocVoltages[11], kMorraInvalidBlocVoltage);
    EXPECT_EQ(row.BlocVoltages[12], kMorraMissingValue);
    EXPECT_EQ(row.BlocVoltages[24], kMorraMissingValue);
}

// An uploader is made only for a log that is to be read: its upload on, and its string present. A
// log without one counts what the unit holds as outstanding, as an uploader does before it starts.
TEST_F(MorraLogElements, AnUploaderIsMadeOnlyForALogToBeRead)
{
    TTestMorra& rps = Make(3, 12);
    Register();
    TMorraDatalogStringElement& weekly = *rps.WeeklyFloatLog->Strings[1];
    EXPECT_EQ(rps.EventlogElement->Uploader, nullptr);
    EXPECT_EQ(weekly.Uploader, nullptr);
    EXPECT_NE(rps.FullDischargeLog->Strings[2]->Uploader, nullptr);
    // The unit has three strings.
    EXPECT_EQ(rps.FullDischargeLog->Strings[3]->Uploader, nullptr);

    weekly.Earliest->SetCardinalValue(10);
    weekly.Latest->SetCardinalValue(14);
    EXPECT_EQ(weekly.GetOutstanding(), 4);

    rps.SetUploadEnabled(TMorraUploadLog::WeeklyFloat, true);
    rps.Manager().RealTime2Polled();
    ASSERT_NE(weekly.Uploader, nullptr);
    EXPECT_EQ(weekly.Uploader->String, 2);
    EXPECT_EQ(weekly.GetOutstanding(), 4);
    EXPECT_EQ(rps.WeeklyFloatLog->Strings[3]->Uploader, nullptr);
}

// A string's numbers are polled while its log exists; switching a log off cancels every string.
TEST_F(MorraLogElements, AStringsNumbersArePolledWhileItsLogExists)
{
    TTestMorra& rps = Make(3, 12);
    Register();
    TMorraDatalogStringElement& string = *rps.FullDischargeLog->Strings[0];
    EXPECT_TRUE(Polled(kPollRealTime1, *string.LogExists));
    EXPECT_TRUE(Polled(kPollRealTime1, *rps.EventlogElement->Latest));
    EXPECT_FALSE(Polled(kPollRealTime2, *string.Latest));
    string.LogExists->SetBooleanValue(true);
    rps.Manager().RealTime1Polled();
    for (const TMibObject* obj : {string.Earliest, string.Latest, string.LogNumber})
        EXPECT_TRUE(Polled(kPollRealTime2, *obj)) << obj->GetInstanceName().toStdString();
    string.LogExists->SetBooleanValue(false);
    rps.Manager().RealTime1Polled();
    EXPECT_FALSE(Polled(kPollRealTime2, *string.Latest));
    EXPECT_FALSE(Polled(kPollRealTime2, *string.LogNumber));

    rps.SetUploadEnabled(TMorraUploadLog::FullDischarge, false);
    EXPECT_FALSE(rps.UploadLogSettings(TMorraUploadLog::FullDischarge).Enabled);
    EXPECT_TRUE(rps.UploadLogSettings(TMorraUploadLog::PartialADischarge).Enabled);
}

}  // namespace
}  // namespace ovd::test
