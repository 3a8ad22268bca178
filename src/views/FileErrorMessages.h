#pragma once
// The words for the error codes of a failed file operation, as the list exports report them, and the
// mapping of the system's file errors onto those codes.

#include <QString>

namespace ovd {

constexpr int kFirstFileErrorCode = 1;
constexpr int kLastFileErrorCode = 106;

// Untranslated; empty outside 1..106 and for the codes without words.
QString FileErrorMessages(int code);
// "%s (%d)" with the translated words of the code, or ownMessage when the table has none.
QString FileErrorText(int code, const QString& ownMessage);
// The table's code of a system error number (errno); 0 for one it has no code for.
// missingFolder tells ENOENT of a folder from ENOENT of a file.
int FileErrorCodeOf(int systemError, bool missingFolder);

}  // namespace ovd
