// Feeds arbitrary datagrams to an instance object as messages from other processes. A datagram
// raises an event exactly when it is one of the four message names of the instance, and then
// the matching one; anything else (a crash, another event, an exception) is a finding.

#include "app/instance/AppInstance.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>

using namespace ovd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "InstanceMessageFuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir runtime;
    static bool ready = [] {
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        return true;
    }();
    (void)ready;
    static TAppInstanceObserver observer(QString::fromLatin1(kMainInstanceName));
    static int raised = -1;
    observer.OnHeartBeat = [](TAppInstance&) { raised = TAppInstance::akHeartBeat; };
    observer.OnClosedByUser = [](TAppInstance&) { raised = TAppInstance::akClosedByUser; };
    observer.OnStartupCommence = [](TAppInstance&) { raised = TAppInstance::akStartupCommence; };
    observer.OnStartupComplete = [](TAppInstance&) { raised = TAppInstance::akStartupComplete; };

    const QByteArray message(reinterpret_cast<const char*>(data), static_cast<int>(size));
    raised = -1;
    const bool handled = observer.ApplicationMessage(message);
    int expected = -1;
    for (auto kind : {TAppInstance::akHeartBeat, TAppInstance::akClosedByUser, TAppInstance::akStartupCommence,
                      TAppInstance::akStartupComplete}) {
        if (message == observer.MessageName(kind))
            expected = kind;
    }
    if (handled != (expected >= 0) || raised != expected)
        std::abort();
    return 0;
}
