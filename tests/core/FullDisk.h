#pragma once
// A small file system of the test's own, which the test fills up to its last byte: a tmpfs mounted
// on a temporary directory. Mounting needs root; elsewhere Mounted() is False and the test skips.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <sys/mount.h>
#include <unistd.h>

namespace ovd::test {

class TFullDisk {
public:
    // sizeKb: room for the files the test puts there before it fills the rest. mountOn: the folder
    // that becomes the small disk (made when missing; what it held is hidden meanwhile); by default
    // a temporary one.
    explicit TFullDisk(int sizeKb = 512, const QString& mountOn = {}) : FDir(mountOn)
    {
        if (FDir.isEmpty())
            FDir = FMountPoint.path();
        if (geteuid() != 0 || !QDir().mkpath(FDir))
            return;
        const QByteArray options = "size=" + QByteArray::number(sizeKb) + "k,mode=0755";
        FMounted = ::mount("tmpfs", QFile::encodeName(FDir).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TFullDisk()
    {
        if (FMounted)
            ::umount2(QFile::encodeName(FDir).constData(), MNT_DETACH);
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;

    bool Mounted() const { return FMounted; }
    QString Dir() const { return FDir; }
    QString Path(const QString& name) const { return Dir() + QLatin1Char('/') + name; }

    // Takes every free block with a filler file; true when the disk then refuses a write.
    bool Fill()
    {
        QFile filler(Path(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        // The last partial block.
        while (filler.write(block.left(1)) == 1) {
        }
        return true;
    }
    void Free() { QFile::remove(Path(QStringLiteral(".filler"))); }

    static QByteArray Read(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir FMountPoint;
    QString FDir;
    bool FMounted = false;
};

}  // namespace ovd::test
