/*
 * Holds the waiting commands as owning pointers in a vector, in order of arrival. Removal by
 * handle, by kind or from the front goes through PopFirstWhere, which takes the command out of the
 * vector before it is handed over or freed. Clear and Flush keep to the same rule, so a destructor
 * or failure handler that calls back into the queue meets a vector that no loop is walking.
 */
#include "polling/OvdCommandQueue.h"

#include <algorithm>

namespace ovd {

TOvdCommandQueue::~TOvdCommandQueue()
{
    Clear();
}

TCommandHandle TOvdCommandQueue::Add(std::unique_ptr<TOvdCommand> command)
{
    // Wraps without giving out 0: after 4294967294 comes 4294967295, whose remainder is 0, so the
    // handle after that is 1.
    LastHandle = LastHandle % 4294967295u + 1;
    command->Handle = LastHandle;
    Commands.push_back(std::move(command));
    return LastHandle;
}

template <class Pred>
std::unique_ptr<TOvdCommand> TOvdCommandQueue::PopFirstWhere(Pred pred)
{
    const auto it = std::find_if(Commands.begin(), Commands.end(), [&](const auto& c) { return pred(*c); });
    if (it == Commands.end())
        return nullptr;
    std::unique_ptr<TOvdCommand> command = std::move(*it);
    Commands.erase(it);
    return command;
}

bool TOvdCommandQueue::Remove(TCommandHandle handle)
{
    // Out of the list before it is freed: its destructor may call back into the queue.
    std::unique_ptr<TOvdCommand> command = PopFirstWhere([handle](const TOvdCommand& c) { return c.Handle == handle; });
    return command != nullptr;
}

std::unique_ptr<TOvdCommand> TOvdCommandQueue::PopFirst()
{
    return PopFirstWhere([](const TOvdCommand&) { return true; });
}

std::unique_ptr<TOvdCommand> TOvdCommandQueue::PopFirstOfKind(std::uint8_t kind)
{
    return PopFirstWhere([kind](const TOvdCommand& c) { return c.SessionKind == kind; });
}

std::unique_ptr<TOvdCommand> TOvdCommandQueue::PopFirstNotOfKind(std::uint8_t kind)
{
    return PopFirstWhere([kind](const TOvdCommand& c) { return c.SessionKind != kind; });
}

bool TOvdCommandQueue::HasKind(std::uint8_t kind) const
{
    return std::any_of(Commands.begin(), Commands.end(), [kind](const auto& c) { return c->SessionKind == kind; });
}

void TOvdCommandQueue::Clear()
{
    std::vector<std::unique_ptr<TOvdCommand>> commands;
    // Moves the list aside first, so a command destructor that calls back finds none of these
    // commands still queued.
    commands.swap(Commands);
    for (auto& command : commands)
        command.reset();
}

void TOvdCommandQueue::Flush(const QString& reason, const std::vector<TCommandHandle>& spared)
{
    // The walk follows the handles of the commands waiting now: a failure handler may cancel
    // commands not yet reached, or add new ones, which stay queued.
    std::vector<TCommandHandle> handles;
    for (auto it = Commands.rbegin(); it != Commands.rend(); ++it)
        if (!(*it)->KeepQueued && std::find(spared.begin(), spared.end(), (*it)->Handle) == spared.end())
            handles.push_back((*it)->Handle);
    const bool notify = reason != kCommsDisabled;
    for (TCommandHandle handle : handles) {
        // Looked up afresh by handle, since an earlier handler may have cancelled the command or
        // set KeepQueued; the result is then null and the handle is skipped.
        std::unique_ptr<TOvdCommand> command =
            PopFirstWhere([handle](const TOvdCommand& c) { return c.Handle == handle && !c.KeepQueued; });
        if (command && notify && command->OnFailure)
            command->OnFailure(handle, reason);
    }
}

}  // namespace ovd
