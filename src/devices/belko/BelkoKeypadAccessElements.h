#pragma once
// The access levels the Belko's keypad asks for each protected setting.

#include "devices/mini/MiniKeypadAccess.h"

namespace ovd {

class TBelkoKeypadAccess : public TMiniKeypadAccess {
public:
    using TMiniKeypadAccess::TMiniKeypadAccess;
};

}  // namespace ovd
