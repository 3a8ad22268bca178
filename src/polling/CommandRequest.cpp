/*
 * Turns a command's read or write into a session request, and forwards its events to the owner
 * after checking that this object still exists and clearing Outstanding for a final outcome.
 */
#include "polling/CommandRequest.h"

#include "devices/framework/CommsSettings.h"
#include "devices/framework/OvdCommand.h"

#include <memory>

namespace ovd {
namespace {

constexpr std::uint8_t kPrioritySessionWork = 1;

}  // namespace

void TCommandRequest::Queue(const TOvdCommand& command, bool isGet, TTransactionMode mode,
                            const TMibObjectList& objects, TEvents events)
{
    auto request = std::make_unique<TSessionDataRequest>(kPrioritySessionWork, *command.SessionSettings, isGet, mode,
                                                         objects, command.SessionHandle);
    const std::weak_ptr<int> life = FLife.Watch();
    request->OnComplete = [life, this, complete = std::move(events.Complete)] {
        if (life.expired())
            return;
        // Cleared before the handler runs, since the handler may queue the next request through
        // this object or free it.
        Outstanding = false;
        if (complete)
            complete();
    };
    request->OnError = [life, this, error = std::move(events.Error)](const QString& text) {
        if (life.expired())
            return;
        Outstanding = false;
        if (error)
            error(text);
    };
    if (events.Processing) {
        request->OnProgress = [life, processing = std::move(events.Processing)](int, int, TRequestState state) {
            if (!life.expired() && state == rqsProcessing)
                processing();
        };
    }
    // The id is taken while the request is still owned here, and Outstanding is set before
    // queueing so that an outcome raised inside QueueRequest is not overwritten.
    RequestId = request->RequestId();
    Outstanding = true;
    command.RequestComms().QueueRequest(*command.SessionSettings, std::move(request));
}

void TCommandRequest::Cancel(const TOvdCommand& command)
{
    // Without session settings there is nothing to address the cancel to.
    if (Outstanding && command.SessionSettings)
        command.RequestComms().CancelRequest(*command.SessionSettings, RequestId);
    Outstanding = false;
}

}  // namespace ovd
