#pragma once
// Data files are named without regard to case (they come from systems whose file names are not
// case-sensitive); these find them on a file system that is.

#include <QString>

namespace ovd {

// The existing file whose path equals path ignoring the case of its file name (the exact name
// first); empty when there is none. The directory part is taken as it is.
QString FindFileIgnoringCase(const QString& path);

}  // namespace ovd
