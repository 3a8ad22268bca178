#pragma once
// The application's user events go to the database facade, which lies beside the application
// library rather than below it; the program registers this at start.

#include "app/users/UserEventLog.h"

namespace ovd {

class TFacadeUserEventLog : public IUserEventLog {
public:
    int LogUserLogoff(const QString& note) override;
};

// The program's one adapter.
TFacadeUserEventLog& FacadeUserEventLog();

}  // namespace ovd
