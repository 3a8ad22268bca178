#pragma once

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <atomic>
#include <unistd.h>

namespace ovd {

// logind on a private bus: hands out inhibitors, each the write end of a pipe whose read end it keeps.
class TFakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    std::atomic<int> Inhibits{0};
    std::atomic<int> ReadEnd{-1};

public slots:
    Q_SCRIPTABLE QDBusUnixFileDescriptor Inhibit(const QString& what, const QString&, const QString&, const QString& mode)
    {
        if (what == QLatin1String("sleep") && mode == QLatin1String("delay"))
            ++Inhibits;
        int fds[2];
        if (::pipe(fds) != 0)
            return {};
        ReadEnd = fds[0];
        QDBusUnixFileDescriptor handed(fds[1]);
        ::close(fds[1]);
        return handed;
    }
};

}  // namespace ovd
