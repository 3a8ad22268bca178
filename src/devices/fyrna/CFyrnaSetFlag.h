#pragma once
// Writes one Fyrna object, such as a flag that resets a test's fail state, inside the polling
// session and inside a device-database transaction.

#include "polling/OvdCommands.h"

#include <memory>

namespace ovd {

class TCFyrnaSetFlag : public TCRequestCommand {
public:
    // Keeps a copy of the object with the value to write; the caller sets the session kind and the
    // events.
    explicit TCFyrnaSetFlag(const TMibObject& obj);
    ~TCFyrnaSetFlag() override;
    void Execute() override;

    std::unique_ptr<TMibObject> ValueObject;
    TMibObjectList Objects;
};

}  // namespace ovd
