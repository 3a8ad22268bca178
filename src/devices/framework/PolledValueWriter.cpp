/*
 * Keeps a map of pending writes by file name, which one worker thread empties entry by entry. The
 * entry being saved moves from the queue to FCurrentName and FCurrentData, so Waiting can still
 * answer for it while the lock is open. FWake tells the worker of new work or of the stop; FDone
 * tells Remove and Flush that a save has ended.
 */
#include "devices/framework/PolledValueWriter.h"

#include "core/FaultReporter.h"
#include "core/FileSave.h"
#include "core/FilerError.h"
#include "core/Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>

namespace ovd {
namespace {

void ReportOnMainThread(const QString& fileName, const QString& reason)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The lambda runs later in the application object's thread, so it holds copies of both texts.
    QMetaObject::invokeMethod(
        app,
        [fileName, reason] {
            EWriteError error(TranslateFormat(QStringLiteral("Cannot create file \"%s\". %s"), {fileName, reason}));
            WriteFaultReport(error);
        },
        Qt::QueuedConnection);
}

}  // namespace

// FThread is declared last, so the mutex, the conditions and the queue exist before Run uses them.
TPolledValueWriter::TPolledValueWriter() : FThread([this] { Run(); }) {}

TPolledValueWriter::~TPolledValueWriter()
{
    {
        std::lock_guard lock(FMutex);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        FStop = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TPolledValueWriter::Write(const QString& fileName, QByteArray data)
{
    {
        std::lock_guard lock(FMutex);
        FQueue[fileName] = std::move(data);
    }
    FWake.notify_one();
}

void TPolledValueWriter::Remove(const QString& fileName)
{
    std::unique_lock lock(FMutex);
    FQueue.erase(fileName);
    // A write under way would bring the file back.
    FDone.wait(lock, [&] { return FCurrentName != fileName; });
    // The wait has taken the lock again, so the worker cannot start another save during the
    // delete.
    QFile::remove(fileName);
}

std::optional<QByteArray> TPolledValueWriter::Waiting(const QString& fileName) const
{
    std::lock_guard lock(FMutex);
    // The queue is asked first: an entry there is newer than a save of the same file under way.
    if (const auto it = FQueue.find(fileName); it != FQueue.end())
        return it->second;
    if (FCurrentName == fileName)
        return FCurrentData;
    return std::nullopt;
}

bool TPolledValueWriter::Exists(const QString& fileName) const
{
    return Waiting(fileName) || QFile::exists(fileName);
}

void TPolledValueWriter::Flush()
{
    std::unique_lock lock(FMutex);
    FDone.wait(lock, [&] { return FQueue.empty() && FCurrentName.isEmpty(); });
}

void TPolledValueWriter::Run()
{
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [&] { return FStop || !FQueue.empty(); });
        // FStop alone does not end the loop, so what is queued at shutdown is still written.
        if (FQueue.empty())
            return;  // stopping, nothing left
        auto first = FQueue.begin();
        FCurrentName = first->first;
        FCurrentData = std::move(first->second);
        FQueue.erase(first);
        // The current name and data are read without the lock during the save; that works because
        // no other thread changes them.
        lock.unlock();
        try {
            SaveFile(FCurrentName, FCurrentData);
        } catch (const EFileSaveError& e) {
            ReportOnMainThread(FCurrentName, e.Reason());
        }
        lock.lock();
        FCurrentName.clear();
        FCurrentData.clear();
        FDone.notify_all();
    }
}

TPolledValueWriter& GetPolledValueWriter()
{
    static TPolledValueWriter writer;
    return writer;
}

}  // namespace ovd
