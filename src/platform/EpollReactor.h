#pragma once
// Descriptor readiness for thousands of sockets on one thread. Qt's UNIX dispatcher polls every
// socket notifier at each wake-up, so with many open lines the wait itself grows with their number.
// Here each thread's descriptors sit in one epoll set, and only that set's descriptor is a socket
// notifier on the thread's own dispatcher: a wake-up costs what is ready, not what is open.
// Watches are level-triggered; a watch removed while a round of callbacks runs (its own callback
// included) gets no further callback from that round.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QCoreApplication;
class QSocketNotifier;

namespace ovd {

// What a watch waits for, and what a callback is told is ready. kIoError stands for an error or a
// hang-up: reading or writing the descriptor then says which. kIoSoon answers CallSoon.
enum TIoEvent : unsigned { kIoNone = 0, kIoRead = 1, kIoWrite = 2, kIoError = 4, kIoSoon = 8 };

class TEpollReactor {
public:
    using TCallback = std::function<void(unsigned ready)>;

    // The reactor of the calling thread, made on first use; the thread must run a Qt event loop
    // for callbacks to come.
    static TEpollReactor& ForThisThread();
    // Calls back what is ready now on the calling thread's reactor, if it has one watching: a
    // timer about to fire hears first of input that came in while the thread was held up.
    static void TakeReadyOnThisThread();

    TEpollReactor(const TEpollReactor&) = delete;
    TEpollReactor& operator=(const TEpollReactor&) = delete;
    ~TEpollReactor();

    // A handle for the watch, or -1 with errno set when the descriptor cannot be watched.
    int Add(int fd, unsigned interest, TCallback callback);
    // A handle for a callback with no descriptor, run only when asked for by CallSoon: a hop to
    // the end of the round that costs no system call, where a posted event writes and reads the
    // thread's wake-up descriptor and takes a pass of the event loop of its own.
    int AddCall(TCallback callback);
    // False with errno set when the kernel refuses the change.
    bool SetInterest(int handle, unsigned interest);
    // Must come before the descriptor is closed. Closing says the caller closes it next and holds
    // no copy of it: its last close takes it out of the set, so the kernel need not be asked.
    void Remove(int handle, bool closing = false);
    // Calls the watch back with kIoSoon once the current round of callbacks is over, or from the
    // event loop when none is running; once however often asked before then.
    void CallSoon(int handle);
    std::size_t WatchCount() const { return FActive; }

private:
    TEpollReactor();

    // A slot's descriptor: a free slot's, and a call's, which has none.
    static constexpr int kFree = -1;
    static constexpr int kCallOnly = -2;

    struct TSlot {
        int Fd = kFree;
        unsigned Interest = kIoNone;
        std::uint32_t Generation = 0;
        bool Soon = false;
        TCallback Callback;
    };

    std::uint64_t KeyOf(int handle) const;
    bool Control(int op, int handle, unsigned interest);
    void Dispatch();
    void RunSoon();
    void RunSoonPass();
    void SoonReady();
    void KeepSoonNotifierFitting();
    int TakeSlot(int fd, unsigned interest, TCallback callback);
    void ReleaseWhenIdle(int handle);
    void ReleaseAfterRound();
    void Release(int handle);
    void KeepNotifierFitting();
    // False past the application object, or once its end has freed the notifiers.
    bool DispatcherLives() const;
    void FreeNotifiersWithTheApplication();
    // The application object's post routine on the main thread.
    static void FreeThisThreadsNotifiers();

    int FEpollFd = -1;
    // Always writable: its notifier, enabled while calls asked for by CallSoon wait, has the event
    // loop run them without a wake-up written and read back through the kernel.
    int FSoonFd = -1;
    std::vector<std::uint64_t> FSoon;
    std::vector<std::uint64_t> FSoonRunning;
    // A deque keeps a slot in place while its callback runs, even if a callback adds watches.
    std::deque<TSlot> FSlots;
    std::vector<int> FFree;
    std::vector<int> FReleaseAfterRound;
    std::size_t FActive = 0;
    int FDispatchDepth = 0;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::unique_ptr<QSocketNotifier> FSoonNotifier;
    // Whether each is enabled, kept here: asking Qt on every call costs more than the answer.
    bool FNotifierEnabled = false;
    bool FSoonNotifierEnabled = false;
    bool FNotifiersFreeAsked = false;
    // The application whose end freed the notifiers.
    const QCoreApplication* FNotifiersFreedWith = nullptr;
};

// One descriptor watched on the calling thread's reactor for as long as the watch lives.
class TEpollWatch {
public:
    TEpollWatch() = default;
    TEpollWatch(const TEpollWatch&) = delete;
    TEpollWatch& operator=(const TEpollWatch&) = delete;
    ~TEpollWatch() { Stop(); }

    // False with errno set when the descriptor cannot be watched.
    bool Start(int fd, unsigned interest, TEpollReactor::TCallback callback);
    bool SetInterest(unsigned interest);
    void CallSoon();
    void Stop();
    // Stop, for a descriptor the caller closes next and never duplicated.
    void StopBeforeClose();
    bool IsActive() const { return FHandle >= 0; }
    unsigned Interest() const { return FInterest; }

private:
    TEpollReactor* FReactor = nullptr;
    int FHandle = -1;
    unsigned FInterest = kIoNone;
};

// A callback run on the calling thread's reactor when asked for, once however often asked before
// it runs, and never once the call is gone: at the end of the current round of callbacks, or from
// the event loop when none is running, in the order asked among the thread's calls and watches.
class TSoonCall {
public:
    TSoonCall() = default;
    TSoonCall(const TSoonCall&) = delete;
    TSoonCall& operator=(const TSoonCall&) = delete;
    ~TSoonCall() { Stop(); }

    void Start(std::function<void()> callback);
    // Nothing before Start or after Stop.
    void CallSoon();
    void Stop();

private:
    TEpollReactor* FReactor = nullptr;
    int FHandle = -1;
};

}  // namespace ovd
