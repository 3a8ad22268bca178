#pragma once
// The base every state machine of the program uses: one object per state. A state may cause its
// own replacement, so a replaced state is kept alive until the outermost event has returned.
// Links change state twice a frame: a state's memory goes back to a small pool of its thread and
// the next state of about its size takes it, instead of the heap.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace ovd {

// Freed state memory of the calling thread, kept by size, a few blocks a size; a large state's
// memory comes from the heap and goes back to it.
class TStatePool {
public:
    static void* Take(std::size_t size);
    static void Give(void* memory, std::size_t size) noexcept;
};

template <class TState>
class TStateMachine {
public:
    TState& Current() const { return *FCurrent; }
    bool HasState() const { return FCurrent != nullptr; }

    // Makes a new state current; the caller runs the event's remaining work after the switch.
    template <class TNext, class... Args>
    TNext& ChangeTo(Args&&... args)
    {
        static_assert(alignof(TNext) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        void* memory = TStatePool::Take(sizeof(TNext));
        TNext* next = nullptr;
        try {
            next = new (memory) TNext(std::forward<Args>(args)...);
        } catch (...) {
            TStatePool::Give(memory, sizeof(TNext));
            throw;
        }
        TOwned owned(next, TRelease{&Release<TNext>});
        if (FCurrent)
            FRetired.push_back(std::move(FCurrent));
        FCurrent = std::move(owned);
        if (FDepth == 0)
            FRetired.clear();
        return *next;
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
    // Destroys the state as the type it was made as, and pools its memory by that type's size.
    struct TRelease {
        void (*Free)(TState*) = nullptr;
        void operator()(TState* state) const { Free(state); }
    };
    using TOwned = std::unique_ptr<TState, TRelease>;

    template <class T>
    static void Release(TState* state)
    {
        T* object = static_cast<T*>(state);
        object->~T();
        TStatePool::Give(object, sizeof(T));
    }

    TOwned FCurrent;
    std::vector<TOwned> FRetired;
    int FDepth = 0;
};

}  // namespace ovd
