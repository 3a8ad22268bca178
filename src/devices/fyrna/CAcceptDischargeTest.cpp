#include "devices/fyrna/CAcceptDischargeTest.h"

#include "mib/MibObject.h"
#include "polling/OvdPollingCoordinator.h"

namespace ovd {

TCAcceptDischargeTest::TCAcceptDischargeTest(const TMibObjectList& objectsToRead, std::unique_ptr<TMibObject> validFlag,
                                             std::vector<std::unique_ptr<TMibObject>> objectsToWrite)
    : ValidFlag(std::move(validFlag)), ObjectsToWrite(std::move(objectsToWrite))
{
    ObjectsToRead.AddList(objectsToRead);
    UsesConfigDatabase = true;
}

TCAcceptDischargeTest::~TCAcceptDischargeTest() = default;

void TCAcceptDischargeTest::Execute()
{
    // Only a command queued through the coordinator has its database commands.
    if (!UpdateCommand) {
        CommandFailed(QString());
        return;
    }
    Objects.Clear();
    for (const auto& obj : ObjectsToWrite)
        Objects.Add(obj.get());
    Request.Write(*this, Objects,
                  {.Complete = [this] { Update(); },
                   .Error = [this](const QString& text) { ShowErrorAndFail(text); },
                   .Processing = [this] { NotifyStarted(); }},
                  txmLock);
}

void TCAcceptDischargeTest::Update()
{
    UpdateRunning = true;
    // A failed update ends the command with the update's reason: the table was written but not
    // committed.
    RunSubCommand(*UpdateCommand, [this] { ReadBack(); }, [this](const QString& text) {
        UpdateRunning = false;
        CurrentSubCommand = nullptr;
        CommandFailed(text);
    });
}

void TCAcceptDischargeTest::ReadBack()
{
    UpdateRunning = false;
    CurrentSubCommand = nullptr;
    Request.Read(*this, ObjectsToRead,
                 {.Complete = [this] { WriteValidFlag(); },
                  .Error = [this](const QString& text) { ShowErrorAndFail(text); },
                  .Processing = nullptr});
}

void TCAcceptDischargeTest::WriteValidFlag()
{
    // The flag is a real-time item, outside the configuration database the update has closed.
    static_cast<TOvdDatabaseAndCRCUpdateCommand&>(*UpdateCommand).ConfigObjectsNowUpdated();
    Objects.Clear();
    Objects.Add(ValidFlag.get());
    Request.Write(*this, Objects,
                  {.Complete = [this] { CommandComplete(); },
                   .Error = [this](const QString& text) { ShowErrorAndFail(text); },
                   .Processing = nullptr});
}

void TCAcceptDischargeTest::Cancel()
{
    UpdateRunning = false;
    TCLoginWriteCommand::Cancel();
}

}  // namespace ovd
