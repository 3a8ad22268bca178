#pragma once
// Releases a configuration-database lock that this system took in an earlier run and never
// released (the program was ended while a download held it): the lock is taken over and ended
// without an update, which drops whatever the interrupted download had written into it. The
// coordinator attaches the two database commands; a failure of either fails the session.

#include "devices/framework/OvdCommand.h"

namespace ovd {

class TReleaseOwnLockCommand : public TOvdCommand {
public:
    TReleaseOwnLockCommand();
    ~TReleaseOwnLockCommand() override;

    void Execute() override;
    void Cancel() override;

private:
    // Runs the database command in this command's current session; then next.
    void Run(TOvdCommand& databaseCommand, void (TReleaseOwnLockCommand::*next)());
    void Unlock();
    void Released();

    TOvdCommand* FRunning = nullptr;
};

}  // namespace ovd
