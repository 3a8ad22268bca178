#pragma once
// The backups kept beside a data file before it is rewritten in a newer form: "name.bak" holds the
// file as it was, "name.bak2" the backup before that.

#include <QString>

namespace ovd {

// When the file exists: an existing .bak is first copied over .bak2, then the file over .bak, each
// through a temporary file renamed into place. A copy that fails leaves every backup as it was
// (a failed .bak2 also keeps .bak) and gets a fault report; nothing is raised.
void BackupFile(const QString& fileName);
// fileName with its extension replaced ("RpsList.bin" -> "RpsList.bak").
QString BackupFileName(const QString& fileName, const QString& extension);

}  // namespace ovd
