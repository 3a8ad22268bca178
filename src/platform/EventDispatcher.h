#pragma once
// Which event dispatcher the process's threads run on. glib's, which Qt picks where glib is
// present, polls every descriptor and runs its prepare and check over every source at each
// wake-up, and removes socket notifiers in linear time: with thousands of lines and timers the
// wait alone outweighs the work. Qt's own UNIX dispatcher keeps notifiers in a hash and its
// timers in a sorted list.

namespace ovd {

// Every thread created from here on, the main thread included (its application object must not
// exist yet), runs on Qt's UNIX dispatcher; the programs we start do not inherit the choice
// (ProgramEnvironment.h).
void UseUnixEventDispatcher();

}  // namespace ovd
