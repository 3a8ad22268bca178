#pragma once
// Every open connection takes a file descriptor; an operator centre polls thousands of devices over
// TCP, well past the usual soft limit of 1024. The soft limit is raised to the hard limit, which the
// system lets any process do.

namespace ovd {

// Raises the soft limit of open files to the hard limit; the soft limit in force afterwards.
long RaiseOpenFileLimit();

}  // namespace ovd
