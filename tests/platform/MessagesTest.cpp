/*
 * Checks delivery to a window that records what its handler gets. Posted messages wait for the
 * event loop and keep their order, while a sent one runs the handler inside the call and returns
 * its result. A handler that throws has its exception passed to the installed fault handler, not
 * to the sender.
 */
#include "platform/Guarded.h"
#include "platform/Messages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <stdexcept>

namespace ovd {
namespace {

class RecordingWindow : public TMessageWindow {
public:
    std::vector<TMessage> Received;
    bool Throw = false;

protected:
    void HandleMessage(TMessage& message) override
    {
        // Recorded before the throw, so a message whose handling fails still counts in Received.
        Received.push_back(message);
        message.Result = 42;
        if (Throw)
            throw std::runtime_error("handler failed");
    }
};

TEST(Messages, PostedArriveLaterInOrderAndSentAtOnce)
{
    RecordingWindow window;
    PostMessage(&window, WM_RUN_REQUEST_QUEUE, 1, -2);
    PostMessage(&window, WM_LINK_LOST, 3, 4);
    EXPECT_TRUE(window.Received.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(window.Received.size(), 2u);
    EXPECT_EQ(window.Received[0].Msg, 1455u);
    EXPECT_EQ(window.Received[0].LParam_, -2);
    EXPECT_EQ(window.Received[1].Msg, 1460u);

    // The event loop does not run here, so 42 can only come from the handler called within
    // SendMessage.
    EXPECT_EQ(SendMessage(&window, WM_RPS_CHANGED, 9, 0), 42);
    EXPECT_EQ(window.Received.back().WParam_, 9u);
}

TEST(Messages, AnExceptionInAHandlerGoesToTheEdgeHandler)
{
    std::string reported;
    auto previous = SetEdgeFaultHandler([&](const char* where, std::exception_ptr fault) {
        try {
            std::rethrow_exception(fault);
        } catch (const std::exception& e) {
            reported = std::string(where) + ": " + e.what();
        }
    });
    RecordingWindow window;
    window.Throw = true;
    SendMessage(&window, WM_RPS_CHANGED);
    PostMessage(&window, WM_RPS_CHANGED);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Received.size(), 2u);
    // Each fault overwrites the text, so this shows the last one reported, not how many there
    // were.
    EXPECT_EQ(reported, "message handler: handler failed");
    // The lambda holds a reference to the local string, so it must not stay installed once the
    // test returns.
    SetEdgeFaultHandler(previous);
}

}  // namespace
}  // namespace ovd
