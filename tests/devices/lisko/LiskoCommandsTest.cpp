// The Lisko set commands against a recording comm manager: one request per write, the read-back,
// and what a request error does.

#include "devices/lisko/LiskoWorld.h"

#include "devices/lisko/LiskoCommands.h"
#include "devices/lisko/LiskoSystem.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Runs set commands directly, without the queue, and checks the requests they make and how they
// end. Run gives a command its device, session settings, comm manager and handle 9, all before
// Execute, and records its callbacks in Log. The test then plays the controller by completing or
// failing the outstanding request, which either ends the command or brings on its read-back.
// Request and Names look at the latest data request, so their result changes as a command moves
// on.
class LiskoCommands : public LiskoWorld {
protected:
    void SetUp() override
    {
        LiskoWorld::SetUp();
        Enable(QStringLiteral("LK-1"));
    }
    // The command, run in a session of the device, its end written to the log.
    void Run(TOvdCommand& command)
    {
        command.SetRps(Rps.get());
        command.SessionSettings = Rps->CommsSettings.get();
        command.Comms = &Comms;
        command.Handle = 9;
        command.SetOnStarted([this](TCommandHandle h) { Log << QStringLiteral("started %1").arg(h); });
        command.SetOnSuccess([this](TCommandHandle h) { Log << QStringLiteral("success %1").arg(h); });
        command.SetOnFailure([this](TCommandHandle h, const QString& text) {
            Log << QStringLiteral("failure %1 '%2'").arg(h).arg(text);
        });
        command.Execute();
    }
    TDataRequest& Request() { return *Comms.Last<TDataRequest>(); }
    QStringList Names()
    {
        QStringList names;
        for (int i = 0; i < Request().Objects().Count(); ++i)
            names << Request().Objects().GetMibObject(i)->GetSpec()->ComponentName;
        return names;
    }

    QStringList Log;
};

TEST_F(LiskoCommands, ASetWritesACopyInOneRequestThenReadsBack)
{
    TMibObject& location = *Rps->System->Location;
    location.SetStringValue(QStringLiteral("Yard"));
    TMibObjectList readBack;
    readBack.Add(Rps->System->FloatVoltage.get());
    // The command copies the value when it is constructed, so the later change to the location is
    // not sent: the request carries Yard.
    TCLiskoSetCommand command(location, &readBack);
    location.SetStringValue(QStringLiteral("Changed after"));
    Run(command);
    ASSERT_EQ(Comms.Requests.size(), 1u);
    EXPECT_FALSE(Request().IsGet);
    EXPECT_EQ(Request().TransactionMode, txmNone);
    EXPECT_EQ(Names(), QStringList{"csi-Location"});
    EXPECT_NE(Request().Objects().GetMibObject(0), &location);
    EXPECT_EQ(Request().Objects().GetMibObject(0)->GetStringValue(), "Yard");
    Comms.Complete();
    // The count is one again because the finished write has left the list and the read-back has
    // taken its place.
    ASSERT_EQ(Comms.Requests.size(), 1u);
    EXPECT_TRUE(Request().IsGet);
    // The read-back uses the device's own object, not a copy, so the value read reaches the
    // device.
    EXPECT_EQ(Request().Objects().GetMibObject(0), Rps->System->FloatVoltage.get());
    Comms.Complete();
    // This command reports no start, and it reports success only after the read-back, not after
    // the write.
    EXPECT_EQ(Log, QStringList{"success 9"});
}

TEST_F(LiskoCommands, AnErrorFailsASetButAStopThatIgnoresErrorsGoesOnToItsReadBack)
{
    struct TCase {
        const char* Name;
        bool IgnoresErrors;
        bool FailReadBack;
        QStringList Log;
        bool StatusShowsError;
    };
    const TCase cases[] = {
        {"set, write refused", false, false, {"failure 9 ''"}, true},
        {"no-error set, write refused", true, false, {"success 9"}, false},
        {"no-error set, read-back failed", true, true, {"failure 9 ''"}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Log.clear();
        // Cleared for each row, so that an error text left by the row before cannot pass for this
        // row's.
        Rps->SetStatusText(QString());
        TMibObjectList readBack;
        readBack.Add(Rps->System->FloatVoltage.get());
        std::unique_ptr<TCLiskoSetCommand> command =
            c.IgnoresErrors ? std::make_unique<TCLiskoNoErrorSetCommand>(*Rps->System->Location, &readBack)
                            : std::make_unique<TCLiskoSetCommand>(*Rps->System->Location, &readBack);
        Run(*command);
        // The write is refused in all three rows. A plain set ends here, while the no-error set
        // goes on to its read-back.
        Comms.Fail(251, QStringLiteral("Out of range"));
        if (c.FailReadBack) {
            ASSERT_TRUE(Request().IsGet);
            Comms.Fail(118, QStringLiteral("No response"));
        } else if (Log.isEmpty()) {
            // An empty log means the command has not ended, so its read-back is outstanding and is
            // completed here. For the plain set the log already holds the failure.
            Comms.Complete();
        }
        // The failure callback carries an empty text; the error itself shows in the device's
        // status text.
        EXPECT_EQ(Log, c.Log);
        EXPECT_EQ(!Rps->StatusText.isEmpty(), c.StatusShowsError) << Rps->StatusText.toStdString();
    }
}

TEST_F(LiskoCommands, SetObjectsStartsThenWritesCopiesOfAllInOneRequest)
{
    TMibObjectList objects;
    objects.Add(Rps->System->Location.get());
    objects.Add(Rps->System->SiteId.get());
    Rps->System->Location->SetStringValue(QStringLiteral("Yard"));
    Rps->System->SiteId->SetIntegerValue(12);
    // No read-back list is passed, so the command ends with its single write request.
    TCLiskoSetObjects command(objects);
    Run(command);
    // The start is reported as soon as the command executes, before the controller has answered.
    EXPECT_EQ(Log, QStringList{"started 9"});
    ASSERT_EQ(Comms.Requests.size(), 1u);
    EXPECT_FALSE(Request().IsGet);
    EXPECT_EQ(Names(), (QStringList{"csi-Location", "csi-Site-Id"}));
    EXPECT_NE(Request().Objects().GetMibObject(0), Rps->System->Location.get());
    Comms.Complete();
    EXPECT_EQ(Log, (QStringList{"started 9", "success 9"}));
}

}  // namespace
}  // namespace ovd::test
