#pragma once
// The one-shot tool that takes the interface files this release supports from a full collection:
// ".bin" files are copied, ".xml" files converted into the binary XML form.

#include "core/Exception.h"

#include <QString>
#include <QStringList>

class QIODevice;

namespace ovd {

// The binary XML form of an interface file's text lines: the document goes below the root that
// the binary form gives every document, which is where the interface reader looks for it.
void WriteInterfaceBix(const QStringList& lines, QIODevice& target);

class ESupportedFileNotFound : public Exception {
public:
    using Exception::Exception;
};

class ESupportedFileWrongDir : public Exception {
public:
    using Exception::Exception;
};

class TExtractSupportedBinFiles {
public:
    // The files go to targetDirectory: normally the directory of the running executable.
    explicit TExtractSupportedBinFiles(QString targetDirectory);

    // In version order, and within one version in the order of the supported-file table; the first
    // failure raises, and the files handled before it stay. A ".bin" target is never overwritten.
    void ExtractSupportedInterfaceFiles(const QString& directory) const;

private:
    void CopyBinFile(const QString& source, const QString& name) const;
    void ConvertXmlFile(const QString& source, const QString& name) const;

    QString FTarget;
};

}  // namespace ovd
