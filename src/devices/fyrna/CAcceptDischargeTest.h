#pragma once
// Accepts a discharge table test: writes the measured points into the device's configured
// discharge table under the configuration-database lock, has the device commit its database and
// read its configuration CRC back, reads the table back, and finally marks the test valid.

#include "polling/OvdCommands.h"

#include <memory>
#include <vector>

namespace ovd {

class TCAcceptDischargeTest : public TCLoginWriteCommand {
public:
    // The objects to read are the device's; the valid flag and the new values become the command's.
    TCAcceptDischargeTest(const TMibObjectList& objectsToRead, std::unique_ptr<TMibObject> validFlag,
                          std::vector<std::unique_ptr<TMibObject>> objectsToWrite);
    ~TCAcceptDischargeTest() override;
    void Execute() override;
    void Cancel() override;

    TMibObjectList ObjectsToRead;
    std::unique_ptr<TMibObject> ValidFlag;
    std::vector<std::unique_ptr<TMibObject>> ObjectsToWrite;
    bool UpdateRunning = false;

private:
    void Update();
    void ReadBack();
    void WriteValidFlag();
};

}  // namespace ovd
