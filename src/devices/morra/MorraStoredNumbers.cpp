/*
 * Keeps one pair of stored numbers in memory and fills it by a queued read. Load answers from the
 * shared state or starts a single read, whose callbacks write into that state; Forget raises the
 * generation so that late answers are dropped.
 */
#include "devices/morra/MorraStoredNumbers.h"

namespace ovd {

TMorraStoredNumbers::TMorraStoredNumbers(TReader reader) : FReader(std::move(reader)) {}

bool TMorraStoredNumbers::Load(int& number, int& logNumber)
{
    if (!FState->Known && !FState->Reading)
        Read();
    // Looked at again, as the reader may have answered while Read was still queuing.
    if (!FState->Known)
        return false;
    number = FState->Number;
    logNumber = FState->LogNumber;
    return true;
}

void TMorraStoredNumbers::Forget()
{
    FState->Known = FState->Reading = false;
    ++FState->Generation;
}

void TMorraStoredNumbers::Read()
{
    const std::weak_ptr<TState> weak = FState;
    const int generation = FState->Generation;
    auto current = [weak, generation]() -> std::shared_ptr<TState> {
        std::shared_ptr<TState> state = weak.lock();
        return state && state->Generation == generation ? state : nullptr;
    };
    FState->Reading = true;
    FState->Queuing = true;
    const int queued = FReader(
        [current](int number, int logNumber) {
            if (const std::shared_ptr<TState> state = current()) {
                state->Known = true;
                state->Reading = false;
                state->Number = number;
                state->LogNumber = logNumber;
                if (!state->Queuing && state->OnRead) {
                    // The copy keeps the handler alive should it replace OnRead while it runs.
                    const std::function<void()> onRead = state->OnRead;
                    onRead();
                }
            }
        },
        // A failed read is no number: the next poll asks again.
        [current] {
            if (const std::shared_ptr<TState> state = current())
                state->Reading = false;
        });
    FState->Queuing = false;
    // Neither callback runs after a negative answer, so Reading is lowered here for the next Load
    // to ask again.
    if (queued < 0 && FState->Generation == generation)
        FState->Reading = false;
}

}  // namespace ovd
