#pragma once
// The rules that enable the Start, Stop and Reset Alarm buttons of the equalise, fast-charge and
// battery-test pages of the Gelvo, Hesta, Kemba and Jarol, and the hint each button then shows.
// The page gathers what the rules look at; the rules are rows of the page kit's rule table
// (ProcessRules.h).

#include "app/pages/CommandCheck.h"
#include "devices/ryndo/common/RyndoControlElement.h"

#include <QString>
#include <cstdint>

namespace ovd {

struct TRyndoCheckInput {
    // The base page's refusal (comms, read-only access, edited settings); empty when it allows.
    bool Refused = false;
    QString Refusal{};
    std::uint8_t State = 0;
    // The start-allowed object's integer value and the hint of that value.
    int StartAllowed = -1;
    QString StartAllowedHint{};
};

TCommandCheck RyndoEqualiseStartCheck(TRyndoModel model, const TRyndoCheckInput& in, bool accepts192);
TCommandCheck RyndoEqualiseStopCheck(const TRyndoCheckInput& in);
TCommandCheck RyndoFastChargeStopCheck(TRyndoModel model, const TRyndoCheckInput& in);
TCommandCheck RyndoBatteryTestStartCheck(TRyndoModel model, const TRyndoCheckInput& in);
TCommandCheck RyndoBatteryTestStopCheck(const TRyndoCheckInput& in);
TCommandCheck RyndoBatteryTestResetCheck(TRyndoModel model, const TRyndoCheckInput& in, bool resetBusy);

// The action texts the refusals name, untranslated.
const char* RyndoBatteryTestResetAction(TRyndoModel model);

// A Gelvo's battery-test lockout: whole days and the time of day in the long time format, or the
// time alone under one day.
QString GelvoLockoutText(std::uint32_t seconds);

}  // namespace ovd
