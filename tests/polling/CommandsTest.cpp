// The device login command and the generic command classes, run in a session by a machine that
// plays the polling states' command step, over the recording comm manager.

#include "CommandWorld.h"

#include "polling/OvdCommands.h"
#include "polling/RyndoLoginCommand.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Requests are recorded in Comms.Trail instead of being sent, and stay open until a test answers
// them. The session opened in SetUp has handle 7, as the trail texts show.
class Commands : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        OpenSession();
    }
    // The identity is replaced as a whole, so the version has to be set after it. The log-in
    // depends on both: Gelvo 15 takes a password and Gelvo 14 does not.
    void SetModel(TMonitorType model, int version)
    {
        Rps.Identity = CreateRpsIdentity(model);
        Rps.Identity->Version = version;
    }
    // The device asks for a log-in with the password "secret".
    void UseLogin()
    {
        // These are plain pointers to the fixture's objects and stay set until a test clears them,
        // which the tests that loop over cases do.
        Rps.LoginObject = Login.get();
        Rps.LevelObject = Level.get();
        Rps.Password = QStringLiteral("secret");
    }
    // Answers every request as the port would, newest first (a close before its open): reads of
    // the access level with the next level, the CRC read with 9, others with success; the request
    // queued at position failAt fails with "refused". The login object's value is noted at each
    // write.
    void Serve(QList<int> levels, int failAt = -1)
    {
        // The bound of 30 answers stops the loop if a command keeps queueing new requests.
        for (int guard = 0; guard < 30 && !Comms.Requests.empty(); ++guard) {
            const std::uint32_t id = Comms.LastId();
            // The trail keeps answered requests too, so the position is looked up by id. failAt
            // therefore counts from 0 over everything queued since the trail was last cleared,
            // opens and closes included.
            const auto at = std::find(Comms.TrailIds.begin(), Comms.TrailIds.end(), id) - Comms.TrailIds.begin();
            const QString what = Comms.Trail[static_cast<int>(at)];
            if (at == failAt) {
                Comms.FailId(id, QStringLiteral("refused"));
            } else if (what.endsWith(QLatin1String("[rac-Serial-Access-Level]"))) {
                // Once the list is used up the level reads as 0, which is not read/write, so a
                // log-in without a prepared answer fails.
                Comms.CompleteRead(levels.isEmpty() ? 0 : levels.takeFirst());
            } else if (what.endsWith(QLatin1String("[ccc-Configuration-CRC]"))) {
                Comms.CompleteRead(9);
            } else {
                if (what.endsWith(QLatin1String("[rac-Login]")))
                    Written << Login->GetStringValue();
                Comms.CompleteId(id);
            }
        }
    }
    // Builds the log-in without a coordinator, so the session, Rps and comm manager are filled in
    // by hand and the test calls Execute or Logout itself. With no coordinator to number it, its
    // events carry no handle: "success" and not "success 1".
    std::unique_ptr<TRyndoLoginCommand> NewLogin()
    {
        auto login = std::make_unique<TRyndoLoginCommand>(Login.get(), QStringLiteral("secret"), Level.get());
        login->SessionSettings = Rps.CommsSettings.get();
        login->SessionHandle = kSession;
        login->Rps = &Rps;
        login->Comms = &Comms;
        login->SetOnSuccess([this](TCommandHandle) { Events << QStringLiteral("success"); });
        login->SetOnFailure([this](TCommandHandle, const QString& text) { Events << "failure " + text; });
        return login;
    }

    QStringList Written;
    const QString ReadLevel = QStringLiteral("read 1 in 7 [rac-Serial-Access-Level]");
    const QString WriteLogin = QStringLiteral("write 1 in 7 [rac-Login]");
};

// ---- log-in ----

TEST_F(Commands, TheLogInWritesThePasswordOnlyWhenTheAccessLevelIsNotReadWrite)
{
    // Levels are the answers to successive level reads, and 81 means read/write. With {0, 81} the
    // first read gives 0, the password is written, and the second read gives 81, so the log-in
    // succeeds. Models without a password skip the write but still read twice.
    const struct {
        const char* Name;
        TMonitorType Model;
        int Version;
        QList<int> Levels;
        QStringList Trail;
        QString Event;
    } cases[] = {
        {"at r/w already", TMonitorType::Gelvo, 15, {81}, {ReadLevel}, "success"},
        {"password taken", TMonitorType::Gelvo, 15, {0, 81}, {ReadLevel, WriteLogin, ReadLevel}, "success"},
        {"password refused", TMonitorType::Gelvo, 15, {0, 0}, {ReadLevel, WriteLogin, ReadLevel},
         "failure The Gelvo password is incorrect."},
        {"other models take a password", TMonitorType::Hesta, 3, {0, 0}, {ReadLevel, WriteLogin, ReadLevel},
         "failure The Hesta password is incorrect."},
        {"Gelvo 14 has no password", TMonitorType::Gelvo, 14, {0, 0}, {ReadLevel, ReadLevel},
         "failure Remote access to this Gelvo is read-only."},
        {"nor has an Eskel_00c 14", TMonitorType::Eskel_00c, 14, {0, 0}, {ReadLevel, ReadLevel},
         "failure Remote access to this Eskel_00c is read-only."},
        {"Gelvo 14 at r/w on the second look", TMonitorType::Gelvo, 14, {0, 81}, {ReadLevel, ReadLevel}, "success"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Comms.ClearTrail();
        Events.clear();
        Written.clear();
        SetModel(c.Model, c.Version);
        auto login = NewLogin();
        login->Execute();
        Serve(c.Levels);
        EXPECT_EQ(Comms.Trail, c.Trail);
        EXPECT_EQ(Events, QStringList{c.Event});
        // The password must have been sent exactly once where the trail has a login write, and not
        // at all elsewhere.
        EXPECT_EQ(Written, c.Trail.contains(WriteLogin) ? QStringList{"secret"} : QStringList{});
    }
}

TEST_F(Commands, TheLogOffWritesAnEmptyPasswordUnlessTheDeviceHasNone)
{
    for (int version : {15, 14}) {
        SCOPED_TRACE(version);
        Comms.ClearTrail();
        Events.clear();
        Written.clear();
        SetModel(TMonitorType::Gelvo, version);
        // The object starts with the password, so the empty string noted in Written shows that
        // Logout replaced it before the write.
        Login->SetStringValue(QStringLiteral("secret"));
        auto login = NewLogin();
        login->Logout();
        Serve({});
        EXPECT_EQ(Comms.Trail, version == 15 ? QStringList{WriteLogin} : QStringList{});
        // A list holding one empty string differs from an empty list: version 15 writes an empty
        // password, while version 14 writes nothing and still reports success.
        EXPECT_EQ(Written, version == 15 ? QStringList{""} : QStringList{});
        EXPECT_EQ(Events, QStringList{"success"});
    }
}

TEST_F(Commands, AFailedRequestFailsTheLogInAndASessionErrorForgetsItsRequestSilently)
{
    SetModel(TMonitorType::Gelvo, 15);
    auto login = NewLogin();
    login->Execute();
    Comms.Fail(0, QStringLiteral("No reply"));
    EXPECT_EQ(Events, QStringList{"failure No reply"});

    Events.clear();
    login = NewLogin();
    login->Execute();
    // The session error makes the log-in drop its request id, so the following Cancel has nothing
    // to cancel and no event is raised.
    login->SessionError(QStringLiteral("Line dropped"));
    login->Cancel();
    EXPECT_TRUE(Events.isEmpty());
    EXPECT_TRUE(Comms.Cancelled.empty());

    // The counterpart without a session error: the request is still outstanding, so Cancel passes
    // its id to the comm manager.
    login = NewLogin();
    login->Execute();
    login->Cancel();
    EXPECT_EQ(Comms.Cancelled, std::vector<std::uint32_t>{Comms.TrailIds.back()});
}

// ---- the command classes ----

TEST_F(Commands, MarkerCommandsCompleteAtOnce)
{
    Add(std::make_unique<TCTokenCommand>());
    Add(std::make_unique<TCForceDataPoll>());
    EXPECT_EQ(Events, (QStringList{"success 1", "success 2"}));
    // The first host log entry comes before the commands and is skipped. Handles count from 1 in
    // order of adding.
    EXPECT_EQ(HostLog.mid(1), (QStringList{"finished 1", "finished 2"}));
    EXPECT_TRUE(Comms.Trail.isEmpty());
}

TEST_F(Commands, AnObjectListIsReadWholeOrOnlyWhereTheCacheLacksIt)
{
    const struct {
        const char* Name;
        bool UseCache;
        QList<const TMibObject*> Cached;
        QStringList Trail;
        QStringList ManagerLog;
    } cases[] = {
        {"no cache", false, {}, {"read 1 in 7 [ccc-Configuration-CRC,cid-System-Site-Name]"}, {}},
        {"all cached", true, {Site.get(), Crc.get()}, {}, {"LoadPolledValues 2"}},
        {"partly cached", true, {Site.get()}, {"read 1 in 7 [ccc-Configuration-CRC]"},
         {"LoadPolledValues 2", "AppendPolledValues 2 ccc-Configuration-CRC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new coordinator restarts the handles at 1, which is why each case can expect "success
        // 1".
        MakeCoordinator();
        OpenSession();
        Events.clear();
        Rps.Log.clear();
        // These objects count as found in the cache. With just the site cached, the CRC alone is
        // read from the device and then appended to the cached values.
        Rps.Manager().Cached = c.Cached;
        TMibObjectList objects;
        objects.Add(Site.get());
        objects.Add(Crc.get());
        auto read = std::make_unique<TCGetObjectList>(objects);
        if (c.UseCache)
            read->UsePolledValueCache(2);
        read->SetOnStarted([this](TCommandHandle h) { Events << QStringLiteral("started %1").arg(h); });
        Add(std::move(read));
        EXPECT_EQ(Comms.Trail, c.Trail);
        // With everything cached no request is queued, and the command has already succeeded
        // inside Add.
        if (!Comms.Requests.empty()) {
            Comms.Progress(rqsProcessing);
            Comms.CompleteRead(5);
            EXPECT_EQ(Crc->GetIntegerValue(), 5);
        }
        EXPECT_EQ(Rps.Log, c.ManagerLog);
        EXPECT_EQ(Events.last(), "success 1");
        // The started event is tied to a request being processed, so a command served wholly from
        // the cache reports success without it.
        EXPECT_EQ(Events.contains("started 1"), !c.Trail.isEmpty());
    }
}

TEST_F(Commands, TheClockIsWrittenFromCopiesOfOneOrBothObjects)
{
    Time->SetIntegerValue(3600);
    Add(std::make_unique<TCRpsSetClock>(Time.get(), nullptr));
    // Changing the source after Add must not reach the queued request, which still holds 3600.
    // That shows the command works on a copy.
    Time->SetIntegerValue(0);
    EXPECT_EQ(Comms.Last<TDataRequest>()->Objects().GetMibObject(0)->GetIntegerValue(), 3600);
    Comms.Complete();
    Add(std::make_unique<TCRpsSetClock>(Time.get(), Date.get()));
    Comms.Complete();
    EXPECT_EQ(Comms.Trail, (QStringList{"write 1 in 7 [rclk-Time]", "write 1 in 7 [rclk-Date,rclk-Time]"}));
    EXPECT_EQ(Events, (QStringList{"success 1", "success 2"}));
}

TEST_F(Commands, ASetObjectLogsInAroundItsWriteWhereTheDeviceAsks)
{
    const QString writeReset = QStringLiteral("write 1 in 7 [rctl-Alarm-Reset]");
    // FailAt is a position in the trail, with -1 for no failure. In the failed log-out case
    // position 0 is the level read, 1 the reset write and 2 the log-out write, so the refusal
    // comes after the command's real work and does not change its result.
    const struct {
        const char* Name;
        bool Login;
        QList<int> Levels;
        int FailAt;
        QStringList Trail;
        QString Event;
    } cases[] = {
        {"no log-in", false, {}, -1, {writeReset}, "success 1"},
        {"logged in and out", true, {0, 81}, -1, {ReadLevel, WriteLogin, ReadLevel, writeReset, WriteLogin}, "success 1"},
        {"a failed log-out is ignored", true, {81}, 2, {ReadLevel, writeReset, WriteLogin}, "success 1"},
        {"a failed log-in fails", true, {0, 0}, -1, {ReadLevel, WriteLogin, ReadLevel},
         "failure 1 The Gelvo password is incorrect."},
        {"a failed write fails with its text", false, {}, 0, {writeReset}, "failure 1 refused"},
    };
    SetModel(TMonitorType::Gelvo, 15);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeCoordinator();
        OpenSession();
        Events.clear();
        // Rps outlives the cases, so the login object set by an earlier one has to be removed for
        // those without a log-in.
        Rps.LoginObject = nullptr;
        if (c.Login)
            UseLogin();
        Add(std::make_unique<TCSetObject>(*Reset));
        Serve(c.Levels, c.FailAt);
        EXPECT_EQ(Comms.Trail, c.Trail);
        EXPECT_EQ(Events, QStringList{c.Event});
        EXPECT_EQ(HostLog.last(), "finished 1");
    }
    // The status keeps the text of the last case, whose write was refused, so this check relies on
    // that case staying at the end of the table.
    EXPECT_EQ(Rps.StatusText, "refused");
}

// Log-in, lock, write, update, read-back, log-out.
TEST_F(Commands, AConfigurationWriteLogsInBeforeTheLockAndOutAfterTheReadBack)
{
    SetModel(TMonitorType::Gelvo, 15);
    UseLogin();
    Add(std::make_unique<TCSetConfigMibObject>(Site.get(), TMibObject::CreateClone(*Site)));
    Serve({0, 81});
    // An open request's id becomes the handle of its session, so the later entries can be matched
    // to it. Position 3 opens the locked session and position 6 the one that follows the update.
    // Each old session is closed by a request queued right after the open that replaces it.
    const std::uint32_t lockOpen = Comms.TrailIds[3];
    const std::uint32_t updateOpen = Comms.TrailIds[6];
    EXPECT_EQ(Comms.Trail,
              (QStringList{ReadLevel, WriteLogin, ReadLevel, "open 3 claStartLocked", "close 3 claEndWithoutUpdate of 7",
                           QStringLiteral("write 1 in %1 txmLock [cid-System-Site-Name]").arg(lockOpen),
                           "open 3 claStartNotLocked", QStringLiteral("close 3 claEndWithUpdate of %1").arg(lockOpen),
                           QStringLiteral("read 1 in %1 [ccc-Configuration-CRC]").arg(updateOpen),
                           QStringLiteral("read 1 in %1 [cid-System-Site-Name]").arg(updateOpen),
                           QStringLiteral("write 1 in %1 [rac-Login]").arg(updateOpen)}))
        << Trail();
    // The log-in writes the password in the first session and the log-out an empty one in the
    // last, so the log-in state has to carry over two changes of session.
    EXPECT_EQ(Written, (QStringList{"secret", ""}));
    // The CRC is 9 because Serve answers its read with that value.
    EXPECT_EQ(Rps.Log.first(), "resetConfigCrcValue 9");
    EXPECT_EQ(Events, QStringList{"success 1"});
}

// A failed write or read-back shows its text and fails with none; a session error reaches the
// command once, whatever step runs.
TEST_F(Commands, AConfigurationWriteFailsByTheRulesOfItsSteps)
{
    // Without a log-in the trail starts with the open and close for the lock, so the write is at
    // position 2. Open, close and the CRC read for the update follow at 3 to 5, and the site
    // read-back is at 6.
    const struct {
        const char* Name;
        int FailAt;
        QString Event;
        QString Status;
    } cases[] = {
        {"write refused", 2, "failure 1", "refused"},
        {"read-back refused", 6, "failure 1", "refused"},
        {"session lost in the log-in", -1, "failure 1 Line dropped", "Polling"},
    };
    SetModel(TMonitorType::Gelvo, 15);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeCoordinator();
        OpenSession();
        Events.clear();
        // A known text is set first, so the check at the end can tell a step that shows its error
        // in the status from a session error, which leaves the status alone and puts its text in
        // the event.
        Rps.StatusText = QStringLiteral("Polling");
        Rps.LoginObject = nullptr;
        // A negative FailAt selects the lost session. Nothing is served, so the log-in's first
        // level read is still open when the error arrives, and a single failure event must result.
        if (c.FailAt < 0) {
            UseLogin();
            Add(std::make_unique<TCSetConfigMibObject>(Site.get(), TMibObject::CreateClone(*Site)));
            Coordinator->ConnectError(QStringLiteral("Line dropped"));
        } else {
            Add(std::make_unique<TCSetConfigMibObject>(Site.get(), TMibObject::CreateClone(*Site)));
            Serve({}, c.FailAt);
        }
        EXPECT_EQ(Events, QStringList{c.Event}) << Trail();
        EXPECT_EQ(Rps.StatusText, c.Status);
    }
}

}  // namespace
}  // namespace ovd::test
