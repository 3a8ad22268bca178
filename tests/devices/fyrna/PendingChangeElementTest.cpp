// The pending-change elements over a test device that keeps the commands they queue; the tests
// play the commands' outcomes.

#include "devices/framework/TestModels.h"

#include "devices/fyrna/FyrnaPendingChangeElement.h"
#include "polling/GlobalPendingChangeList.h"
#include "devices/lisko/LiskoPendingChangeElement.h"
#include "polling/OvdCommands.h"
#include "polling/RpsPendingChangeCommand.h"
#include "mib/EditableMibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <map>

namespace ovd::test {
namespace {

// Keeps every command queued; cancels and data polls are logged.
class TKeepingManager : public TStubPollingManager {
public:
    explicit TKeepingManager(QStringList& log) : Log(log) {}
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) override
    {
        const TCommandHandle handle = ++Handles;
        command->Handle = handle;
        Log << QStringLiteral("add %1 kind %2").arg(handle).arg(command->SessionKind);
        Commands[handle] = std::move(command);
        return handle;
    }
    void CancelCommand(TCommandHandle handle) override { Log << QStringLiteral("cancel %1").arg(handle); }
    void PollDataNow() override { Log << QStringLiteral("PollDataNow"); }

    QStringList& Log;
    std::map<TCommandHandle, std::unique_ptr<TOvdCommand>> Commands;
    TCommandHandle Handles = 0;
};

// A Fyrna and Lisko stand-in whose pending-change element is either kind.
class TElementRps : public TTestRps, public IFyrnaDevice, public ILiskoDevice {
public:
    explicit TElementRps(TMibSpec& spec) : Spec(spec)
    {
        RpsId = 5;
        Identity = CreateRpsIdentity(TMonitorType::Kemba);
        PollingManager = std::make_unique<TKeepingManager>(ManagerLog);
    }
    ~TElementRps() override
    {
        if (Element)
            Element->DestroyMibObjects();
        Element.reset();
        Lisko.reset();
    }
    TRps& AsRps() override { return *this; }
    TIMibSpec* GetConfigMibSpec() const override { return &Spec; }
    TMibObject* GetBatteryTestObject() override { return BatteryTest; }
    TMibObject* GetBatteryTestFlagsObject() override { return Flags; }
    TMibObject* GetBatteryTestStateObject() override { return State; }
    bool IsCallbackTableItem(const TMibObject& obj) const override { return Callbacks.contains(&obj); }
    std::unique_ptr<TOvdCommand> CreateSetAlarmTableCommand() override { return std::make_unique<TCTokenCommand>(); }

    TRpsPendingChangeList* GetPendingChangeList() override
    {
        return Element ? &Element->GetPendingChangeList() : &Lisko->GetPendingChangeList();
    }
    void SendPendingChanges() override
    {
        if (GetPendingChangeList()->GetCount() == 0)
            return;
        if (Element)
            Element->WritePendingChanges();
        else
            Lisko->WritePendingChanges();
    }
    bool IsSendingPendingChanges() const override { return Element ? Element->IsWriting() : Lisko->IsWriting(); }
    bool IsOnline() const override { return true; }
    void NotifyValuesChanged() override { ManagerLog << QStringLiteral("NotifyValuesChanged"); }
    TKeepingManager& Manager() { return static_cast<TKeepingManager&>(*PollingManager); }
    TOvdCommand& Command(TCommandHandle handle) { return *Manager().Commands.at(handle); }

    TMibSpec& Spec;
    std::unique_ptr<TFyrnaPendingChangeElement> Element;
    std::unique_ptr<TLiskoPendingChangeElement> Lisko;
    TMibObject* BatteryTest = nullptr;
    TMibObject* Flags = nullptr;
    TMibObject* State = nullptr;
    QList<const TMibObject*> Callbacks;
};

class PendingChangeElement : public FrameworkFixture {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        Catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        Spec = &Catalogue.LoadFile(QStringLiteral("Kemba-MIB-21-test"));
        Rps = std::make_unique<TElementRps>(*Spec);
    }
    void TearDown() override
    {
        for (auto& [name, obj] : Objects)
            obj->CancelChange();
        Rps.reset();
        Objects.clear();
        FreeMibSpecCatalogue();
        FrameworkFixture::TearDown();
    }
    // An editable object of the device with the polled value 100, as the device's element makes it.
    TEditableMibObject& Editable(const char* item)
    {
        auto obj = std::make_unique<TEditableMibObject>(Spec->GetItemSpec(QStringLiteral("cs-") + item));
        obj->SetRps(Rps.get());
        obj->SetRpsId(Rps->RpsId);
        obj->SetIntegerValue(100);
        TEditableMibObject& result = *obj;
        Objects[item] = std::move(obj);
        return result;
    }
    static void Edit(TEditableMibObject& obj, int value)
    {
        obj.BeginEdit();
        obj.SetNewIntegerValue(value);
    }
    void UseFyrnaElement()
    {
        Rps->Element = std::make_unique<TFyrnaPendingChangeElement>(*Rps);
        for (const char* item : {"Float-Voltage", "Boost-Voltage", "Alarm-Delay"})
            Rps->Element->AddEditableObject(Editable(item));
        Rps->Element->MibSpecAvailable();
        Rps->Element->AdoptRuleObjects();
        // Room above the float voltage for the edits.
        Obj("Boost-Voltage").SetIntegerValue(600);
        Adopted("cs-Site-Address")->SetIntegerValue(600);
        Rps->Element->Config2Available();
    }
    TMibObject* Adopted(const char* name) const
    {
        int index = 0;
        return Rps->MibObjects.FindComponent(QLatin1String(name), index) ? Rps->MibObjects.GetMibObject(index) : nullptr;
    }
    // What the write took: the objects' new values now.
    static void Wrote(TOvdCommand& command)
    {
        auto& written = *static_cast<TRpsPendingChangeCommand&>(command).Written;
        const TMibObjectList& list = *static_cast<TRpsPendingChangeCommand&>(command).Objects;
        for (int i = 0; i < list.Count(); ++i) {
            auto* editable = dynamic_cast<TEditableMibObject*>(list.GetMibObject(i));
            written.emplace_back(list.GetMibObject(i), editable->GetNewRawValue());
        }
    }
    TEditableMibObject& Obj(const char* item) { return *Objects.at(item); }
    TEditableItemState StateOf(const char* item) { return Obj(item).GetState(); }

    TMibSpecCatalogue Catalogue{FixturesPath("interfaces/")};
    TMibSpec* Spec = nullptr;
    std::unique_ptr<TElementRps> Rps;
    std::map<QString, std::unique_ptr<TEditableMibObject>> Objects;
    TRecordingEventLog EventLog;
};

// One command of kind 3 over the pending list; success commits each written object with one
// configuration-change event, leaves a change entered meanwhile and an object edited again
// pending, and ends the download.
TEST_F(PendingChangeElement, ASuccessfulDownloadCommitsAndLogsEveryWrittenObject)
{
    UseFyrnaElement();
    Edit(Obj("Float-Voltage"), 480);
    Edit(Obj("Alarm-Delay"), 30);
    Rps->SendPendingChanges();
    EXPECT_EQ(Rps->ManagerLog, (QStringList{"add 1 kind 3", "NotifyValuesChanged"}));
    EXPECT_TRUE(Rps->IsSendingPendingChanges());
    EXPECT_FALSE(Rps->CanSendPendingChanges());
    TOvdCommand& command = Rps->Command(1);
    command.NotifyStarted();
    EXPECT_TRUE(Rps->Element->IsWriteStarted());
    Edit(Obj("Boost-Voltage"), 560);
    Wrote(command);
    // Edited again after the write took its value: the device has 30, not 45.
    Obj("Alarm-Delay").SetNewIntegerValue(45);
    command.CommandComplete();

    EXPECT_EQ(StateOf("Float-Voltage"), TEditableItemState::pcsNormal);
    EXPECT_EQ(Obj("Float-Voltage").GetIntegerValue(), 480);
    EXPECT_EQ(EventLog.Events, QStringList{"config 5 3 Float Voltage: 1.00 -> 4.80 group 0 nil -1 1"});
    EXPECT_EQ(StateOf("Alarm-Delay"), TEditableItemState::pcsPending);
    EXPECT_EQ(Obj("Alarm-Delay").GetPolledIntegerValue(), 30);
    EXPECT_EQ(Obj("Alarm-Delay").GetOldIntegerValue(), 30);
    EXPECT_EQ(StateOf("Boost-Voltage"), TEditableItemState::pcsPending);
    EXPECT_FALSE(Rps->IsSendingPendingChanges());
    EXPECT_EQ(Rps->Element->GetPendingChangeList().GetCount(), 2);

    // The next download takes both.
    Rps->SendPendingChanges();
    EXPECT_EQ(static_cast<TRpsPendingChangeCommand&>(Rps->Command(2)).Objects->Count(), 2);
}

// A failure marks every written object failed with the reason; a download withdrawn before it
// started changes nothing and its late events are ignored; polling disabled after the start
// forgets the download without withdrawing it.
TEST_F(PendingChangeElement, FailedWithdrawnAndForgottenDownloads)
{
    const struct {
        const char* Name;
        bool Start;
        int Action;  // 0 fail, 1 CancelWrite, 2 PollingDisabled
        QString Cancel;
        TEditableItemState State;
        QString Reason;
    } cases[] = {
        {"failed", true, 0, {}, TEditableItemState::pcsFailed, "refused"},
        {"refused with an empty reason", false, 0, {}, TEditableItemState::pcsFailed, ""},
        {"withdrawn", false, 1, "cancel", TEditableItemState::pcsPending, ""},
        {"polling disabled before the start", false, 2, "cancel", TEditableItemState::pcsPending, ""},
        {"polling disabled after the start", true, 2, {}, TEditableItemState::pcsPending, ""},
    };
    UseFyrnaElement();
    TCommandHandle handle = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Obj("Float-Voltage").CancelChange();
        Edit(Obj("Float-Voltage"), 470 + static_cast<int>(handle));
        Rps->ManagerLog.clear();
        Rps->SendPendingChanges();
        TOvdCommand& command = Rps->Command(++handle);
        if (c.Start)
            command.NotifyStarted();
        const QString reason = c.Reason;
        if (c.Action == 0) {
            command.CommandFailed(reason);
        } else {
            if (c.Action == 1)
                Rps->Element->CancelWrite();
            else
                Rps->Element->PollingDisabled();
            // A late outcome of the forgotten command.
            command.CommandFailed(QStringLiteral("late"));
        }
        EXPECT_EQ(Rps->ManagerLog.filter("cancel"),
                  c.Cancel.isEmpty() ? QStringList{} : QStringList{QStringLiteral("cancel %1").arg(handle)});
        EXPECT_EQ(StateOf("Float-Voltage"), c.State);
        EXPECT_EQ(Obj("Float-Voltage").GetFailureReason(), c.Reason);
        EXPECT_FALSE(Rps->IsSendingPendingChanges());
    }
    EXPECT_TRUE(EventLog.Events.isEmpty());
}

// The rules: operands the editable objects lack join the device and its configuration poll,
// rules are checked after configuration reads, and leave the objects with the interface.
TEST_F(PendingChangeElement, RuleObjectsAreAdoptedAndTheRulesCheckedAndDropped)
{
    UseFyrnaElement();
    const TMibObjectList& editables = Rps->Element->Writer.EditableList;
    QStringList names;
    for (int i = 0; i < editables.Count(); ++i)
        names << editables.GetMibObject(i)->GetSpec()->ComponentName;
    EXPECT_EQ(names, (QStringList{"cs-Alarm-Delay", "cs-Boost-Voltage", "cs-Float-Voltage", "cs-LVD-Voltage",
                                  "cs-Site-Address"}));
    int index = 0;
    EXPECT_TRUE(Rps->PollingManager->Config2List->FindMibObject(*editables.GetMibObject(3), index));
    EXPECT_TRUE(Rps->MibObjects.FindMibObject(*editables.GetMibObject(4), index));

    // Float below Boost: an edit above it is invalid once the rules run.
    Obj("Boost-Voltage").SetIntegerValue(500);
    Rps->Element->Config2Changed();
    Edit(Obj("Float-Voltage"), 550);
    EXPECT_EQ(StateOf("Float-Voltage"), TEditableItemState::pcsInvalid);
    EXPECT_FALSE(Obj("Float-Voltage").GetErrorText().isEmpty());

    Rps->Element->DestroyMibObjects();
    EXPECT_EQ(Obj("Float-Voltage").GetRule(), nullptr);
    EXPECT_EQ(Rps->Element->Writer.EditableList.Count(), 0);
}

// The Lisko element splits a download into the battery test, the callback table and the rest;
// only the battery test's configuration object is committed, a refused download marks its objects
// failed with the device's reason (they stay to be sent again), and the data poll follows once none runs.
TEST_F(PendingChangeElement, ALiskoDownloadIsSplitAndPollsDataOnceAllHaveEnded)
{
    Rps->Lisko = std::make_unique<TLiskoPendingChangeElement>(*Rps);
    Rps->CommsEnabled = true;
    Rps->Enabled = true;
    TEditableMibObject& test = Editable("Float-Voltage");
    TEditableMibObject& callback = Editable("Boost-Voltage");
    TEditableMibObject& other = Editable("Alarm-Delay");
    auto flags = Spec->CreateMibObject(QStringLiteral("cs-LVD-Voltage"));
    auto state = Spec->CreateMibObject(QStringLiteral("cs-LVD-Enable"));
    Rps->BatteryTest = &test;
    Rps->Flags = flags.get();
    Rps->State = state.get();
    Rps->Callbacks = {&callback};
    Edit(test, 1);
    Edit(callback, 2);
    Edit(other, 3);
    Rps->SendPendingChanges();
    EXPECT_EQ(Rps->ManagerLog, (QStringList{"add 1 kind 3", "add 2 kind 3", "add 3 kind 3", "NotifyValuesChanged"}));
    EXPECT_EQ(static_cast<TRpsPendingChangeCommand&>(Rps->Command(1)).Objects->Count(), 3);
    EXPECT_NE(dynamic_cast<TCTokenCommand*>(&Rps->Command(2)), nullptr);
    EXPECT_TRUE(Rps->IsSendingPendingChanges());

    Rps->ManagerLog.clear();
    Rps->Command(1).CommandComplete();
    Rps->Command(3).CommandFailed(QStringLiteral("refused"));
    EXPECT_TRUE(Rps->ManagerLog.filter("PollDataNow").isEmpty());
    Rps->Command(2).CommandComplete();
    EXPECT_EQ(Rps->ManagerLog.filter("PollDataNow").size(), 1);
    EXPECT_FALSE(Rps->IsSendingPendingChanges());
    EXPECT_EQ(test.GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(callback.GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(other.GetState(), TEditableItemState::pcsFailed);
    EXPECT_TRUE(other.GetFailureReason().contains(QStringLiteral("refused"))) << other.GetFailureReason().toStdString();
    EXPECT_EQ(EventLog.Events.size(), 2);
}

}  // namespace
}  // namespace ovd::test
