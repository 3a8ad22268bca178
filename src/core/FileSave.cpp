/*
 * Writes content through a QSaveFile and either commits it at once or hands the flushed file to
 * the TSaveTogether active on the calling thread, whose Commit renames its files later. Active
 * groups form a stack linked through FOuter, so they must be destroyed in reverse order of
 * creation, on the thread that made them.
 */
#include "core/FileSave.h"

#include "core/Translations.h"

#include <QFileInfo>
#include <QSaveFile>

namespace ovd {
namespace {

QString ReasonOf(const QFileDevice& file)
{
    const QString reason = file.errorString();
    return reason.isEmpty() || file.error() == QFileDevice::NoError ? QStringLiteral("Unknown error") : reason;
}

thread_local TSaveTogether* gTogether = nullptr;

}  // namespace

TSaveTogether::TSaveTogether() : FOuter(gTogether)
{
    gTogether = this;
}

TSaveTogether::~TSaveTogether()
{
    gTogether = FOuter;
}

void TSaveTogether::Commit()
{
    // Emptying the group first means that when a commit throws, unwinding destroys the remaining
    // QSaveFile objects and so discards their temporary files. Files committed before the failure
    // stay in place.
    std::vector<std::unique_ptr<QSaveFile>> files = std::move(FFiles);
    FFiles.clear();
    for (const std::unique_ptr<QSaveFile>& file : files)
        if (!file->commit())
            throw EFileSaveError(file->fileName(), ReasonOf(*file));
}

EFileSaveError::EFileSaveError(const QString& fileName, const QString& reason)
    : EWriteError(TranslateFormat(QStringLiteral("Cannot create file \"%s\". %s"), {fileName, reason})),
      FFileName(fileName),
      FReason(reason)
{
}

void SaveFile(const QString& fileName, const QByteArray& data, QFileDevice::Permissions newFilePermissions)
{
    SaveFile(
        fileName,
        [&data](QIODevice& device) {
            if (device.write(data) != data.size())
                throw EWriteError(device.errorString());
        },
        newFilePermissions);
}

void SaveFile(const QString& fileName, const TFileContentWriter& write, QFileDevice::Permissions newFilePermissions)
{
    const bool created = !QFileInfo::exists(fileName);
    auto saved = std::make_unique<QSaveFile>(fileName);
    QSaveFile& file = *saved;
    if (!file.open(QIODevice::WriteOnly))
        throw EFileSaveError(fileName, ReasonOf(file));
    if (created && newFilePermissions)
        file.setPermissions(newFilePermissions);
    // An exception not derived from Exception bypasses this handler; the QSaveFile destructor then
    // discards the temporary file.
    try {
        write(file);
    } catch (const Exception&) {
        // The writer's own failure passes as it is; the device's becomes the file's.
        if (file.error() == QFileDevice::NoError) {
            file.cancelWriting();
            throw;
        }
        // Read before cancelWriting, which puts its own error in place of the device's.
        const QString reason = ReasonOf(file);
        file.cancelWriting();
        throw EFileSaveError(fileName, reason);
    }
    // Up to the size of its buffer the device takes the bytes without writing them; the disk's
    // refusal then shows only here, and commit would rename the short file over the old one.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = ReasonOf(file);
        file.cancelWriting();
        throw EFileSaveError(fileName, reason);
    }
    if (gTogether) {
        gTogether->FFiles.push_back(std::move(saved));
        return;
    }
    if (!file.commit())
        throw EFileSaveError(fileName, ReasonOf(file));
}

}  // namespace ovd
