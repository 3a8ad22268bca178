#pragma once
// The base every state machine of the program uses: one object per state. A state may cause its
// own replacement, so a replaced state is kept alive until the outermost event has returned.

#include <memory>
#include <utility>
#include <vector>

namespace ovd {

template <class TState>
class TStateMachine {
public:
    TState& Current() const { return *FCurrent; }
    bool HasState() const { return FCurrent != nullptr; }

    // Makes a new state current; the caller runs the event's remaining work after the switch.
    template <class TNext, class... Args>
    TNext& ChangeTo(Args&&... args)
    {
        auto next = std::make_unique<TNext>(std::forward<Args>(args)...);
        TNext& result = *next;
        if (FCurrent)
            FRetired.push_back(std::move(FCurrent));
        FCurrent = std::move(next);
        if (FDepth == 0)
            FRetired.clear();
        return result;
    }

    // Runs one event on the current state; retired states are freed when the outermost returns.
    template <class F>
    decltype(auto) Dispatch(F&& event)
    {
        struct TDepthGuard {
            TStateMachine& Machine;
            explicit TDepthGuard(TStateMachine& m) : Machine(m) { ++Machine.FDepth; }
            ~TDepthGuard()
            {
                if (--Machine.FDepth == 0)
                    Machine.FRetired.clear();
            }
        } guard(*this);
        return event(*FCurrent);
    }

private:
    std::unique_ptr<TState> FCurrent;
    std::vector<std::unique_ptr<TState>> FRetired;
    int FDepth = 0;
};

}  // namespace ovd
