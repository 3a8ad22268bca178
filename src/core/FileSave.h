#pragma once
// Every stored file is written through here. The new content goes to a temporary file beside the
// old one, is flushed and checked, and only then renamed over it: a failure at any step (a full
// disk shows only when the buffer is flushed) leaves the old file as it was and raises.

#include "core/Filer.h"

#include <QFileDevice>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QSaveFile;

namespace ovd {

// A stored file that could not be written; the old file is unchanged. The message is
// "Cannot create file "<name>". <reason>".
class EFileSaveError : public EWriteError {
public:
    EFileSaveError(const QString& fileName, const QString& reason);
    const QString& FileName() const { return FFileName; }
    // The system's reason.
    const QString& Reason() const { return FReason; }

private:
    QString FFileName;
    QString FReason;
};

// Writes the content on the open temporary file; may raise, which abandons the save (the raised
// exception passes to the caller unless the device itself failed).
using TFileContentWriter = std::function<void(QIODevice& device)>;

// newFilePermissions, when given, are set on a file that did not exist before; an existing file
// keeps its own.
void SaveFile(const QString& fileName, const QByteArray& data, QFileDevice::Permissions newFilePermissions = {});
void SaveFile(const QString& fileName, const TFileContentWriter& write,
              QFileDevice::Permissions newFilePermissions = {});

// Files that belong together (one records what the other names) are saved as one: while this
// lives, the saves made on its thread are written and checked but not yet put in place. Commit
// puts them in place in the order they were made; without it they are dropped and every file
// stays as it was. Only a rename failing between two of them could part them.
class TSaveTogether {
public:
    TSaveTogether();
    ~TSaveTogether();
    TSaveTogether(const TSaveTogether&) = delete;
    TSaveTogether& operator=(const TSaveTogether&) = delete;

    // Raises EFileSaveError for the first that cannot be put in place; the rest are dropped.
    void Commit();

private:
    friend void SaveFile(const QString&, const TFileContentWriter&, QFileDevice::Permissions);
    std::vector<std::unique_ptr<QSaveFile>> FFiles;
    TSaveTogether* FOuter;
};

}  // namespace ovd
