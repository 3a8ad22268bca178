// The Lisko device and its polling manager over the project's interface file, the manager's steps
// driven by the test: identity, the poll events and their labels, the element base, the data-log
// values and the controller variant.

#include "devices/lisko/LiskoWorld.h"
#include "devices/lisko/LiskoEqualise.h"
#include "devices/lisko/LiskoLowVoltsDisconnect.h"
#include "devices/lisko/LiskoTemperatureCompensation.h"

#include "core/AppConfig.h"
#include "devices/lisko/LiskoAlarmPolledAnalogues.h"
#include "devices/lisko/LiskoAlarmResetElement.h"
#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/LiskoAnalogueChannels.h"
#include "devices/lisko/LiskoClock.h"
#include "devices/lisko/LiskoDataAgeElement.h"
#include "devices/lisko/LiskoPendingChangeElement.h"
#include "devices/lisko/LiskoSystem.h"
#include "mib/EditableMibObject.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Steps one Lisko device object by hand and checks what it makes of each polling event. A test
// sets values on the device's MIB objects and then calls the manager's step methods: Enable runs
// the version, identity and enabling steps, DataPoll the alarm, configuration, real-time and
// completion steps in that order. The manager's events go through the device to the elements in
// its list, and recording elements placed in that list write what they hear into one shared log.
// The objects described by the interface are bound during Enable, so tests that touch them have to
// call it first.
const char* const kMissingText = "The interface file Lisko-MIB-3 for the Lisko's interface version 3 is not installed in ";
// The same text is expected whether the serial number, the model or the site id differs.
const char* const kMismatchText = "The CPU serial number of this RPS is not the same as the expected CPU serial number.";

// Writes each hook it hears into the log, and raises in the one it is told to.
class TRecordingElement : public TLiskoElement {
public:
    // The log is held by reference, so the fixture's list has to outlive the element.
    TRecordingElement(ILiskoDevice& device, QString name, QStringList& log)
        : TLiskoElement(device), Name(std::move(name)), Log(log)
    {
    }
    // Each hook passes its own name as text. RaiseIn is compared with that text, so it has to be
    // spelled exactly like the method.
    void Config1Available() override { Hear("Config1Available"); }
    void AfterConfig1Available() override { Hear("AfterConfig1Available"); }
    void RealTime1Available() override { Hear("RealTime1Available"); }
    void RealTime2Available() override { Hear("RealTime2Available"); }
    void ConfigAvailable() override { Hear("ConfigAvailable"); }
    void AlarmStateAvailable() override { Hear("AlarmStateAvailable"); }
    void Config1Changed() override { Hear("Config1Changed"); }
    void ConditionalConfigChanged() override { Hear("ConditionalConfigChanged"); }
    void RealTime1Changed() override { Hear("RealTime1Changed"); }
    void RealTime2Changed() override { Hear("RealTime2Changed"); }
    void RpsRegistered() override { Hear("RpsRegistered"); }
    void PollComplete() override { Hear("PollComplete"); }
    void MibSpecAvailable() override { Hear("MibSpecAvailable"); }
    void DestroyMibObjects() override { Hear("DestroyMibObjects"); }

    QString Name;
    QStringList& Log;
    // Left unset it matches no hook name, and the element only records.
    QString RaiseIn;

private:
    void Hear(const char* hook)
    {
        // The entry is written before the exception is raised, so the hook that raises still shows
        // in the log.
        Log << Name + QLatin1Char(' ') + QLatin1String(hook);
        if (RaiseIn == QLatin1String(hook))
            throw Exception(QStringLiteral("boom"));
    }
};

class LiskoDevice : public LiskoWorld {
protected:
    void TearDown() override
    {
        // The device was given bare pointers to the recorders, so they leave its list while both
        // sides still exist; clearing the vector first would leave the device with pointers to
        // freed elements.
        for (auto& element : Recorders)
            Rps->RemoveElement(element.get());
        Recorders.clear();
        // This destroys the device, which the removal above still needs, so it comes last.
        LiskoWorld::TearDown();
    }
    // Recorders hear events in the order in which they were added. The returned reference stays
    // good when more are added, because the vector moves the owning pointers and not the elements.
    TRecordingElement& Record(const char* name)
    {
        Recorders.push_back(std::make_unique<TRecordingElement>(*Rps, QLatin1String(name), Log));
        Rps->AddElement(Recorders.back().get());
        return *Recorders.back();
    }

    // Declared before Recorders and therefore destroyed after them, as the recorders refer to it.
    QStringList Log;
    std::vector<std::unique_ptr<TRecordingElement>> Recorders;
};

TEST_F(LiskoDevice, InitialiseMakesThePollingManagerAndTheElementsInTheirOrder)
{
    ASSERT_NE(Rps->PollingManager, nullptr);
    // Compared by address and position: the order matters because each event is passed along this
    // list from front to back.
    const QList<TRpsElement*> expected{Rps->PendingChanges.get(),       Rps->System.get(),
                                       Rps->Clock.get(),                Rps->TemperatureCompensation.get(),
                                       Rps->Equalise.get(),             Rps->PeriodicEqualise.get(),
                                       Rps->ManualEqualise.get(),       Rps->FastCharge.get(),
                                       Rps->CallBack.get(),             Rps->AnalogueChannels.get(),
                                       Rps->AlarmPolledAnalogues.get(), Rps->AlarmReset.get(),
                                       Rps->Alarms.get(),               Rps->LowVoltsDisconnect.get(),
                                       Rps->BatteryTest.get(),          Rps->DataAge.get()};
    EXPECT_EQ(Rps->Elements, expected);
    // The version item is read before anything is known of the device.
    EXPECT_EQ(Manager().InterfaceVersionsList->Count(), 1);
    EXPECT_EQ(Manager().InterfaceVersionsList->GetMibObject(0)->GetSpec()->ComponentName, "lisko-Current-Version");
    EXPECT_FALSE(Rps->GetDataLogKindFlag());
    // The same list object is expected here, not one with equal contents.
    EXPECT_EQ(Rps->GetRpsAlarmList(), Rps->Alarms->AlarmList.get());
}

// One device goes through refusal, enabling, registration, identity checks and a change of unit.
// Each stage builds on the state the one before it left, so the blocks cannot be reordered.
TEST_F(LiskoDevice, TheIdentityStepsLoadTheInterfaceBindTheElementsAndRefuseAChangedUnit)
{
    // An unknown version leaves no interface and no identity objects.
    Manager().VersionObject->SetIntegerValue(3);
    // Caught by hand because the text is checked as well as the type of the exception.
    try {
        Manager().MibVersionsPolled();
        FAIL() << "version 3 accepted";
    } catch (const EDontLikeThoseMibObjects& e) {
        EXPECT_EQ(e.Text(), kMissingText + GetAppConfig().GetDataPath() + ".");
    }
    EXPECT_EQ(Manager().SerialNumberList->Count(), 0);

    // Version 2 is the one whose interface file SetUp installed; the refused version 3 does not
    // stop a later enabling.
    Enable(QStringLiteral("LK-1"));
    ASSERT_NE(Rps->InterfaceSpec, nullptr);
    EXPECT_EQ(Rps->Identity->Version, 2);
    QStringList identity;
    for (const auto& obj : Manager().IdentityObjects) {
        identity << obj->GetSpec()->ComponentName;
        int index = -1;
        EXPECT_TRUE(Manager().SerialNumberList->FindMibObject(*obj, index));
    }
    EXPECT_EQ(identity, (QStringList{"cp-Serial-Number", "cp-Manufacturer", "cp-Model", "cp-Site-Id", "cp-Extra-Byte"}));
    EXPECT_EQ(Rps->LastSerialNumber, "LK-1");
    EXPECT_EQ(Rps->ModelText, "Lisko 27");
    EXPECT_EQ(Rps->SiteIdText, "4660");
    // The elements are bound: their objects are in the poll lists.
    EXPECT_TRUE(Polled(kPollConfig1, Rps->System->Model.get()));
    EXPECT_TRUE(Polled(kPollRealTime1, Rps->System->FloatCurrent.get()));
    EXPECT_TRUE(Polled(kPollRealTime1, Rps->Clock->DeviceDate.get()));
    EXPECT_TRUE(Polled(kPollAlarmState, Rps->Alarms->Summary.get()));
    // The first complete poll registers the unit, and the repeated enabling further down needs a
    // registered one.
    DataPoll();
    ASSERT_TRUE(Rps->Registered);

    struct TCase {
        const char* Name;
        const char* Serial;
        const char* Model;
        int SiteId;
        bool Refused;
    };
    // Each refused case differs from the enabled unit in a single value, so no part of the
    // identity can drop out of the comparison unnoticed.
    const TCase cases[] = {
        {"the same unit", "LK-1", "Lisko 27", 4660, false},
        {"another serial number", "LK-2", "Lisko 27", 4660, true},
        {"another model", "LK-1", "Lisko 29", 4660, true},
        {"another site id", "LK-1", "Lisko 27", 4661, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Report(QLatin1String(c.Serial), QLatin1String(c.Model), c.SiteId);
        try {
            // Both outcomes are tested: a return is wrong for a refused case, and an exception is
            // wrong for the accepted one.
            Manager().CheckIdentity();
            EXPECT_FALSE(c.Refused);
        } catch (const EDontLikeThoseMibObjects& e) {
            EXPECT_TRUE(c.Refused);
            EXPECT_EQ(e.Text(), kMismatchText);
        }
    }

    // The same unit enabled again while registered keeps its objects; a new unit, accepted at its
    // enabling, rebinds them.
    const TMibObject* model = Rps->System->Model.get();
    Enable(QStringLiteral("LK-1"));
    EXPECT_EQ(Rps->System->Model.get(), model);
    // With the expected serial number gone, the enabling can take LK-2 as the new unit instead of
    // holding it against LK-1.
    Rps->CommsSettings->ExpectedSerialNumber.clear();
    Enable(QStringLiteral("LK-2"), QStringLiteral("Lisko 29"));
    // (A rebound object may take the freed one's address, so the rebinding shows by the unit's
    // registration, not by the object's address.)
    EXPECT_FALSE(Rps->Registered) << "the new unit registers with its first poll";
    EXPECT_EQ(Rps->LastSerialNumber, "LK-2");
    EXPECT_EQ(Rps->ModelText, "Lisko 29");
    // The identity now held is LK-2 with Lisko 29, which was refused when LK-1 was the enabled
    // unit.
    Report(QStringLiteral("LK-2"), QStringLiteral("Lisko 29"), 4660);
    EXPECT_NO_THROW(Manager().CheckIdentity());
}

TEST_F(LiskoDevice, EachPollEventReachesEveryElementInOrderBeforeAndAfterRegistration)
{
    // Enabling comes before the recorders join, so the log begins with the data poll and holds
    // nothing of the binding.
    Enable(QStringLiteral("LK-1"));
    Record("A");
    Record("B");
    DataPoll();
    // One event reaches A and B before the next event starts. Seven events for two elements give
    // fourteen entries, and the first poll closes with RpsRegistered instead of PollComplete.
    EXPECT_EQ(Log, (QStringList{"A AlarmStateAvailable", "B AlarmStateAvailable", "A Config1Available",
                                "B Config1Available", "A AfterConfig1Available", "B AfterConfig1Available",
                                "A ConfigAvailable", "B ConfigAvailable", "A RealTime1Available",
                                "B RealTime1Available", "A RealTime2Available", "B RealTime2Available",
                                "A RpsRegistered", "B RpsRegistered"}));
    Log.clear();
    // Marks the coming poll as a full one; the completion step at the end of DataPoll takes the
    // mark off again.
    Rps->PollDataNow();
    EXPECT_TRUE(Rps->IsFullPoll());
    DataPoll();
    // A registered device sends the Changed hooks instead of the Available ones, except for the
    // alarm state, which keeps its one hook in both phases.
    EXPECT_EQ(Log, (QStringList{"A AlarmStateAvailable", "B AlarmStateAvailable", "A Config1Changed",
                                "B Config1Changed", "A ConditionalConfigChanged", "B ConditionalConfigChanged",
                                "A RealTime1Changed", "B RealTime1Changed", "A RealTime2Changed",
                                "B RealTime2Changed", "A PollComplete", "B PollComplete"}));
    EXPECT_FALSE(Rps->IsFullPoll());
}

TEST_F(LiskoDevice, AHooksExceptionIsShownWithItsLabelAndSkipsTheRestOfThePass)
{
    Enable(QStringLiteral("LK-1"));
    // The device has not been registered yet, so the real-time step calls the Available hook and
    // not RealTime1Changed.
    Record("A").RaiseIn = QStringLiteral("RealTime1Available");
    Record("B");
    Manager().RealTime1Polled();
    // A stands before B, so the missing entry of B shows that the pass ended at the exception. The
    // step itself returns normally, as the exception is turned into a message.
    EXPECT_EQ(Log, QStringList{"A RealTime1Available"});
    ASSERT_EQ(Messages.Entries.size(), 1u);
    EXPECT_EQ(Messages.Entries[0].Text, "Unhandled exception, FLisko.RealTime1Available, boom.");
}

TEST_F(LiskoDevice, TheManagerCachesNothingAndAnIncomingCallAcknowledgesTheAlarmReport)
{
    Enable(QStringLiteral("LK-1"));
    TMibObjectList asked;
    asked.Add(Rps->System->Model.get());
    asked.Add(Rps->System->FloatCurrent.get());
    TMibObjectList toFetch;
    // Both requested objects come back as still to be fetched, so none was answered from stored
    // values.
    Manager().LoadPolledValues(asked, 1, toFetch);
    EXPECT_EQ(toFetch.Count(), 2);
    // The configuration counts as changed although no checksum is kept, which the 0 on the next
    // line shows.
    EXPECT_TRUE(Manager().hasConfigCrcChanged());
    EXPECT_EQ(Manager().GetConfigCrc(), 0);

    Manager().ConnectUsing(*Rps->CommsSettings);
    // The caller owns the object it gets here.
    const std::unique_ptr<TMibObject> flag = Manager().GetAlarmReportFlagObject();
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->GetSpec()->ComponentName, "ramc-Acknowledge-Active-Alarm");
}

TEST_F(LiskoDevice, TheElementFactoriesMakeANewObjectOfTheDevicesInterfaceForEachCall)
{
    Enable(QStringLiteral("LK-1"));
    TLiskoElement& element = *Rps->System;
    // The caller owns what the factory makes. Both objects are alive when they are compared, so
    // different addresses prove two separate objects.
    const std::unique_ptr<TMibObject> first(element.CreateConfigObject(QStringLiteral("cp-Model")));
    const std::unique_ptr<TMibObject> second(element.CreateConfigObject(QStringLiteral("cp-Model")));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first.get(), Rps->System->Model.get());
    const std::unique_ptr<TMibObject> editable(element.CreateEditableObject(QStringLiteral("csi-Location")));
    // The static cast on the next line relies on this check.
    ASSERT_NE(dynamic_cast<TEditableMibObject*>(editable.get()), nullptr);
    EXPECT_EQ(static_cast<TEditableMibObject&>(*editable).GetRps(), Rps.get());
    // The factory answers with null here instead of raising, so a caller asking for a table object
    // has to test the result.
    EXPECT_EQ(element.CreateEditableTableObject(QStringLiteral("csi-Location"), {1}, 1), nullptr);

    // An element that goes takes its objects out of the poll lists first.
    // Named before it goes: the freed object is not to be read.
    const TMibObject& current = *Rps->System->FloatCurrent;
    const QString component = current.GetSpec()->ComponentName;
    const QString instance = current.GetInstanceName();
    // The device's list holds a bare pointer to the element, so the element is taken out before it
    // is destroyed.
    Rps->RemoveElement(Rps->System.get());
    Rps->System.reset();
    // Searched by component and instance name, as there is no object left to search with.
    EXPECT_EQ(Manager().RealTime1List->IndexOfObjectId(component, instance), -1);
}

TEST_F(LiskoDevice, TheDataLogValuesTakeTheFloatCurrentAndMarkTheRestAsNoValue)
{
    Enable(QStringLiteral("LK-1"));
    // The bits are compared because a NaN is not equal even to itself. The pattern has all
    // exponent and mantissa bits set, so the test also tells this NaN from others.
    const auto noValue = [](float v) { return std::bit_cast<std::uint32_t>(v) == 0x7FFFFFFFu; };
    TDataLogValues values = Rps->GetDataLogValues();
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), noValue)) << "nothing read yet";
    Rps->System->FloatCurrent->SetRealValue(20.5f);
    values = Rps->GetDataLogValues();
    // Exact comparison works because 20.5 has an exact binary form.
    EXPECT_EQ(values[2], 20.5f);
    for (int position : {0, 1, 3, 4, 5, 6, 7})
        EXPECT_TRUE(noValue(values[static_cast<size_t>(position)])) << position;
}

TEST_F(LiskoDevice, TheControllerVariantFollowsTheModelText)
{
    EXPECT_EQ(Rps->GetControllerVariant(), 1) << "no interface yet";
    Enable(QStringLiteral("LK-1"));
    EXPECT_EQ(Rps->GetControllerVariant(), 1) << "model not read";
    // The text has to match in full: a leading space with a cut-off number, an unlisted number and
    // an empty text give the same 1 as a model that was not read.
    const std::pair<const char*, int> cases[] = {
        {"Lisko 27", 0}, {" Lisko 2", 1}, {"Lisko 29", 1}, {"Lisko 25", 2}, {"Lisko 31", 3}, {"Lisko 33", 1}, {"", 1},
    };
    for (const auto& [text, variant] : cases) {
        // No poll runs between the cases, so the variant is worked out from the text at each call.
        Rps->System->Model->SetStringValue(QLatin1String(text));
        EXPECT_EQ(Rps->GetControllerVariant(), variant) << text;
    }
}

TEST_F(LiskoDevice, TheSystemReadsItsIdentityOnceAndKeepsTheFloatValuesInEveryPoll)
{
    Enable(QStringLiteral("LK-1"));
    DataPoll();
    // Both were in the list after Enable's binding and drop out once the first data poll has read
    // them.
    EXPECT_FALSE(Polled(kPollConfig1, Rps->System->Model.get()));
    EXPECT_FALSE(Polled(kPollConfig1, Rps->System->InstallationDate.get()));
    EXPECT_TRUE(Polled(kPollRealTime1, Rps->System->FloatVoltage.get()));
    EXPECT_TRUE(Polled(kPollRealTime1, Rps->System->FloatCurrent.get()));
    EXPECT_EQ(Rps->GetSystemVoltage(), sv24VSystem);
}

TEST_F(LiskoDevice, FittedPolledChannelsBindTheirValuesOncePerBinding)
{
    Enable(QStringLiteral("LK-1"));
    TLiskoAnalogueChannels& channels = *Rps->AnalogueChannels;
    ASSERT_EQ(channels.FittedCells.size(), 7u);
    EXPECT_TRUE(Polled(kPollConfig1, channels.FittedCells[0].get()));
    // The device lists 1, 2, 3, 4, 5 and 6: 3 and 6 are never polled; 7 is not fitted.
    for (int row = 1; row <= 6; ++row)
        channels.FittedCells[static_cast<size_t>(row - 1)]->SetIntegerValue(row);
    channels.FittedCells[6]->SetIntegerValue(0);
    // The real-time step is left out on purpose: the channels are bound by now but their values
    // are still unread.
    Manager().AlarmStatePolled();
    Manager().Config1Polled();
    Manager().Config2Polled();
    QList<int> bound;
    for (int position = 0; position < TLiskoAnalogueChannels::kChannelCount; ++position) {
        const TLiskoAnalogueChannel& channel = channels.GetChannel(position);
        if (channel.ValueAvailable) {
            bound << channel.Code;
            EXPECT_TRUE(Polled(kPollRealTime1, channel.ValueObject.get())) << channel.Code;
        }
    }
    EXPECT_EQ(bound, (QList<int>{1, 2, 4, 5}));
    // A bound channel without a reading gives NaN, so ValueAvailable means that there is an object
    // and not that there is a number.
    EXPECT_TRUE(std::isnan(channels.GetChannel(0).Value())) << "not read yet";
    channels.GetChannel(4).ValueObject->SetRealValue(25.0f);
    EXPECT_EQ(Rps->GetDataLogValues()[4], 25.0f);

    // A new binding forgets the values until the table is read again.
    Rps->ReloadMibObjects();
    // The 25 set above is lost with the old binding, and the data log goes back to NaN instead of
    // repeating it.
    EXPECT_FALSE(channels.GetChannel(4).ValueAvailable);
    EXPECT_TRUE(std::isnan(Rps->GetDataLogValues()[4]));
}

TEST(LiskoInstallationDate, TwelveDigitsShowTheDateAndTimeAnythingElseIsInvalid)
{
    // The first text splits as 2007, 12, 25, 14 and 30, with the seconds shown as 00. The others
    // have ten digits, month 13, thirteen digits, a letter and no text.
    const std::pair<const char*, const char*> cases[] = {
        {"200712251430", "25/12/2007 14:30:00"},
        {"2007122514", "Invalid"},
        {"200713251430", "Invalid"},
        {"2007122514301", "Invalid"},
        {"20071225143x", "Invalid"},
        {"", "Invalid"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(LiskoInstallationDateText(QLatin1String(text)), shown) << text;
}

class LiskoClockCheck : public LiskoWorld {
protected:
    // The device's clock that many seconds behind the computer's.
    void DeviceClockBehind(double seconds)
    {
        // A TDateTime counts days, so seconds are divided by the length of a day. A negative
        // argument puts the device ahead.
        const TDateTime device = NowDateTime() - seconds / kSecondsPerDay;
        const double day = std::floor(device);
        // The device keeps its date as whole days from the Unix epoch and its time as whole
        // seconds of the day.
        Rps->Clock->DeviceDate->SetIntegerValue(static_cast<std::int32_t>(day - kUnixEpochDateTime));
        Rps->Clock->DeviceTime->SetIntegerValue(static_cast<std::int32_t>(std::lround((device - day) * kSecondsPerDay)));
    }
};

TEST_F(LiskoClockCheck, AClockIsSetOnlyWhenUpdatesAreOnAndItIsOutsideTheAccuracy)
{
    Enable(QStringLiteral("LK-1"));
    struct TCase {
        const char* Name;
        bool Updates;
        double Seconds;
        bool Set;
    };
    // The limit lies above 90 s and below 121 s, and it holds for both directions.
    const TCase cases[] = {
        {"updates off", false, 3600, false},
        {"90 s behind", true, 90, false},
        {"121 s behind", true, 121, true},
        {"121 s ahead", true, -121, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        GetAppConfig().SetEnableRpsClockUpdates(c.Updates);
        // An update left over from the case before would hold back a new one and make this case
        // fail.
        Rps->Clock->UpdateInProgress = false;
        DeviceClockBehind(c.Seconds);
        Rps->Clock->RealTime1Changed();
        EXPECT_EQ(Rps->Clock->UpdateInProgress, c.Set);
        if (c.Set) {
            // The time is rounded to whole seconds and some passes before the check, so the
            // difference can be off by a fraction of a second or more.
            EXPECT_NEAR(Rps->Clock->Difference * kSecondsPerDay, c.Seconds, 1.5);
        }
    }
    // While one update is on its way no second one is queued.
    const TCommandHandle handle = Rps->Clock->ClockHandle;
    Rps->Clock->RealTime1Changed();
    EXPECT_EQ(Rps->Clock->ClockHandle, handle);
    Rps->Clock->PollingDisabled();
    EXPECT_FALSE(Rps->Clock->UpdateInProgress);
}

}  // namespace
}  // namespace ovd::test
