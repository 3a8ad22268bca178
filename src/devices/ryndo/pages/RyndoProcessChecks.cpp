/*
 * Turns what a page has gathered about a process into the verdict on one of its buttons. Each
 * check picks the steps, refusal texts and start-allowed values of its model, packs the input into
 * facts and hands both to CheckProcessRule. Nothing is kept between calls but constant tables, so
 * a page can ask on each refresh and again just before it sends a command.
 */
#include "devices/ryndo/pages/RyndoProcessChecks.h"

#include "app/pages/ProcessRules.h"
#include "core/Format.h"
#include "core/Translations.h"

#include <QTime>

namespace ovd {
namespace {

using namespace ProcessState;

constexpr std::uint32_t kSecondsPerDay = 86400;
// The shared state table's code of an enabled process that is not running.
constexpr std::uint8_t kEnabled = 2;

// The facts a Ryndo rule asks: the base page's refusal first (comms, access, edited settings),
// the state, and whether the controller allows a start, with its hint.
TProcessFacts FactsOf(const TRyndoCheckInput& in, bool allowed = true, bool busy = false)
{
    // The stop checks leave the defaults, allowed and not busy, so the page's refusal and the
    // process state are what their rules judge.
    return {.State = in.State,
            .Allowed = allowed,
            .Busy = busy,
            .PageRefused = in.Refused,
            .PageRefusal = in.Refusal,
            .DeviceHint = in.StartAllowedHint};
}

// A start the controller allows by its start-allowed value, with the controller's hint: refused
// by the base page first, then in the state step given.
TCommandCheck StartCheck(const TRyndoCheckInput& in, bool allowed, TRuleStep inState)
{
    // The state step stands before NotAllowed, so a process already starting is judged by its
    // state before the controller's value is considered.
    const TProcessRule rule{{{TRuleStep::PageRefused, nullptr}, inState, {TRuleStep::NotAllowed, nullptr}}, nullptr};
    return CheckProcessRule(rule, FactsOf(in, allowed));
}

}  // namespace

TCommandCheck RyndoEqualiseStartCheck(TRyndoModel model, const TRyndoCheckInput& in, bool accepts192)
{
    // An input without a start-allowed value carries -1, which matches none of the codes below, so
    // the start stays refused.
    bool allowed = false;
    switch (model) {
    case TRyndoModel::Jarol:
        allowed = in.StartAllowed == 1;
        break;
    case TRyndoModel::Kemba:
        // Code 192 counts for the Kemba alone, and only when the caller says the device accepts
        // it.
        allowed = in.StartAllowed == 191 || (accepts192 && in.StartAllowed == 192);
        break;
    default:
        allowed = in.StartAllowed == 191;
        break;
    }
    return StartCheck(in, allowed, {TRuleStep::InStates, "", {Starting, Stopping}});
}

TCommandCheck RyndoEqualiseStopCheck(const TRyndoCheckInput& in)
{
    static const TProcessRule kStop{
        {{TRuleStep::PageRefused, nullptr},
         {TRuleStep::InStates, "Cannot stop equalise because it is not active.", {Disabled, kEnabled, Inactive, Failed}},
         {TRuleStep::InStates, "", {Starting, Stopping}}},
        "Stop Equalise."};
    return CheckProcessRule(kStop, FactsOf(in));
}

TCommandCheck RyndoFastChargeStopCheck(TRyndoModel model, const TRyndoCheckInput& in)
{
    // The Hesta and Kemba may be stopped while a charge waits to begin.
    const bool pendingStoppable = model == TRyndoModel::Hesta || model == TRyndoModel::Kemba;
    // The two sets differ in Pending alone: it refuses the stop on a Gelvo or Jarol and lets it
    // through on a Hesta or Kemba. As the set depends on the model, this rule is built on each
    // call, unlike the static stop rules.
    const TStateSet notActive = pendingStoppable ? TStateSet{Disabled, kEnabled, Stopping, Inactive, Unknown}
                                                 : TStateSet{Disabled, kEnabled, Pending, Stopping, Inactive, Unknown};
    const TProcessRule rule{{{TRuleStep::PageRefused, nullptr},
                             {TRuleStep::InStates, "Cannot stop fast charge because it is not active.", notActive}},
                            "Stop Fast Charge."};
    return CheckProcessRule(rule, FactsOf(in));
}

TCommandCheck RyndoBatteryTestStartCheck(TRyndoModel model, const TRyndoCheckInput& in)
{
    // The Jarol reports permission as 1, the other three models as 191.
    const int allowedValue = model == TRyndoModel::Jarol ? 1 : 191;
    return StartCheck(in, in.StartAllowed == allowedValue,
                      {TRuleStep::InStates,
                       "Cannot start a battery test because the battery test is already starting.",
                       {Starting}});
}

TCommandCheck RyndoBatteryTestStopCheck(const TRyndoCheckInput& in)
{
    // Stopping is also part of the wider set in the last step, so its own step comes first to give
    // the more exact text.
    static const TProcessRule kStop{
        {{TRuleStep::PageRefused, nullptr},
         {TRuleStep::InStates, "Cannot stop a battery test because it is already stopping.", {Stopping}},
         {TRuleStep::InStates, "Cannot stop a battery test because it is not active.", TStateSet::AllBut({Active})}},
        "Stop Battery Test."};
    return CheckProcessRule(kStop, FactsOf(in));
}

const char* RyndoBatteryTestResetAction(TRyndoModel model)
{
    return model == TRyndoModel::Jarol ? "reset battery test failed alarm" : "reset battery test fail alarm";
}

TCommandCheck RyndoBatteryTestResetCheck(TRyndoModel model, const TRyndoCheckInput& in, bool resetBusy)
{
    // Indexed by model. The Hesta's busy text keeps its double blank: the dictionary holds it so.
    struct TTexts {
        const char* NotFailed;
        const char* Busy;
    };
    static constexpr TTexts kTexts[] = {
        {"Cannot reset a battery test fail alarm because it is not failed.",
         "Cannot reset a battery test fail alarm because it is already resetting."},
        {"Cannot reset battery test fail alarm because it has not failed.",
         "Cannot reset battery test  fail alarm because it is already resetting."},
        {"Cannot reset battery test fail alarm because it has not failed.",
         "Cannot reset battery test fail alarm because it is already resetting."},
        {"Cannot reset battery test failed alarm because it has not failed.",
         "Cannot reset battery test failed alarm because it is already resetting."},
    };
    // The index is not checked: the rows must follow the order of TRyndoModel, and a new model
    // needs a row of its own.
    const TTexts& texts = kTexts[static_cast<int>(model)];
    // The failed state is tested before the busy flag, so a test that has not failed is refused
    // for that reason even while a reset is under way.
    const TProcessRule rule{{{TRuleStep::PageRefused, nullptr},
                             {TRuleStep::InStates, texts.NotFailed, TStateSet::AllBut({Failed})},
                             {TRuleStep::Busy, texts.Busy}},
                            "Reset Battery Test Fail Alarm."};
    return CheckProcessRule(rule, FactsOf(in, true, resetBusy));
}

// 100000 seconds are 1 day and 13600 seconds, shown as one day and 3:46:40; 86399 seconds show the
// time alone. The remainder is taken first because QTime wraps at midnight and would lose whole
// days.
QString GelvoLockoutText(std::uint32_t seconds)
{
    const std::uint32_t days = seconds / kSecondsPerDay;
    const QString time =
        QTime(0, 0).addSecs(static_cast<int>(seconds % kSecondsPerDay)).toString(GetFormatSettings().LongTimeFormat);
    if (days == 0)
        return time;
    // Singular and plural are separate whole formats, so each is translated as one text. Both take
    // the days first and the time second.
    const char* format = days == 1 ? "%d day, %s" : "%d days, %s";
    return TranslateFormat(QString::fromLatin1(format), {static_cast<int>(days), time});
}

}  // namespace ovd
