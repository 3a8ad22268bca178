#pragma once
// The directory of this user's session where processes leave their locks and message sockets:
// $XDG_RUNTIME_DIR, else a private directory under /tmp. Read on each call, so that a test (and
// every process it starts) can point it at a directory of its own.

#include <QString>

namespace ovd {

// Without a trailing "/"; made (mode 0700) when missing.
QString RuntimeDirectory();

}  // namespace ovd
