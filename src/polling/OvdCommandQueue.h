#pragma once
// The commands that wait for a session of one device, in arrival order. The queue gives each its
// handle, lets the polling states take the next command of a session kind, and drops the waiting
// commands when a session ends in error or comms are disabled. Owned by the polling machine.

#include "devices/framework/OvdCommand.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace ovd {

class TOvdCommandQueue {
public:
    // The reason of a flush that calls no failure handler: the creators learn of it from the
    // device's state.
    static inline const QString kCommsDisabled = QStringLiteral("CommsDisabled");

    TOvdCommandQueue() = default;
    ~TOvdCommandQueue();
    TOvdCommandQueue(const TOvdCommandQueue&) = delete;
    TOvdCommandQueue& operator=(const TOvdCommandQueue&) = delete;

    // Takes the command, gives it the next handle and returns that.
    TCommandHandle Add(std::unique_ptr<TOvdCommand> command);
    // Frees the first command of that handle; false when there is none.
    bool Remove(TCommandHandle handle);
    int GetCount() const { return static_cast<int>(Commands.size()); }
    // Null when there is none; the caller owns the command.
    std::unique_ptr<TOvdCommand> PopFirst();
    std::unique_ptr<TOvdCommand> PopFirstOfKind(std::uint8_t kind);
    std::unique_ptr<TOvdCommand> PopFirstNotOfKind(std::uint8_t kind);
    bool HasKind(std::uint8_t kind) const;
    // Frees every command, in list order, with no events.
    void Clear();
    // From the last command to the first: a KeepQueued command stays; any other gets OnFailure
    // with the reason (none when the reason is kCommsDisabled) and is freed. A failure handler
    // may add or cancel commands meanwhile. The spared commands stay as well.
    void Flush(const QString& reason, const std::vector<TCommandHandle>& spared = {});

    // The last handle given; the next is (LastHandle mod 4294967295) + 1, never 0.
    std::uint32_t LastHandle = 0;

private:
    template <class Pred>
    std::unique_ptr<TOvdCommand> PopFirstWhere(Pred pred);

    std::vector<std::unique_ptr<TOvdCommand>> Commands;
};

}  // namespace ovd
