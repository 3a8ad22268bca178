/*
 * Carries out the element writes as commands that advance through request callbacks instead of
 * waiting for the device. The single-object command writes its own clone and then either completes
 * or goes on to read the read-back list; the multi-object one completes straight after its write.
 * Both write copies taken at construction, so a later change to the source object does not alter
 * what is sent.
 */
#include "devices/lisko/LiskoCommands.h"

#include "devices/framework/Rps.h"
#include "mib/MibObject.h"

namespace ovd {

TCLiskoSetCommand::TCLiskoSetCommand(const TMibObject& obj, const TMibObjectList* readBack)
    : ValueObject(TMibObject::CreateClone(obj))
{
    if (readBack)
        ReadBack.AddList(*readBack);
}

TCLiskoSetCommand::~TCLiskoSetCommand() = default;

void TCLiskoSetCommand::Execute()
{
    // Clearing first keeps the request to one object even if the command is executed again.
    FObjects.Clear();
    FObjects.Add(ValueObject.get());
    Request.Write(*this, FObjects,
                  {.Complete = [this] { WriteDone(); },
                   .Error = [this](const QString& text) { WriteFailed(text); },
                   .Processing = [this] { NotifyStarted(); }});
}

void TCLiskoSetCommand::WriteDone()
{
    if (ReadBack.Count() == 0) {
        CommandComplete();
        return;
    }
    // A value that cannot be read back is not known to have been set.
    Request.Read(*this, ReadBack,
                 {.Complete = [this] { CommandComplete(); },
                  .Error = [this](const QString& text) { ShowErrorAndFail(text); },
                  .Processing = {}});
}

void TCLiskoSetCommand::WriteFailed(const QString& text)
{
    ShowErrorAndFail(text);
}

// The error text is dropped, but a failing read-back still fails the command.
void TCLiskoNoErrorSetCommand::WriteFailed(const QString&)
{
    WriteDone();
}

TCLiskoSetObjects::TCLiskoSetObjects(const TMibObjectList& objects)
{
    for (int i = 0; i < objects.Count(); ++i) {
        // The clone is stored before its raw pointer is listed. Growth of the vector moves only
        // the owning pointers, so the listed addresses stay valid.
        Copies.push_back(TMibObject::CreateClone(*objects.GetMibObject(i)));
        FObjects.Add(Copies.back().get());
    }
}

TCLiskoSetObjects::~TCLiskoSetObjects() = default;

void TCLiskoSetObjects::Execute()
{
    NotifyStarted();
    Request.Write(*this, FObjects,
                  {.Complete = [this] { CommandComplete(); },
                   .Error = [this](const QString& text) { ShowErrorAndFail(text); },
                   .Processing = {}});
}

TCommandHandle QueueLiskoDefaultWrite(TRps& rps, const TMibObject& obj, std::weak_ptr<int> life,
                                      const std::function<void()>& ended)
{
    auto command = std::make_unique<TCLiskoSetCommand>(obj);
    command->SessionKind = skConnectNow;
    // Success and failure both call ended without a result, so the caller cannot tell them apart
    // there.
    command->SetOnSuccess([life, ended](TCommandHandle) {
        if (!life.expired())
            ended();
    });
    command->SetOnFailure([life, ended](TCommandHandle, const QString&) {
        if (!life.expired())
            ended();
    });
    return rps.AddCommand(std::move(command));
}

}  // namespace ovd
