#pragma once
// Who is logged on, for code that must act on it without knowing the main window, which holds the
// current user and implements this.

#include "app/users/User.h"

namespace ovd {

class ICurrentUserHolder {
public:
    virtual ~ICurrentUserHolder() = default;
    virtual const TUser& CurrentUser() const = 0;
    // Makes the list's default user the current one.
    virtual void SetDefaultUser() = 0;
};

}  // namespace ovd
