#pragma once
// The calculations and command rules of the control-process pages, free of widgets so that every
// model's process pages share them: the elapsed time of a timed process, the date a periodic
// process runs next, the temperature compensation value and curve, and the rule table that says
// whether a command button may be pressed (and the hint that says why not). A model's rule is a
// row of steps; where models differ (which states refuse, which facts are asked, the texts), the
// difference is in the row.

#include "app/pages/CommandCheck.h"
#include "core/DateTime.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace ovd {

// How a page shows a timed process's elapsed time: "m:ss" (the Mini models), or whole minutes
// under a caption that says "(mins)" (the Fyrna).
enum class TElapsedForm { MinutesSeconds, WholeMinutes };

// secondsOn - startTime in that form; none ("0:00", "0") while not running or when the difference
// is negative or not a number (after a device restart the counter falls below a start time not
// yet re-read).
QString ProcessElapsedText(bool running, double secondsOn, double startTime,
                           TElapsedForm form = TElapsedForm::MinutesSeconds);

// The last reset plus the start time (seconds since the reset) plus whole interval days.
TDateTime ProcessNextActiveOn(TDateTime lastReset, double startTimeSeconds, int intervalDays);

// The compensation in mV at temperature: clamped to the cutoffs, (t - reference) x slope x cells,
// rounded. 0 while not active; nothing when the temperature is not a finite number.
std::optional<long long> CompensationValue(bool active, double temperature, double slope, double reference,
                                                double lowCutoff, double highCutoff, double cells);

// The compensation curve's offsets at the cutoffs and its offset axis.
struct TCompensationCurve {
    bool Valid = false;
    double LowOffset = 0;
    double HighOffset = 0;
    double AxisMinimum = 0;
    double AxisMaximum = 0;
};
// The axis holds at least -3000..3000 and a quarter more than either offset, whichever way the slope
// runs. Not valid when any input is not a finite number.
TCompensationCurve CompensationCurveOf(double slope, double reference, double lowCutoff, double highCutoff,
                                                 double cells);

// Control-state codes as a set.
class TStateSet {
public:
    constexpr TStateSet(std::initializer_list<int> states = {})
    {
        for (int state : states)
            FBits |= Bit(state);
    }
    // Every state but these (any code a device may send, however large).
    static constexpr TStateSet AllBut(std::initializer_list<int> states)
    {
        TStateSet set(states);
        set.FAllBut = true;
        return set;
    }
    constexpr bool Contains(int state) const { return ((FBits & Bit(state)) != 0) != FAllBut; }

private:
    // The codes the shared state table holds are below 64.
    static constexpr std::uint64_t Bit(int state) { return state >= 0 && state < 64 ? std::uint64_t{1} << state : 0; }
    std::uint64_t FBits = 0;
    bool FAllBut = false;
};

// What a command button's rule looks at; a model's page fills what its rules ask.
struct TProcessFacts {
    bool Online = false;
    bool Registered = false;
    int State = 0;
    bool MainsFail = false;
    bool AllRectifiersFailed = false;
    // Any of the process's settings is a pending or refused change.
    bool Edited = false;
    // The function is installed in the controller.
    bool Installed = true;
    // The controller allows the command now (its control-allowed flag, its start-allowed value).
    bool Allowed = true;
    // A command of the process is sent and not yet answered.
    bool Busy = false;
    // The page's own refusal (comms, read-only access, edited settings) and its hint.
    bool PageRefused = false;
    QString PageRefusal{};
    // The controller's hint for its start-allowed value.
    QString DeviceHint{};
};

// One step of a rule: while it holds, the button refuses with its hint.
struct TRuleStep {
    enum TWhen {
        Offline, NotInstalled, Unregistered, PageRefused, InStates, MainsFail, AllRectifiersFailed, NotAllowed, Busy,
        Edited
    };
    TWhen When;
    // The hint, translated; "" refuses without a hint; null: the facts give it (the page's refusal
    // or the controller's hint).
    const char* Hint;
    // The states of an InStates step.
    TStateSet States{};
};

// A command button's rule: the first step that holds refuses; else the button is allowed with its
// hint (null: the controller's hint).
struct TProcessRule {
    std::vector<TRuleStep> Steps;
    const char* Allowed;
};

TCommandCheck CheckProcessRule(const TProcessRule& rule, const TProcessFacts& facts);

// The texts of a start or stop command's row, in the order its steps are checked; a step whose
// text is null is left out.
struct TCommandTexts {
    const char* Offline = nullptr;
    const char* NotInstalled = nullptr;
    // In state 1, 8 or 9.
    const char* Disabled = nullptr;
    const char* Active = nullptr;
    const char* Locked = nullptr;
    // In the row's not-active states.
    const char* NotActive = nullptr;
    const char* MainsFail = nullptr;
    const char* AllRectifiersFailed = nullptr;
    // The controller does not allow control now (before the edited settings are asked).
    const char* ControlRefused = nullptr;
    const char* Edited = nullptr;
    // The controller does not allow the command now (after them).
    const char* Unavailable = nullptr;
    const char* Allowed = nullptr;
};

// Where two rows of a command with the same texts differ: the states in which it is refused as not
// active, those in which the button waits without a hint (the process changes), and whether it
// waits while the device is online but not registered.
struct TRowStates {
    TStateSet NotActive{};
    TStateSet Waits{};
    bool WaitsUnregistered = false;
};

// A command's row: offline, unregistered, not installed, the states, the controller's and the
// settings' refusals, in that order.
TProcessRule CommandRule(const TCommandTexts& texts, const TRowStates& states);

// The process commands the Mini models and the Fyrna share, with the same texts.
enum class TProcessCommand { StartManualEqualise, StopManualEqualise, StopFastCharge, StopPeriodicEqualise };

// The models whose process commands differ in the states that refuse or wait. A Mini button online
// but not yet registered waits with an empty hint (the alarms and settings hold no values yet); a
// Fyrna's asks its controller whether control is allowed.
enum class TProcessFamily { Mini, Fyrna };

TCommandCheck ProcessCheck(TProcessCommand command, const TProcessFacts& facts,
                           TProcessFamily family = TProcessFamily::Mini);

// The translated action the confirmation asks about.
QString ProcessAction(TProcessCommand command);

}  // namespace ovd
