#include "devices/ryndo/pages/RyndoProcessChecks.h"

#include "core/Format.h"
#include "core/Translations.h"

#include <QTime>

namespace ovd {
namespace {

using namespace ProcessState;

constexpr std::uint32_t kSecondsPerDay = 86400;
// The shared state table's code of an enabled process that is not running.
constexpr std::uint8_t kEnabled = 2;

TCommandCheck Refused(const TRyndoCheckInput& in)
{
    return {false, in.Refusal};
}

TCommandCheck Translated(bool allowed, const char* hint)
{
    return {allowed, TranslateText(QString::fromLatin1(hint))};
}

bool IsBusy(std::uint8_t state)
{
    return state == Starting || state == Stopping;
}

}  // namespace

TCommandCheck RyndoEqualiseStartCheck(TRyndoModel model, const TRyndoCheckInput& in, bool accepts192)
{
    if (in.Refused)
        return Refused(in);
    if (IsBusy(in.State))
        return {false, QString()};
    bool allowed = false;
    switch (model) {
    case TRyndoModel::Jarol:
        allowed = in.StartAllowed == 1;
        break;
    case TRyndoModel::Kemba:
        allowed = in.StartAllowed == 191 || (accepts192 && in.StartAllowed == 192);
        break;
    default:
        allowed = in.StartAllowed == 191;
        break;
    }
    return {allowed, in.StartAllowedHint};
}

TCommandCheck RyndoEqualiseStopCheck(const TRyndoCheckInput& in)
{
    if (in.Refused)
        return Refused(in);
    switch (in.State) {
    case Disabled:
    case kEnabled:
    case Inactive:
    case Failed:
        return Translated(false, "Cannot stop equalise because it is not active.");
    case Starting:
    case Stopping:
        return {false, QString()};
    default:
        return Translated(true, "Stop Equalise.");
    }
}

TCommandCheck RyndoFastChargeStopCheck(TRyndoModel model, const TRyndoCheckInput& in)
{
    if (in.Refused)
        return Refused(in);
    // The Hesta and Kemba may be stopped while a charge waits to begin.
    const bool pendingStoppable = model == TRyndoModel::Hesta || model == TRyndoModel::Kemba;
    switch (in.State) {
    case Pending:
        if (pendingStoppable)
            break;
        [[fallthrough]];
    case Disabled:
    case kEnabled:
    case Stopping:
    case Inactive:
    case Unknown:
        return Translated(false, "Cannot stop fast charge because it is not active.");
    default:
        break;
    }
    return Translated(true, "Stop Fast Charge.");
}

TCommandCheck RyndoBatteryTestStartCheck(TRyndoModel model, const TRyndoCheckInput& in)
{
    if (in.Refused)
        return Refused(in);
    if (in.State == Starting)
        return Translated(false, "Cannot start a battery test because the battery test is already starting.");
    const int allowedValue = model == TRyndoModel::Jarol ? 1 : 191;
    return {in.StartAllowed == allowedValue, in.StartAllowedHint};
}

TCommandCheck RyndoBatteryTestStopCheck(const TRyndoCheckInput& in)
{
    if (in.Refused)
        return Refused(in);
    if (in.State == Stopping)
        return Translated(false, "Cannot stop a battery test because it is already stopping.");
    if (in.State == Active)
        return Translated(true, "Stop Battery Test.");
    return Translated(false, "Cannot stop a battery test because it is not active.");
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
    const TTexts& texts = kTexts[static_cast<int>(model)];
    if (in.Refused)
        return Refused(in);
    if (in.State != Failed)
        return Translated(false, texts.NotFailed);
    if (resetBusy)
        return Translated(false, texts.Busy);
    return Translated(true, "Reset Battery Test Fail Alarm.");
}

QString GelvoLockoutText(std::uint32_t seconds)
{
    const std::uint32_t days = seconds / kSecondsPerDay;
    const QString time =
        QTime(0, 0).addSecs(static_cast<int>(seconds % kSecondsPerDay)).toString(GetFormatSettings().LongTimeFormat);
    if (days == 0)
        return time;
    const char* format = days == 1 ? "%d day, %s" : "%d days, %s";
    return TranslateFormat(QString::fromLatin1(format), {static_cast<int>(days), time});
}

}  // namespace ovd
