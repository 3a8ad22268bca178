#include "platform/EpollReactor.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ovd {

namespace {

// The calling thread's reactor once made, while it lives.
thread_local TEpollReactor* tThisThreadsReactor = nullptr;

// Events taken per wake-up; more stay ready (level-triggered) for the next pass of the event loop,
// so a flood on many sockets cannot starve timers and windows.
constexpr int kEventsPerRound = 256;
// Passes of calls asked for at the end of a round, each pass the calls the one before asked for.
constexpr int kSoonPassesPerRound = 3;

std::uint32_t EpollEventsFor(unsigned interest)
{
    std::uint32_t events = 0;
    if (interest & kIoRead)
        events |= EPOLLIN;
    if (interest & kIoWrite)
        events |= EPOLLOUT;
    return events;
}

unsigned ReadyFor(std::uint32_t events)
{
    unsigned ready = kIoNone;
    if (events & (EPOLLIN | EPOLLPRI | EPOLLRDHUP))
        ready |= kIoRead;
    if (events & EPOLLOUT)
        ready |= kIoWrite;
    if (events & (EPOLLERR | EPOLLHUP))
        ready |= kIoError;
    return ready;
}

// Makes the notifier when first wanted, and enables it only while wanted; enabled mirrors it.
template <typename THandler>
void FitNotifier(std::unique_ptr<QSocketNotifier>& notifier, bool& enabled, int fd, QSocketNotifier::Type type,
                 bool wanted, THandler handler)
{
    if (enabled == wanted)
        return;
    if (!notifier) {
        notifier = std::make_unique<QSocketNotifier>(fd, type);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, handler);
    } else {
        notifier->setEnabled(wanted);
    }
    enabled = wanted;
}

}  // namespace

TEpollReactor& TEpollReactor::ForThisThread()
{
    thread_local TEpollReactor reactor;
    return reactor;
}

void TEpollReactor::TakeReadyOnThisThread()
{
    if (TEpollReactor* reactor = tThisThreadsReactor; reactor && reactor->FActive > 0)
        reactor->Dispatch();
}

TEpollReactor::TEpollReactor()
    : FEpollFd(::epoll_create1(EPOLL_CLOEXEC)), FSoonFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    tThisThreadsReactor = this;
}

TEpollReactor::~TEpollReactor()
{
    tThisThreadsReactor = nullptr;
    // Past the application object the notifiers' dispatcher is gone: a notifier the main
    // thread's reactor made after the application's end freed them is left alone then.
    if (!QCoreApplication::instance()) {
        static_cast<void>(FNotifier.release());
        static_cast<void>(FSoonNotifier.release());
    }
    FNotifier.reset();
    FSoonNotifier.reset();
    if (FEpollFd >= 0)
        ::close(FEpollFd);
    if (FSoonFd >= 0)
        ::close(FSoonFd);
}

int TEpollReactor::TakeSlot(int fd, unsigned interest, TCallback callback)
{
    int handle = 0;
    if (!FFree.empty()) {
        handle = FFree.back();
        FFree.pop_back();
    } else {
        handle = static_cast<int>(FSlots.size());
        FSlots.emplace_back();
    }
    TSlot& slot = FSlots[static_cast<std::size_t>(handle)];
    slot.Fd = fd;
    slot.Interest = interest;
    slot.Soon = false;
    slot.Callback = std::move(callback);
    return handle;
}

int TEpollReactor::Add(int fd, unsigned interest, TCallback callback)
{
    if (FEpollFd < 0) {
        errno = EMFILE;
        return -1;
    }
    const int handle = TakeSlot(fd, interest, std::move(callback));
    if (!Control(EPOLL_CTL_ADD, handle, interest)) {
        const int error = errno;
        FSlots[static_cast<std::size_t>(handle)].Fd = kFree;
        Release(handle);
        errno = error;
        return -1;
    }
    ++FActive;
    KeepNotifierFitting();
    return handle;
}

int TEpollReactor::AddCall(TCallback callback)
{
    return TakeSlot(kCallOnly, kIoNone, std::move(callback));
}

bool TEpollReactor::SetInterest(int handle, unsigned interest)
{
    TSlot& slot = FSlots[static_cast<std::size_t>(handle)];
    if (slot.Fd < 0 || slot.Interest == interest)
        return true;
    if (!Control(EPOLL_CTL_MOD, handle, interest))
        return false;
    slot.Interest = interest;
    return true;
}

void TEpollReactor::Remove(int handle, bool closing)
{
    TSlot& slot = FSlots[static_cast<std::size_t>(handle)];
    if (slot.Fd == kFree)
        return;
    const bool watched = slot.Fd != kCallOnly;
    // A copy held by a child between fork and exec keeps a closed descriptor in the set until the
    // exec; its events carry this watch's old generation and are skipped like any stale ones.
    if (watched && !closing)
        ::epoll_ctl(FEpollFd, EPOLL_CTL_DEL, slot.Fd, nullptr);
    slot.Fd = kFree;
    slot.Interest = kIoNone;
    // Events of this round already taken from the kernel, and calls asked for, carry the old
    // generation and are skipped.
    ++slot.Generation;
    ReleaseWhenIdle(handle);
    if (!watched)
        return;
    --FActive;
    KeepNotifierFitting();
}

void TEpollReactor::ReleaseWhenIdle(int handle)
{
    // The callback may be the one running: it stays until the round, or the calls, are over.
    if (FDispatchDepth > 0 || !FSoonRunning.empty())
        FReleaseAfterRound.push_back(handle);
    else
        Release(handle);
}

void TEpollReactor::CallSoon(int handle)
{
    TSlot& slot = FSlots[static_cast<std::size_t>(handle)];
    if (slot.Fd == kFree || slot.Soon)
        return;
    slot.Soon = true;
    FSoon.push_back(KeyOf(handle));
    // Within a round the calls run at its end; a nested event loop in a callback runs them too.
    KeepSoonNotifierFitting();
}

std::uint64_t TEpollReactor::KeyOf(int handle) const
{
    return (static_cast<std::uint64_t>(FSlots[static_cast<std::size_t>(handle)].Generation) << 32)
           | static_cast<std::uint32_t>(handle);
}

bool TEpollReactor::Control(int op, int handle, unsigned interest)
{
    epoll_event event {};
    event.events = EpollEventsFor(interest);
    event.data.u64 = KeyOf(handle);
    return ::epoll_ctl(FEpollFd, op, FSlots[static_cast<std::size_t>(handle)].Fd, &event) == 0;
}

bool TEpollReactor::DispatcherLives() const
{
    QCoreApplication* application = QCoreApplication::instance();
    return application && application != FNotifiersFreedWith;
}

void TEpollReactor::FreeNotifiersWithTheApplication()
{
    // The main thread's reactor outlives the application object (it ends with the process),
    // whose destructor takes the notifiers' dispatcher along: they go first, from its post
    // routines, while the dispatcher still lives. Another thread's go with the thread.
    QCoreApplication* application = QCoreApplication::instance();
    if (FNotifiersFreeAsked || !(FNotifier || FSoonNotifier) || application->thread() != QThread::currentThread())
        return;
    FNotifiersFreeAsked = true;
    qAddPostRoutine(&TEpollReactor::FreeThisThreadsNotifiers);
}

void TEpollReactor::FreeThisThreadsNotifiers()
{
    TEpollReactor* reactor = tThisThreadsReactor;
    if (!reactor)
        return;
    reactor->FNotifier.reset();
    reactor->FSoonNotifier.reset();
    reactor->FNotifierEnabled = reactor->FSoonNotifierEnabled = false;
    reactor->FNotifiersFreeAsked = false;
    // What is watched from here to the end of the application makes no notifier again.
    reactor->FNotifiersFreedWith = QCoreApplication::instance();
}

void TEpollReactor::KeepSoonNotifierFitting()
{
    // Enabled while calls wait, except while they run (the calls they ask for wait for them to
    // end), so that a nested event loop neither spins on it nor blocks with calls waiting.
    if (!DispatcherLives() || FSoonFd < 0)
        return;
    const bool wanted = !FSoon.empty() && FSoonRunning.empty();
    FitNotifier(FSoonNotifier, FSoonNotifierEnabled, FSoonFd, QSocketNotifier::Write, wanted, [this] { SoonReady(); });
    FreeNotifiersWithTheApplication();
}

void TEpollReactor::SoonReady()
{
    // The calls come at the end of a round, after what is ready in this pass of the event loop,
    // as they always did: replies to what they send are then taken together in the next pass.
    // This round stands in for the set's own notifier in this pass, whose activation is withdrawn.
    if (FNotifierEnabled) {
        FNotifier->setEnabled(false);
        FNotifier->setEnabled(true);
    }
    Dispatch();
}

void TEpollReactor::ReleaseAfterRound()
{
    if (FDispatchDepth > 0 || !FSoonRunning.empty())
        return;
    for (int handle : FReleaseAfterRound)
        Release(handle);
    FReleaseAfterRound.clear();
    KeepNotifierFitting();
}

void TEpollReactor::Release(int handle)
{
    FSlots[static_cast<std::size_t>(handle)].Callback = nullptr;
    FFree.push_back(handle);
}

void TEpollReactor::KeepNotifierFitting()
{
    // The notifier is enabled only while something is watched, so an idle thread's dispatcher has
    // nothing of the reactor's to poll. Past the application object (a thread's last watches
    // going at its end) the dispatcher is gone and the notifier is left as it is.
    if (!DispatcherLives())
        return;
    FitNotifier(FNotifier, FNotifierEnabled, FEpollFd, QSocketNotifier::Read, FActive > 0, [this] { Dispatch(); });
    FreeNotifiersWithTheApplication();
}

void TEpollReactor::Dispatch()
{
    epoll_event events[kEventsPerRound];
    int count = 0;
    do {
        count = ::epoll_wait(FEpollFd, events, kEventsPerRound, 0);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        RunSoon();
        return;
    }

    struct TRound {
        TEpollReactor& Reactor;
        explicit TRound(TEpollReactor& reactor) : Reactor(reactor) { ++Reactor.FDispatchDepth; }
        TRound(const TRound&) = delete;
        TRound& operator=(const TRound&) = delete;
        ~TRound()
        {
            --Reactor.FDispatchDepth;
            Reactor.ReleaseAfterRound();
        }
    } round(*this);

    for (int i = 0; i < count; ++i) {
        const std::uint64_t key = events[i].data.u64;
        const auto handle = static_cast<std::size_t>(key & 0xffffffffu);
        if (handle >= FSlots.size())
            continue;
        TSlot& slot = FSlots[handle];
        if (slot.Fd < 0 || slot.Generation != static_cast<std::uint32_t>(key >> 32))
            continue;
        // An earlier callback of this round may have narrowed what this watch waits for.
        const unsigned ready = ReadyFor(events[i].events) & (slot.Interest | kIoError);
        if (ready != kIoNone)
            slot.Callback(ready);
    }
    RunSoon();
}

void TEpollReactor::RunSoon()
{
    // Calls asked for by these calls run after them, in the same pass of the event loop, a few
    // times over: a hop that starts a request has its frame sent without a pass of its own. Past
    // that they wait for the next round, so that calls that keep asking cannot hold the loop.
    for (int pass = 0; pass < kSoonPassesPerRound; ++pass) {
        // A round nested in one of these calls leaves the calls to this one.
        if (FSoon.empty() || !FSoonRunning.empty())
            return;
        RunSoonPass();
    }
}

void TEpollReactor::RunSoonPass()
{
    FSoonRunning.swap(FSoon);
    struct TClearAfter {
        TEpollReactor& Reactor;
        ~TClearAfter()
        {
            Reactor.FSoonRunning.clear();
            Reactor.ReleaseAfterRound();
            Reactor.KeepSoonNotifierFitting();
        }
    } clearAfter {*this};
    KeepSoonNotifierFitting();
    for (const std::uint64_t key : FSoonRunning) {
        TSlot& slot = FSlots[static_cast<std::size_t>(key & 0xffffffffu)];
        if (slot.Fd == kFree || slot.Generation != static_cast<std::uint32_t>(key >> 32))
            continue;
        slot.Soon = false;
        slot.Callback(kIoSoon);
    }
}

void TSoonCall::Start(std::function<void()> callback)
{
    Stop();
    FReactor = &TEpollReactor::ForThisThread();
    FHandle = FReactor->AddCall([callback = std::move(callback)](unsigned) { callback(); });
}

void TSoonCall::CallSoon()
{
    if (FHandle >= 0)
        FReactor->CallSoon(FHandle);
}

void TSoonCall::Stop()
{
    if (FHandle < 0)
        return;
    FReactor->Remove(FHandle);
    FHandle = -1;
}

bool TEpollWatch::Start(int fd, unsigned interest, TEpollReactor::TCallback callback)
{
    Stop();
    TEpollReactor& reactor = TEpollReactor::ForThisThread();
    const int handle = reactor.Add(fd, interest, std::move(callback));
    if (handle < 0)
        return false;
    FReactor = &reactor;
    FHandle = handle;
    FInterest = interest;
    return true;
}

bool TEpollWatch::SetInterest(unsigned interest)
{
    if (FHandle < 0 || interest == FInterest)
        return true;
    if (!FReactor->SetInterest(FHandle, interest))
        return false;
    FInterest = interest;
    return true;
}

void TEpollWatch::CallSoon()
{
    if (FHandle >= 0)
        FReactor->CallSoon(FHandle);
}

void TEpollWatch::Stop()
{
    if (FHandle < 0)
        return;
    FReactor->Remove(FHandle);
    FHandle = -1;
    FInterest = kIoNone;
}

void TEpollWatch::StopBeforeClose()
{
    if (FHandle < 0)
        return;
    FReactor->Remove(FHandle, true);
    FHandle = -1;
    FInterest = kIoNone;
}

}  // namespace ovd
