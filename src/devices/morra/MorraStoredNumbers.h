#pragma once
// The stored last numbers of one Morra log and string, kept in memory so that an uploader's poll
// never waits on the database: read on the writer behind the rows queued before, and asked again
// once the log tables changed behind the uploader.

#include <functional>
#include <memory>

namespace ovd {

class TMorraStoredNumbers {
public:
    // Queues the read: onNumbers(number, logNumber) or onFailed later; a negative answer when the
    // database is not ready, and neither runs then.
    using TReader = std::function<int(std::function<void(int, int)> onNumbers, std::function<void()> onFailed)>;

    explicit TMorraStoredNumbers(TReader reader);

    // True with the numbers when they are known; otherwise a read is under way (or the database is
    // not ready) and the caller tries again at its next poll.
    bool Load(int& number, int& logNumber);
    // The log tables changed: answers of reads asked before are dropped, the next Load reads again.
    void Forget();
    bool IsReading() const { return FState->Reading; }
    // Runs when numbers a Load asked for came in later (not when its read answered at once).
    void SetOnRead(std::function<void()> onRead) { FState->OnRead = std::move(onRead); }

private:
    struct TState {
        bool Known = false;
        bool Reading = false;
        int Number = -2;
        int LogNumber = 0;
        int Generation = 0;
        // A read is being queued: an answer now is taken by the Load that asked.
        bool Queuing = false;
        std::function<void()> OnRead;
    };
    void Read();

    TReader FReader;
    // Shared with the callbacks, which find it gone once this object is freed.
    std::shared_ptr<TState> FState = std::make_shared<TState>();
};

}  // namespace ovd
