#pragma once
// A folder that refuses every write, root's too: the folder bound onto itself read-only, as a
// read-only disk or a mount the administrator made so. Permission bits would not do, since the suite
// runs as root here. Mounting needs root; elsewhere Mounted() is False and the test skips.

#include <QFile>
#include <QString>
#include <sys/mount.h>
#include <unistd.h>

namespace ovd::test {

class TReadOnlyDir {
public:
    explicit TReadOnlyDir(const QString& dir) : FDir(QFile::encodeName(dir))
    {
        if (geteuid() != 0 || ::mount(FDir.constData(), FDir.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        FMounted = true;
        // A bind mount takes the read-only flag only when remounted.
        if (::mount(nullptr, FDir.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            Release();
    }
    ~TReadOnlyDir() { Release(); }
    TReadOnlyDir(const TReadOnlyDir&) = delete;
    TReadOnlyDir& operator=(const TReadOnlyDir&) = delete;

    bool Mounted() const { return FMounted; }
    // The folder writable again.
    void Release()
    {
        if (FMounted)
            ::umount2(FDir.constData(), MNT_DETACH);
        FMounted = false;
    }

private:
    QByteArray FDir;
    bool FMounted = false;
};

}  // namespace ovd::test
