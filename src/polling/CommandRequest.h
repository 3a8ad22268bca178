#pragma once
// The one request a command (or a step of it) waits for: a read or write of MIB objects inside
// the command's session, at priority 1 on its session settings. Its events reach the owner only
// while this object lives, and Outstanding is cleared before they do.

#include "comms/base/Request.h"
#include "devices/framework/PollingComms.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace ovd {

class TMibObjectList;
class TOvdCommand;

class TCommandRequest {
public:
    struct TEvents {
        std::function<void()> Complete;
        std::function<void(const QString& text)> Error;
        // The request is being processed: the command has started.
        std::function<void()> Processing;
    };

    TCommandRequest() = default;
    TCommandRequest(const TCommandRequest&) = delete;
    TCommandRequest& operator=(const TCommandRequest&) = delete;

    void Read(const TOvdCommand& command, const TMibObjectList& objects, TEvents events)
    {
        Queue(command, true, txmNone, objects, std::move(events));
    }
    void Write(const TOvdCommand& command, const TMibObjectList& objects, TEvents events,
               TTransactionMode mode = txmNone)
    {
        Queue(command, false, mode, objects, std::move(events));
    }
    // Withdraws the request when it is still outstanding.
    void Cancel(const TOvdCommand& command);

    std::uint32_t RequestId = 0;
    bool Outstanding = false;

private:
    void Queue(const TOvdCommand& command, bool isGet, TTransactionMode mode, const TMibObjectList& objects,
               TEvents events);

    TLifeToken FLife;
};

}  // namespace ovd
