// The rules of the Start, Stop and Reset Alarm buttons of the Gelvo, Hesta, Kemba and Jarol process
// pages, as tables of state, start-allowed value and version, and the Gelvo's lockout text.

#include "core/Format.h"
#include "devices/ryndo/pages/RyndoProcessChecks.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Short names keep one table row to a line. The four models differ in which start-allowed value
// they take, in whether a pending fast charge can be stopped, and in the wording of their reset
// texts.
constexpr TRyndoModel kGelvo = TRyndoModel::Gelvo;
constexpr TRyndoModel kHesta = TRyndoModel::Hesta;
constexpr TRyndoModel kKemba = TRyndoModel::Kemba;
constexpr TRyndoModel kJarol = TRyndoModel::Jarol;

// Stands beside the ProcessState names in the stop tables, where equalise and fast charge both
// answer it as not active.
constexpr std::uint8_t kEnabled = 2;

// The stop and reset checks are asked without a start-allowed value and leave it at -1, which no
// start row uses. The fixed hint shows whether a check passes on the value's own text or puts
// another in its place.
TRyndoCheckInput In(std::uint8_t state, int startAllowed = -1)
{
    return {.State = state, .StartAllowed = startAllowed, .StartAllowedHint = QStringLiteral("value hint")};
}

// Active with 191 would let a Hesta start or stop equalise, so getting the refusal back shows that
// it is looked at before state and value.
TRyndoCheckInput Refused()
{
    return {.Refused = true, .Refusal = QStringLiteral("the base refusal"), .State = ProcessState::Active,
            .StartAllowed = 191};
}

// Labels failures only. The enumerator's value is the index, so the names must stand in the
// enumerators' order, counted from 0.
std::string Name(TRyndoModel model)
{
    static const char* const kNames[] = {"Gelvo", "Hesta", "Kemba", "Jarol"};
    return kNames[static_cast<int>(model)];
}

// The value decides and its hint is passed on whether the start is allowed or not. Only Starting
// and Stopping override it, with an empty hint; Active does not, as the Hesta's row with 191
// shows.
TEST(RyndoProcessChecks, EqualiseStartsOnTheModelsAllowedValueUnlessBusyOrRefused)
{
    using namespace ProcessState;
    struct TCase {
        TRyndoModel Model;
        std::uint8_t State;
        int StartAllowed;
        // Matters to the Kemba alone: the Gelvo's row sets it and is still refused at 192. It adds
        // 192 for the Kemba and does not replace 191.
        bool Accepts192;
        bool Allowed;
        const char* Hint;
    };
    // The busy rows carry values that would otherwise allow the start, 191 for the Hesta and 192
    // with the flag for the Kemba, so their refusal can come only from the state.
    const TCase cases[] = {
        {kGelvo, Inactive, 191, false, true, "value hint"},
        {kGelvo, Inactive, 190, false, false, "value hint"},
        {kHesta, Active, 191, false, true, "value hint"},
        {kHesta, Inactive, 1, false, false, "value hint"},
        {kJarol, Inactive, 1, false, true, "value hint"},
        {kJarol, Inactive, 191, false, false, "value hint"},
        // The Kemba takes 192 from interface version 33 on.
        {kKemba, Inactive, 192, false, false, "value hint"},
        {kKemba, Inactive, 192, true, true, "value hint"},
        {kKemba, Inactive, 191, false, true, "value hint"},
        {kGelvo, Inactive, 192, true, false, "value hint"},
        // A toggle outstanding: no hint at all.
        {kHesta, Starting, 191, false, false, ""},
        {kKemba, Stopping, 192, true, false, ""},
    };
    for (const TCase& c : cases) {
        // std::to_string promotes the 8-bit state to int, so the trace shows a number.
        SCOPED_TRACE(Name(c.Model) + " state " + std::to_string(c.State) + " value " + std::to_string(c.StartAllowed));
        const TCommandCheck check = RyndoEqualiseStartCheck(c.Model, In(c.State, c.StartAllowed), c.Accepts192);
        EXPECT_EQ(check.Allowed, c.Allowed);
        // QString compares a null and an empty string as equal, so a busy row accepts either.
        EXPECT_EQ(check.Hint, QString::fromLatin1(c.Hint));
    }
    EXPECT_EQ(RyndoEqualiseStartCheck(kJarol, Refused(), false), (TCommandCheck{false, "the base refusal"}));
}

TEST(RyndoProcessChecks, StopChecksOfEqualiseAndFastChargeByState)
{
    using namespace ProcessState;
    const QString equaliseNotActive = "Cannot stop equalise because it is not active.";
    const QString fastNotActive = "Cannot stop fast charge because it is not active.";
    struct TCase {
        std::uint8_t State;
        // Holds the whole answer because there are three outcomes: allowed, refused with a reason,
        // and refused without a text while a toggle is outstanding.
        TCommandCheck Equalise;
    };
    const TCase equalise[] = {
        {Disabled, {false, equaliseNotActive}}, {kEnabled, {false, equaliseNotActive}},
        {Inactive, {false, equaliseNotActive}}, {Failed, {false, equaliseNotActive}},
        {Starting, {false, ""}},                {Stopping, {false, ""}},
        {Active, {true, "Stop Equalise."}},     {Pending, {true, "Stop Equalise."}},
    };
    // The cast to int prints the state as a number; an 8-bit value would be streamed as a
    // character.
    for (const TCase& c : equalise)
        EXPECT_EQ(RyndoEqualiseStopCheck(In(c.State)), c.Equalise) << int(c.State);
    EXPECT_EQ(RyndoEqualiseStopCheck(Refused()), (TCommandCheck{false, "the base refusal"}));

    struct TFastCase {
        std::uint8_t State;
        // kGelvo and kJarol; kHesta and kKemba.
        bool GelvoJarol;
        bool HestaKemba;
    };
    // Pending is the one row where the two pairs of models part. Stopping gives the not-active
    // text here, where equalise gives none.
    const TFastCase fast[] = {
        {Disabled, false, false}, {kEnabled, false, false}, {Stopping, false, false}, {Inactive, false, false},
        {Unknown, false, false},  {Pending, false, true},   {Active, true, true},     {Suspended, true, true},
    };
    for (const TFastCase& c : fast) {
        for (TRyndoModel model : {kGelvo, kHesta, kKemba, kJarol}) {
            // For Pending, the Gelvo takes the first column, false, and expects the not-active
            // text; the Hesta takes the second, true, and expects "Stop Fast Charge."
            const bool allowed = model == kGelvo || model == kJarol ? c.GelvoJarol : c.HestaKemba;
            EXPECT_EQ(RyndoFastChargeStopCheck(model, In(c.State)),
                      (TCommandCheck{allowed, allowed ? "Stop Fast Charge." : fastNotActive}))
                << Name(model) << " state " << int(c.State);
        }
    }
    EXPECT_EQ(RyndoFastChargeStopCheck(kHesta, Refused()), (TCommandCheck{false, "the base refusal"}));
}

TEST(RyndoProcessChecks, BatteryTestStartStopAndResetByStateWithEachModelsTexts)
{
    using namespace ProcessState;
    const QString starting = "Cannot start a battery test because the battery test is already starting.";
    // Starting brings its own reason in place of the value's hint, unlike equalise, which stays
    // silent.
    EXPECT_EQ(RyndoBatteryTestStartCheck(kGelvo, In(Starting, 191)), (TCommandCheck{false, starting}));
    EXPECT_EQ(RyndoBatteryTestStartCheck(kHesta, In(Inactive, 191)), (TCommandCheck{true, "value hint"}));
    // This check is given no version flag, so 192 is refused for the Kemba here although equalise
    // can accept it.
    EXPECT_EQ(RyndoBatteryTestStartCheck(kKemba, In(Inactive, 192)), (TCommandCheck{false, "value hint"}));
    EXPECT_EQ(RyndoBatteryTestStartCheck(kJarol, In(Inactive, 1)), (TCommandCheck{true, "value hint"}));
    EXPECT_EQ(RyndoBatteryTestStartCheck(kJarol, In(Inactive, 191)), (TCommandCheck{false, "value hint"}));
    // Stopping is no reason to refuse a start.
    EXPECT_EQ(RyndoBatteryTestStartCheck(kHesta, In(Stopping, 191)), (TCommandCheck{true, "value hint"}));
    EXPECT_EQ(RyndoBatteryTestStartCheck(kHesta, Refused()), (TCommandCheck{false, "the base refusal"}));

    EXPECT_EQ(RyndoBatteryTestStopCheck(In(Active)), (TCommandCheck{true, "Stop Battery Test."}));
    EXPECT_EQ(RyndoBatteryTestStopCheck(In(Stopping)),
              (TCommandCheck{false, "Cannot stop a battery test because it is already stopping."}));
    // Starting is among these: a test that has not yet become active cannot be stopped.
    for (std::uint8_t state : {Disabled, Inactive, Starting, Failed, Locked, Unknown})
        EXPECT_EQ(RyndoBatteryTestStopCheck(In(state)),
                  (TCommandCheck{false, "Cannot stop a battery test because it is not active."}))
            << int(state);
    EXPECT_EQ(RyndoBatteryTestStopCheck(Refused()), (TCommandCheck{false, "the base refusal"}));

    struct TCase {
        TRyndoModel Model;
        const char* NotFailed;
        const char* Busy;
    };
    // The texts are compared character by character, so each model's wording has to stay exactly
    // as it is.
    const TCase resets[] = {
        {kGelvo, "Cannot reset a battery test fail alarm because it is not failed.",
         "Cannot reset a battery test fail alarm because it is already resetting."},
        // The Hesta's double blank is kept.
        {kHesta, "Cannot reset battery test fail alarm because it has not failed.",
         "Cannot reset battery test  fail alarm because it is already resetting."},
        {kKemba, "Cannot reset battery test fail alarm because it has not failed.",
         "Cannot reset battery test fail alarm because it is already resetting."},
        {kJarol, "Cannot reset battery test failed alarm because it has not failed.",
         "Cannot reset battery test failed alarm because it is already resetting."},
    };
    for (const TCase& c : resets) {
        SCOPED_TRACE(Name(c.Model));
        EXPECT_EQ(RyndoBatteryTestResetCheck(c.Model, In(Active), false), (TCommandCheck{false, c.NotFailed}));
        // The last argument says that a reset is already under way; it turns the otherwise allowed
        // Failed state into a refusal.
        EXPECT_EQ(RyndoBatteryTestResetCheck(c.Model, In(Failed), true), (TCommandCheck{false, c.Busy}));
        EXPECT_EQ(RyndoBatteryTestResetCheck(c.Model, In(Failed), false),
                  (TCommandCheck{true, "Reset Battery Test Fail Alarm."}));
        // The refused input is Active, not Failed, so the base refusal also comes before the
        // not-failed text.
        EXPECT_EQ(RyndoBatteryTestResetCheck(c.Model, Refused(), false), (TCommandCheck{false, "the base refusal"}));
    }
    // The action is a C string; EXPECT_EQ would compare the pointers, not the characters.
    EXPECT_STREQ(RyndoBatteryTestResetAction(kJarol), "reset battery test failed alarm");
    EXPECT_STREQ(RyndoBatteryTestResetAction(kKemba), "reset battery test fail alarm");
}

TEST(RyndoProcessChecks, GelvoLockoutCountsWholeDaysBeforeTheTimeOfDay)
{
    // Expected times are built with the configured format, so the test holds whatever that format
    // is.
    const QString longTime = GetFormatSettings().LongTimeFormat;
    const auto time = [&](int h, int m, int s) { return QTime(h, m, s).toString(longTime); };
    // 90061 seconds are one day of 86400 and 3661 more, which is 1:01:01. The day is singular for
    // one and plural for two.
    EXPECT_EQ(GelvoLockoutText(86400 + 3600 + 60 + 1), "1 day, " + time(1, 1, 1));
    // A zero time of day is still written after the days, while below one day the day part is left
    // out.
    EXPECT_EQ(GelvoLockoutText(2 * 86400), "2 days, " + time(0, 0, 0));
    EXPECT_EQ(GelvoLockoutText(59), time(0, 0, 59));
    EXPECT_EQ(GelvoLockoutText(0), time(0, 0, 0));
}

}  // namespace
}  // namespace ovd::test
