#include "platform/NamedLock.h"

#include "platform/RuntimeDirectory.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace ovd {

namespace {

int OpenLockFile(const QString& fileName)
{
    return ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// The kernel's table of locks names each flock by device and inode: "1: FLOCK ADVISORY WRITE
// 1234 08:01:5678 0 EOF" (device numbers in hex). Reading it finds a holder without taking the
// lock, so a probe never makes a starting process believe it is a second instance.
enum class TProbe { Held, Free, Unknown };

TProbe ProbeLockTable(const struct stat& st, bool onOverlay)
{
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return TProbe::Unknown;
    const QString key = QStringLiteral("%1:%2:%3")
                            .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                            .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                            .arg(st.st_ino);
    // On an overlay file system the table shows the device of the layer below.
    const QString inode = QLatin1Char(':') + QString::number(st.st_ino);
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QStringList fields = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A waiting request is listed with "->" before its type; it holds nothing.
        if (fields.size() < 6 || fields.at(1) != QLatin1String("FLOCK"))
            continue;
        if (fields.at(5).compare(key, Qt::CaseInsensitive) == 0 || (onOverlay && fields.at(5).endsWith(inode)))
            return TProbe::Held;
    }
    return TProbe::Free;
}

}  // namespace

QString TNamedLock::FileName(const QString& name)
{
    return RuntimeDirectory() + QLatin1Char('/') + name + QStringLiteral(".lock");
}

TNamedLock::~TNamedLock()
{
    ::close(FFd);
}

std::unique_ptr<TNamedLock> TNamedLock::TryAcquire(const QString& name)
{
    const int fd = OpenLockFile(FileName(name));
    if (fd < 0)
        return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<TNamedLock>(new TNamedLock(fd));
}

bool TNamedLock::IsHeld(const QString& name)
{
    struct stat st {};
    const QByteArray path = QFile::encodeName(FileName(name));
    if (::stat(path.constData(), &st) != 0)
        return false;  // never made: nobody holds it
    struct statfs fs {};
    constexpr long kOverlayMagic = 0x794c7630;
    const bool overlay = ::statfs(path.constData(), &fs) == 0 && static_cast<long>(fs.f_type) == kOverlayMagic;
    const TProbe probe = ProbeLockTable(st, overlay);
    if (probe != TProbe::Unknown)
        return probe == TProbe::Held;
    // No lock table to read: try the lock and give it back at once.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

}  // namespace ovd
