// Pending changes of the Fyrna test model sent end to end to the device simulator: a configuration
// download and its failures, and real-time outputs.

#include "polling/PollingEndToEnd.h"

#include "comms/transactions/FyrnaTransaction.h"
#include "devices/framework/PolledValueWriter.h"
#include "devices/fyrna/FyrnaPendingChangeElement.h"
#include "polling/RpsPendingChangeRTCommand.h"
#include "mib/EditableRealTimeObject.h"

#include <QFile>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

constexpr int kSecond = 1000;
const QString kFloat = QStringLiteral("clim-Float-Voltage");
const QString kTestState = QStringLiteral("rctl-Battery-Test-State");

// The test model with a pending-change element over its editable objects.
class TPendingFyrna : public TTestFyrna, public IFyrnaDevice {
public:
    ~TPendingFyrna() override
    {
        if (!Element)
            return;
        Element->DestroyMibObjects();
        RemoveElement(Element.get());
        Element.reset();
    }
    void Initialise() override
    {
        TTestFyrna::Initialise();
        Element = std::make_unique<TFyrnaPendingChangeElement>(*this);
        AddElement(Element.get());
        for (const QString& name : TTestFyrnaManager::EditableNames) {
            auto& editable = static_cast<TEditableMibObject&>(*Manager().Objects.at(name));
            editable.SetRps(this);
            editable.SetRpsId(RpsId);
            Element->AddEditableObject(editable);
        }
        Element->MibSpecAvailable();
        Element->AdoptRuleObjects();
    }
    TRps& AsRps() override { return *this; }
    TIMibSpec* GetConfigMibSpec() const override { return const_cast<TMibSpec*>(Spec); }
    TRpsPendingChangeList* GetPendingChangeList() override { return &Element->GetPendingChangeList(); }
    void SendPendingChanges() override
    {
        if (Element->GetPendingChangeList().GetCount() > 0)
            Element->WritePendingChanges();
    }
    bool IsSendingPendingChanges() const override { return Element && Element->IsWriting(); }

    std::unique_ptr<TFyrnaPendingChangeElement> Element;
};

// The device shows an output set when it holds the requested value; never, when told so.
class TTestOutput : public TEditableRealTimeObject {
public:
    using TEditableRealTimeObject::TEditableRealTimeObject;
    bool CanSet() override { return true; }
    bool IsSet() override { return !NeverSet && GetRealTime().GetIntegerValue() == GetEditable().GetIntegerValue(); }
    bool NeverSet = false;
};

class PendingChangeEndToEnd : public PollingEndToEnd {
protected:
    void SetUp() override
    {
        TTestFyrnaManager::EditableNames = {kFloat, kTestState};
        PollingEndToEnd::SetUp();
        // The transaction's state polls on timers the test can fire.
        GetCommManager().RegisterTransaction<TFyrnaTransaction>(TMonitorType::Fyrna, [this](TProtocol& app, TConnection& link) {
            return std::make_unique<TFyrnaTransaction>(app, link, GetMibSpecCatalogue(), CommTimers.Factory());
        });
        // A download changes the device's configuration CRC.
        Device->OnUpdated = [this] { Device->SetData(kCrcId, QByteArray("\x00\x00\x12\x40", 4)); };
        // The device runs the battery test it is told to run.
        Device->OnWritten = [this](int dataId) {
            if (dataId == kTestId)
                Device->SetData(kTestStateId, Device->Data(kTestId));
        };
    }
    void TearDown() override
    {
        if (Rps) {
            for (const QString& name : TTestFyrnaManager::EditableNames)
                Editable(name).CancelChange();
        }
        PollingEndToEnd::TearDown();
        TTestFyrnaManager::EditableNames.clear();
    }
    void RegisterModel() override
    {
        for (int variant = 0; variant < 4; ++variant)
            RegisterFyrnaRelease(variant, [] { return std::make_unique<TPendingFyrna>(); });
    }
    TEditableMibObject& Editable(const QString& name)
    {
        return static_cast<TEditableMibObject&>(*Rps->Manager().Objects.at(name));
    }
    TEditableMibObject& Float() { return Editable(kFloat); }
    TPendingFyrna& Pending() { return static_cast<TPendingFyrna&>(*Rps); }
    static void Edit(TEditableMibObject& obj, int value)
    {
        obj.BeginEdit();
        obj.SetNewIntegerValue(value);
    }
    // A bounded wait in which the device's database updates at once: the transaction's state
    // polls are not left to their delay.
    bool WaitForDevice(const std::function<bool()>& done)
    {
        return RunUntil(done, [this] { CommTimers.FireOne(GetAppConfig().GetFyrnaDatabaseStatePollDelay()); });
    }
    // On disk: the caches are written on the writer's thread.
    QStringList CacheFiles() const
    {
        GetPolledValueWriter().Flush();
        return QDir(GetAppConfig().GetRpsDataDirectory()).entryList(QDir::Files);
    }
    // The device log from the first entry that starts so.
    QStringList LogFrom(const QString& start) const
    {
        const QStringList log = Device->Log;
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (log[i].startsWith(start))
                return log.mid(i);
        }
        return {};
    }

    TRecordingEventLog EventLog;
};

TEST_F(PendingChangeEndToEnd, AnEditedObjectIsDownloadedInsideTheLockAndCommitted)
{
    ASSERT_TRUE(EnableAndPoll()) << Machine().StateName() << ": " << Trail();
    for (const QString& file : CacheFiles())
        QFile::remove(GetAppConfig().GetRpsDataDirectory() + QLatin1Char('/') + file);
    Edit(Float(), 545);
    ASSERT_EQ(Float().GetState(), TEditableItemState::pcsPending);
    Device->Log.clear();
    Rps->SendPendingChanges();
    EXPECT_TRUE(Rps->IsSendingPendingChanges());
    ASSERT_TRUE(WaitForDevice([&] { return !Rps->IsSendingPendingChanges(); })) << Machine().StateName() << ": " << Trail();
    // The data poll that follows.
    ASSERT_TRUE(WaitFor([&] { return LogFrom("Update").contains(QStringLiteral("Read %1").arg(kBusId)); }))
        << Trail();
    ASSERT_TRUE(WaitForState("TPSIdle")) << Trail();

    const QStringList steps =
        LogFrom(QStringLiteral("Read %1").arg(kFloatId))
            .filter(QRegularExpression(QStringLiteral("^(Read %1|Open|Write %1|Update|Close|Read %2)$").arg(kFloatId).arg(kCrcId)));
    EXPECT_EQ(steps.mid(0, 6), (QStringList{"Read 16396", "Open", "Write 16396", "Update", "Close", "Read 16387"}))
        << Trail();
    EXPECT_EQ(Float().GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(Float().GetIntegerValue(), 545);
    EXPECT_EQ(Device->Data(kFloatId), Word(545));
    EXPECT_EQ(Pending().Element->GetPendingChangeList().GetCount(), 0);
    // The CRC read back is the known one: the data poll read no configuration.
    EXPECT_FALSE(Rps->Manager().hasConfigCrcChanged());
    EXPECT_FALSE(LogFrom("Update").contains(QStringLiteral("Read %1").arg(kDelayId))) << Trail();
    EXPECT_EQ(CacheFiles().size(), 2) << CacheFiles().join(", ").toStdString();
    ASSERT_EQ(EventLog.Events.size(), 1);
    EXPECT_TRUE(EventLog.Events.first().contains("Float Voltage: 531 -> 545")) << EventLog.Events.first().toStdString();
}

// A lock the device refuses, a write it refuses and a line dropped during the write: nothing is
// committed on the device or reported as success, and the object stays pending, failed with the
// reason.
TEST_F(PendingChangeEndToEnd, AFailedDownloadLeavesTheDeviceAndTheChangePending)
{
    ASSERT_TRUE(EnableAndPoll()) << Machine().StateName() << ": " << Trail();
    const struct {
        const char* Name;
        std::function<void()> Fault;
    } cases[] = {
        {"lock refused", [this] { Device->HoldDatabaseElsewhere(true); }},
        {"write refused", [this] { Device->RefuseWrites(kFloatId); }},
        {"line dropped", [this] { Device->DropLineAtWrite(kFloatId); }},
    };
    int value = 540;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Fault();
        Edit(Float(), ++value);
        Device->Log.clear();
        Rps->SendPendingChanges();
        ASSERT_TRUE(WaitForDevice([&] { return !Rps->IsSendingPendingChanges(); })) << Trail();
        EXPECT_EQ(Float().GetState(), TEditableItemState::pcsFailed);
        EXPECT_FALSE(Float().GetFailureReason().isEmpty());
        EXPECT_TRUE(Pending().Element->GetPendingChangeList().Contains(Float()));
        EXPECT_EQ(Device->Data(kFloatId), Word(531));
        EXPECT_TRUE(EventLog.Events.isEmpty());
        // Each fault is undone before the next, so that each row fails by its own fault.
        Device->HoldDatabaseElsewhere(false);
        Device->AcceptWrites();
        ASSERT_TRUE(WaitForState("TPSIdle")) << Trail();
    }
    // With every fault undone the same change goes through.
    Device->Log.clear();
    Rps->SendPendingChanges();
    ASSERT_TRUE(WaitForDevice([&] { return !Rps->IsSendingPendingChanges(); })) << Trail();
    EXPECT_EQ(Float().GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(Device->Data(kFloatId), Word(value));
}

// An output written and confirmed through the device; one it never shows set is rejected after
// nine checks a second apart.
TEST_F(PendingChangeEndToEnd, RealTimeOutputsAreWrittenAndConfirmedOrRejected)
{
    ASSERT_TRUE(EnableAndPoll()) << Machine().StateName() << ": " << Trail();
    TEditableMibObject& requested = Editable(kTestState);
    Edit(requested, 1);
    TTestOutput output(requested, Object("rctl-Battery-Test"));
    for (const bool neverSet : {false, true}) {
        SCOPED_TRACE(neverSet ? "never set" : "set");
        output.NeverSet = neverSet;
        Device->SetData(kTestId, QByteArray(1, 0));
        Device->SetData(kTestStateId, QByteArray(1, 0));
        QStringList events;
        auto command = std::make_unique<TRpsPendingChangeRTCommand>(TRealTimePairs{&output}, Timers.Factory());
        command->OnItemSet = [&events](TCommandHandle, TEditableRealTimeObject&) { events << "set"; };
        command->OnItemRejected = [&events](TCommandHandle, TEditableRealTimeObject&) { events << "rejected"; };
        command->SetOnSuccess([&events](TCommandHandle) { events << "success"; });
        command->SetOnFailure([&events](TCommandHandle, const QString& text) { events << "failure " + text; });
        Device->Log.clear();
        Rps->AddCommand(std::move(command));
        ASSERT_TRUE(RunUntil([&] { return events.contains("success") || !events.filter("failure").isEmpty(); },
                             [&] { Timers.Fire(kSecond); }))
            << Trail();
        EXPECT_EQ(events, (QStringList{neverSet ? "rejected" : "set", "success"}));
        EXPECT_EQ(Device->Data(kTestStateId), QByteArray(1, 1));
        const QStringList afterWrite = LogFrom(QStringLiteral("Write %1").arg(kTestId));
        EXPECT_EQ(afterWrite.filter(QStringLiteral("Read %1").arg(kTestId)).size(), neverSet ? 9 : 1) << Trail();
        EXPECT_TRUE(Device->Log.filter("Open").isEmpty()) << Trail();
        ASSERT_TRUE(WaitForState("TPSIdle")) << Trail();
    }
}

}  // namespace
}  // namespace ovd::test
