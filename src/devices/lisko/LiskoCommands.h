#pragma once
// The commands with which every Lisko element writes to the device. Each write is one request of
// the command's session; a request error puts its text in the device's status and fails the
// command with an empty text, except where the device answers a harmless stop with an error.

#include "polling/OvdCommands.h"
#include "mib/MibObjectList.h"

#include <functional>
#include <memory>
#include <vector>

namespace ovd {

class TMibObject;
class TRps;

// Writes one object, then reads the read-back objects when there are any.
class TCLiskoSetCommand : public TCRequestCommand {
public:
    // Keeps a copy of obj with the value to write; the read-back objects are the device's and
    // must outlive the command.
    explicit TCLiskoSetCommand(const TMibObject& obj, const TMibObjectList* readBack = nullptr);
    ~TCLiskoSetCommand() override;
    void Execute() override;

    std::unique_ptr<TMibObject> ValueObject;
    TMibObjectList ReadBack;

protected:
    // The write failed with that text.
    virtual void WriteFailed(const QString& text);
    void WriteDone();

private:
    TMibObjectList FObjects;
};

// The same, taking an error answer to the write as done: it goes on to the read-back.
class TCLiskoNoErrorSetCommand : public TCLiskoSetCommand {
public:
    using TCLiskoSetCommand::TCLiskoSetCommand;

protected:
    void WriteFailed(const QString& text) override;
};

// Writes copies of all the objects in one request; OnStarted fires as it begins.
class TCLiskoSetObjects : public TCRequestCommand {
public:
    explicit TCLiskoSetObjects(const TMibObjectList& objects);
    ~TCLiskoSetObjects() override;
    void Execute() override;

    std::vector<std::unique_ptr<TMibObject>> Copies;

private:
    TMibObjectList FObjects;
};

// Writes obj's value (an item's default, for the commands that reset the device) at once, with no
// read-back; ended runs when it succeeds or fails, unless life has expired.
TCommandHandle QueueLiskoDefaultWrite(TRps& rps, const TMibObject& obj, std::weak_ptr<int> life,
                                      const std::function<void()>& ended);

}  // namespace ovd
