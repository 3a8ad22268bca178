#pragma once
// Every stored file is written through here. The new content goes to a temporary file beside the
// old one, is flushed and checked, and only then renamed over it: a failure at any step (a full
// disk shows only when the buffer is flushed) leaves the old file as it was and raises.

#include "core/Filer.h"

#include <QFileDevice>
#include <QString>
#include <functional>

class QIODevice;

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

}  // namespace ovd
