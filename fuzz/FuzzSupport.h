#pragma once
// What the fuzz targets share: a failed property check that names itself, and a scratch
// configuration for the readers that consult the program's configuration.

#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/GlobalConfig.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace ovd::fuzz {

// A property the target promises does not hold: report and abort, which both libFuzzer and the
// replay test count as a finding.
[[noreturn]] inline void Fail(const char* what, const QString& detail = {})
{
    // Control characters shown as codes, so that the detail survives the terminal.
    QString shown;
    for (QChar c : detail)
        shown += c.unicode() < 0x20 && c != QLatin1Char('\n')
                     ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                     : QString(c);
    std::fprintf(stderr, "fuzz property failed: %s\n%s\n", what, qPrintable(shown));
    std::abort();
}

inline void Check(bool condition, const char* what, const QString& detail = {})
{
    if (!condition)
        Fail(what, detail);
}

// A directory of this process, made once and kept for its lifetime.
inline QString ScratchDir()
{
    static const QTemporaryDir dir;
    if (!dir.isValid())
        Fail("cannot make a scratch directory");
    return dir.path();
}

// A Qt application object for the process, as the program has one: the configuration locates
// itself through it. Made on the first call and never freed.
inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "ovidane-fuzz";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// Points the shared configuration at a fresh file in the scratch directory holding body.
inline void UseScratchConfig(const QByteArray& body = {})
{
    EnsureApplication();
    QFile file(ScratchDir() + QLatin1Char('/') + GetConfigFileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Fail("cannot write the scratch configuration");
    file.write("[FileLocations]\nDataPath=" + ScratchDir().toUtf8() + "\n" + body);
    file.close();
    SetCommandLineParameters({QStringLiteral("/Path=") + ScratchDir()});
    ResetAppConfig();
}

// Seeds are made by the targets themselves from the writers and the tests' fixtures: run a target's
// replay binary with OVD_FUZZ_SEEDS=<dir> and its initialisation writes them there (see README.md).
inline void WriteSeed(const QString& name, const QByteArray& bytes)
{
    const char* dir = std::getenv("OVD_FUZZ_SEEDS");
    if (!dir)
        return;
    QFile file(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Fail("cannot write a seed", file.fileName());
    file.write(bytes);
}

inline bool SeedsAsked()
{
    return std::getenv("OVD_FUZZ_SEEDS") != nullptr;
}

// The checkout the build was made from (a generated object of the build).
QString SourceDir();

// A file of the source tree, for seeds.
inline QByteArray SourceFile(const QString& path)
{
    QFile file(SourceDir() + QLatin1Char('/') + path);
    if (!file.open(QIODevice::ReadOnly))
        Fail("cannot read a seed source", file.fileName());
    return file.readAll();
}

// Hands bytes on in pieces of 1 to 8, the sizes drawn from seed's bits in turn; seed 0 hands them on
// whole. A reader of a line must read the same whatever the pieces its device delivers.
template <class F>
void InPieces(const QByteArray& bytes, int seed, F handOn)
{
    if (seed == 0) {
        handOn(bytes);
        return;
    }
    unsigned bits = static_cast<unsigned>(seed) * 0x9E3779B1u;
    for (qsizetype at = 0; at < bytes.size();) {
        const int piece = 1 + static_cast<int>(bits & 7);
        bits = bits >> 3 | bits << 29;
        handOn(bytes.mid(at, piece));
        at += piece;
    }
}

inline QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace ovd::fuzz
