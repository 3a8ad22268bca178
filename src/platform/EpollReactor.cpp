#include "platform/EpollReactor.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/epoll.h>
#include <unistd.h>

namespace ovd {

namespace {

// Events taken per wake-up; more stay ready (level-triggered) for the next pass of the event loop,
// so a flood on many sockets cannot starve timers and windows.
constexpr int kEventsPerRound = 256;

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

}  // namespace

TEpollReactor& TEpollReactor::ForThisThread()
{
    thread_local TEpollReactor reactor;
    return reactor;
}

TEpollReactor::TEpollReactor() : FEpollFd(::epoll_create1(EPOLL_CLOEXEC))
{
}

TEpollReactor::~TEpollReactor()
{
    // Past the application object (the main thread's reactor ends with the process) the
    // notifier's dispatcher is gone: the notifier is left alone then.
    if (FNotifier && !QCoreApplication::instance())
        static_cast<void>(FNotifier.release());
    FNotifier.reset();
    if (FEpollFd >= 0)
        ::close(FEpollFd);
}

int TEpollReactor::Add(int fd, unsigned interest, TCallback callback)
{
    if (FEpollFd < 0) {
        errno = EMFILE;
        return -1;
    }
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
    slot.Callback = std::move(callback);
    if (!Control(EPOLL_CTL_ADD, handle, interest)) {
        const int error = errno;
        slot.Fd = -1;
        Release(handle);
        errno = error;
        return -1;
    }
    ++FActive;
    KeepNotifierFitting();
    return handle;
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

void TEpollReactor::Remove(int handle)
{
    TSlot& slot = FSlots[static_cast<std::size_t>(handle)];
    if (slot.Fd < 0)
        return;
    ::epoll_ctl(FEpollFd, EPOLL_CTL_DEL, slot.Fd, nullptr);
    slot.Fd = -1;
    slot.Interest = kIoNone;
    // Events of this round already taken from the kernel carry the old generation and are skipped.
    ++slot.Generation;
    --FActive;
    // The callback may be the one running: it stays until the round is over.
    if (FDispatchDepth > 0)
        FReleaseAfterRound.push_back(handle);
    else
        Release(handle);
    KeepNotifierFitting();
}

bool TEpollReactor::Control(int op, int handle, unsigned interest)
{
    const TSlot& slot = FSlots[static_cast<std::size_t>(handle)];
    epoll_event event {};
    event.events = EpollEventsFor(interest);
    event.data.u64 = (static_cast<std::uint64_t>(slot.Generation) << 32) | static_cast<std::uint32_t>(handle);
    return ::epoll_ctl(FEpollFd, op, slot.Fd, &event) == 0;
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
    if (!QCoreApplication::instance())
        return;
    const bool wanted = FActive > 0;
    if (wanted && !FNotifier) {
        FNotifier = std::make_unique<QSocketNotifier>(FEpollFd, QSocketNotifier::Read);
        QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { Dispatch(); });
    } else if (FNotifier && FNotifier->isEnabled() != wanted) {
        FNotifier->setEnabled(wanted);
    }
}

void TEpollReactor::Dispatch()
{
    epoll_event events[kEventsPerRound];
    int count = 0;
    do {
        count = ::epoll_wait(FEpollFd, events, kEventsPerRound, 0);
    } while (count < 0 && errno == EINTR);
    if (count <= 0)
        return;

    struct TRound {
        TEpollReactor& Reactor;
        explicit TRound(TEpollReactor& reactor) : Reactor(reactor) { ++Reactor.FDispatchDepth; }
        TRound(const TRound&) = delete;
        TRound& operator=(const TRound&) = delete;
        ~TRound()
        {
            if (--Reactor.FDispatchDepth > 0)
                return;
            for (int handle : Reactor.FReleaseAfterRound)
                Reactor.Release(handle);
            Reactor.FReleaseAfterRound.clear();
            Reactor.KeepNotifierFitting();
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

void TEpollWatch::Stop()
{
    if (FHandle < 0)
        return;
    FReactor->Remove(FHandle);
    FHandle = -1;
    FInterest = kIoNone;
}

}  // namespace ovd
