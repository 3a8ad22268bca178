#pragma once
// Commands of the Mini-family devices.

#include "polling/OvdCommands.h"
#include "mib/MibObjectList.h"

#include <cstdint>
#include <memory>

namespace ovd {

class TMibObject;

// Starts or stops a control process and waits for the device to confirm it: writes the control
// object, reads the state object until its value differs from the one it had when the command was
// made, then reads the follow-up objects so that the pages show the new situation at once. A
// device that does not confirm within a bounded number of reads fails the command.
class TCMiniSetProcessState : public TCRequestCommand {
public:
    // Reads of the state object, unchanged or failed, after which the command fails.
    static constexpr int kMaxStateReads = 81;

    // Keeps a copy of the control object with the value to write; the state object and the
    // follow-up objects are the device's and must outlive the command.
    TCMiniSetProcessState(const TMibObject& controlObject, const TMibObjectList* followUpObjects,
                          TMibObject& stateObject);
    ~TCMiniSetProcessState() override;
    void Execute() override;

    // 0 created, 1 writing the control object, 2 reading the state object, 3 reading the
    // follow-up objects.
    std::uint8_t Step = 0;
    std::unique_ptr<TMibObject> ControlObject;
    TMibObject* const StateObject;
    // Null when there are none.
    std::unique_ptr<TMibObjectList> FollowUpObjects;
    // The list of the request in progress.
    TMibObjectList Objects;
    int ReadCount = 0;
    // The state object's value at creation, by its system type.
    std::int32_t StartIntegerValue = 0;
    bool StartBooleanValue = false;

private:
    void ResponseOK();
    void RequestError();
    void ReadState();
    bool StateChanged() const;
    void Send(bool isGet);
};

}  // namespace ovd
