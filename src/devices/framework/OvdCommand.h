#pragma once
// A queued unit of device work, run inside a session of its device. The command queue owns each
// command from the moment it is handed to the device.

namespace ovd {

class TOvdCommand {
public:
    virtual ~TOvdCommand() = default;
};

}  // namespace ovd
