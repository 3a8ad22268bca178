#include "platform/WindowHandle.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace ovd {
namespace {

class HandleWindow : public TMessageWindow {
public:
    std::vector<TMessage> Received;
    bool OnMainThread = true;
    TWindowHandle Handle{this};

protected:
    void HandleMessage(TMessage& message) override
    {
        Received.push_back(message);
        OnMainThread = OnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    }
};

TEST(WindowHandle, MessagesPostedFromAnotherThreadReachTheLiveReceiverOnTheMainThreadAndAGoneOneNever)
{
    HandleWindow open;
    auto closing = std::make_unique<HandleWindow>();
    const HWND openHandle = open.Handle.Get();
    const HWND closedHandle = closing->Handle.Get();
    EXPECT_NE(openHandle, closedHandle);
    std::thread worker([&] {
        PostMessage(openHandle, 1108, 7, 2);
        PostMessage(closedHandle, 1108, 8, 1);
        PostMessage(kNoWindow, 1108, 9, 1);
    });
    worker.join();
    // The view closes while its message is on the way: freed before the main thread delivers.
    closing.reset();
    QCoreApplication::processEvents();
    ASSERT_EQ(open.Received.size(), 1u);
    EXPECT_EQ(open.Received[0].Msg, 1108u);
    EXPECT_EQ(open.Received[0].WParam_, 7u);
    EXPECT_EQ(open.Received[0].LParam_, 2);
    EXPECT_TRUE(open.OnMainThread);

    // A handle is never given again: a new receiver does not get the old one's messages.
    PostMessage(closedHandle, 1108, 10, 1);
    HandleWindow later;
    EXPECT_NE(later.Handle.Get(), closedHandle);
    QCoreApplication::processEvents();
    EXPECT_TRUE(later.Received.empty());
    EXPECT_EQ(open.Received.size(), 1u);
}

}  // namespace
}  // namespace ovd
