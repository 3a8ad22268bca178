// The configuration pending-change command run in a session by a machine that plays the polling
// states' command step, over the recording comm manager.

#include "CommandWorld.h"

#include "polling/RpsPendingChangeCommand.h"
#include "mib/EditableMibObject.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

const QString ReadLevel = QStringLiteral("read 1 in 7 [rac-Serial-Access-Level]");
const QString WriteLogin = QStringLiteral("write 1 in 7 [rac-Login]");
const QString ReadOld = QStringLiteral("read 1 in 7 [cid-System-Site-Address,cid-System-Site-Name]");

// Records the data poll the command asks for.
class TPendingManager : public TCommandManager {
public:
    explicit TPendingManager(QStringList& log) : TCommandManager(log), FLog(log) {}
    void PollDataNow() override { FLog << QStringLiteral("PollDataNow"); }

private:
    QStringList& FLog;
};

class PendingChangeCommand : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        Rps.PollingManager = std::make_unique<TPendingManager>(Rps.Log);
        Rps.PollingManager->ConfigCrcObject = Crc.get();
        TMibSpec& spec = Interfaces.LoadFile(QStringLiteral("Fyrna-CONFIG-MIB-60"));
        Name = std::make_unique<TEditableMibObject>(spec.GetItemSpec(QStringLiteral("cid-System-Site-Name")));
        Address = std::make_unique<TEditableMibObject>(spec.GetItemSpec(QStringLiteral("cid-System-Site-Address")));
        for (TEditableMibObject* obj : {Name.get(), Address.get()}) {
            obj->SetStringValue(QStringLiteral("old"));
            obj->BeginEdit();
            Objects.Add(obj);
        }
        Name->SetNewValueAsString(QStringLiteral("North"));
        Address->SetNewValueAsString(QStringLiteral("Hill Road"));
        OpenSession();
    }
    void TearDown() override
    {
        Objects.Clear();
        // Out of the application's pending-change list, which outlives the test.
        Name->CancelChange();
        Address->CancelChange();
        Name.reset();
        Address.reset();
        CommandFixture::TearDown();
    }
    void UseLogin()
    {
        Rps.Identity = CreateRpsIdentity(TMonitorType::Gelvo);
        Rps.Identity->Version = 15;
        Rps.LoginObject = Login.get();
        Rps.LevelObject = Level.get();
        Rps.Password = QStringLiteral("secret");
    }
    // The command over both objects, its events logged in Rps.Log beside the manager's calls.
    TRpsPendingChangeCommand& Start()
    {
        auto command = std::make_unique<TRpsPendingChangeCommand>(Objects);
        TRpsPendingChangeCommand& result = *command;
        command->SetOnStarted([this](TCommandHandle h) { Rps.Log << QStringLiteral("started %1").arg(h); });
        command->SetOnSuccess([this](TCommandHandle h) { Rps.Log << QStringLiteral("success %1").arg(h); });
        command->SetOnFailure([this](TCommandHandle h, const QString& text) {
            Rps.Log << QStringLiteral("failure %1 %2").arg(h).arg(text).trimmed();
        });
        Coordinator->AddCommand(std::move(command));
        return result;
    }
    // Answers every request newest first (a close before its open): the access level with the
    // next level, the CRC with 9, the old values with the device's values; the request queued at
    // position failAt fails with "refused". Values written are noted.
    void Serve(QList<int> levels, int failAt = -1, const QString& deviceName = QStringLiteral("old"))
    {
        for (int guard = 0; guard < 30 && !Comms.Requests.empty(); ++guard) {
            const std::uint32_t id = Comms.LastId();
            const auto at = std::find(Comms.TrailIds.begin(), Comms.TrailIds.end(), id) - Comms.TrailIds.begin();
            const QString what = Comms.Trail[static_cast<int>(at)];
            if (at == failAt) {
                Comms.FailId(id, QStringLiteral("refused"));
            } else if (what.endsWith(QLatin1String("[rac-Serial-Access-Level]"))) {
                Comms.CompleteRead(levels.isEmpty() ? 0 : levels.takeFirst());
            } else if (what.endsWith(QLatin1String("[ccc-Configuration-CRC]"))) {
                Comms.CompleteRead(9);
            } else if (what == ReadOld) {
                // As a reply lands in the objects.
                Name->SetStringValue(deviceName);
                Name->PolledValueChanged();
                Comms.CompleteId(id);
            } else {
                if (what.startsWith(QLatin1String("write")) && what.contains(QLatin1String("txmLock"))) {
                    const TMibObjectList& list = Comms.Last<TDataRequest>()->Objects();
                    for (int i = 0; i < list.Count(); ++i)
                        Written << list.GetMibObject(i)->GetStringValue();
                }
                Comms.CompleteId(id);
            }
        }
    }

    TMibObjectList Objects;
    std::unique_ptr<TEditableMibObject> Name;
    std::unique_ptr<TEditableMibObject> Address;
    QStringList Written;
};

// Log-in where the device asks for it, old values, lock, the copies written in list order inside
// the transaction, update with the CRC read back, log-out; then success, the CRC taken and the
// caches saved, a data poll and the end, in that order.
TEST_F(PendingChangeCommand, ADownloadWritesTheNewValuesInsideTheLockAndEndsInItsOrder)
{
    for (const bool login : {false, true}) {
        SCOPED_TRACE(login ? "logged in" : "no log-in");
        MakeCoordinator();
        OpenSession();
        Rps.Log.clear();
        Written.clear();
        if (login)
            UseLogin();
        Start();
        // The log-out fails: the download has succeeded all the same.
        Serve({0, 81}, login ? 10 : -1);
        const std::uint32_t lock = IdOf("open 3 claStartLocked");
        const std::uint32_t update = IdOf("open 3 claStartNotLocked");
        QStringList expected{ReadOld,
                             "open 3 claStartLocked",
                             "close 3 claEndWithoutUpdate of 7",
                             QStringLiteral("write 1 in %1 txmLock [cid-System-Site-Address,cid-System-Site-Name]").arg(lock),
                             "open 3 claStartNotLocked",
                             QStringLiteral("close 3 claEndWithUpdate of %1").arg(lock),
                             QStringLiteral("read 1 in %1 [ccc-Configuration-CRC]").arg(update)};
        if (login) {
            expected = QStringList{ReadLevel, WriteLogin, ReadLevel} + expected;
            expected << QStringLiteral("write 1 in %1 [rac-Login]").arg(update);
        }
        EXPECT_EQ(Comms.Trail, expected) << Trail();
        EXPECT_EQ(Written, (QStringList{"Hill Road", "North"}));
        EXPECT_EQ(Rps.Log, (QStringList{"started 1", "success 1", "resetConfigCrcValue 9", "SavePolledValues 1 0",
                                        "SavePolledValues 2 0", "PollDataNow"}));
        EXPECT_EQ(HostLog.last(), "finished 1");
    }
}

// The write is of copies taken as it began: an edit made while it runs is not what the device got.
TEST_F(PendingChangeCommand, TheWrittenValuesAreCopiesTakenAsTheWriteBegan)
{
    TRpsPendingChangeCommand& command = Start();
    const std::shared_ptr<TWrittenValues> written = command.Written;
    Comms.Complete();  // old values
    Comms.CompleteId(IdOf("open 3 claStartLocked"));
    Name->SetNewValueAsString(QStringLiteral("South"));
    EXPECT_EQ(Comms.Last<TDataRequest>()->Objects().GetMibObject(1)->GetStringValue(), "North");
    ASSERT_EQ(written->size(), 2U);
    EXPECT_EQ(written->at(1).first, Name.get());
    Name->SetNewValueAsString(QStringLiteral("North"));
    EXPECT_EQ(written->at(1).second, Name->GetNewRawValue());
}

// Anything but success: the reason, and nothing written after the refusal.
TEST_F(PendingChangeCommand, AFailedDownloadEndsWithItsReasonAndWritesNothingMore)
{
    const struct {
        const char* Name;
        bool Login;
        int FailAt;
        QString DeviceName;
        QString Event;
    } cases[] = {
        {"log-in refused", true, -1, "old", "failure 1 The Gelvo password is incorrect."},
        {"old values not read", false, 0, "old", "failure 1 refused"},
        {"write refused", false, 3, "old", "failure 1 refused"},
        {"an object changed on the device", false, -1, "changed", "failure 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeCoordinator();
        OpenSession();
        Rps.Log.clear();
        Rps.LoginObject = nullptr;
        if (c.Login)
            UseLogin();
        Start();
        Serve({0, 0}, c.FailAt, c.DeviceName);
        EXPECT_EQ(Rps.Log.filter("failure"), QStringList{c.Event}) << Trail();
        EXPECT_TRUE(Rps.Log.filter("success").isEmpty());
        EXPECT_TRUE(Comms.Trail.filter("claEndWithUpdate").isEmpty()) << Trail();
        EXPECT_EQ(Comms.Trail.filter("txmLock").size(), c.FailAt == 3 ? 1 : 0) << Trail();
        EXPECT_EQ(HostLog.last(), "finished 1");
    }
    EXPECT_EQ(Name->GetState(), TEditableItemState::pcsConflicting);
}

// A lost session fails the command once, without its end; a Lisko device ends after the write.
TEST_F(PendingChangeCommand, ASessionErrorFailsOnceAndALiskoDeviceEndsAfterTheWrite)
{
    Start();
    Comms.Complete();
    Coordinator->ConnectError(QStringLiteral("Line dropped"));
    EXPECT_EQ(Rps.Log, (QStringList{"started 1", "failure 1 Line dropped"}));
    EXPECT_FALSE(HostLog.contains("finished 1"));

    MakeCoordinator();
    OpenSession();
    Rps.Log.clear();
    Rps.Identity = CreateRpsIdentity(TMonitorType::Lisko);
    Start();
    Serve({});
    EXPECT_TRUE(Comms.Trail.filter("claEndWithUpdate").isEmpty()) << Trail();
    EXPECT_TRUE(Comms.Trail.filter("Configuration-CRC").isEmpty()) << Trail();
    EXPECT_EQ(Rps.Log, (QStringList{"started 1", "success 1", "PollDataNow"}));
    EXPECT_EQ(HostLog.last(), "finished 1");
}

}  // namespace
}  // namespace ovd::test
