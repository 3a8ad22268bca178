#include "comms/PortWorld.h"

#include <QCoreApplication>
#include <QEvent>

namespace ovd::test {
namespace {

// Each event it receives posts the next one, until the chain is as long as asked.
class TChain : public QObject {
public:
    explicit TChain(int length) : FLeft(length) {}
    int Received = 0;

    void Start() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++Received;
        if (--FLeft > 0)
            Start();
        return true;
    }

private:
    int FLeft;
};

using PortWorldPump = PortWorld;

TEST_F(PortWorldPump, DeliversAChainOfPostedEventsToItsEnd)
{
    TChain chain(50);
    chain.Start();
    Pump();
    EXPECT_EQ(chain.Received, 50);
}

}  // namespace
}  // namespace ovd::test
