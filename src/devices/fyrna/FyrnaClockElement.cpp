/*
 * Compares the controller's clock with the computer's after each real-time group 1 reading and
 * queues a command to set it when the two are too far apart. RealTime1Changed leads to
 * CheckAndSet, which lets CheckClock work out the drift and FyrnaClockWrites choose between date
 * and time. Pending allows one correction at a time, and the command's callbacks clear it. Two
 * objects hold the polled date and time, while two separate writers are given to the command.
 */
#include "devices/fyrna/FyrnaClockElement.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/FormatClockError.h"
#include "devices/framework/Rps.h"
#include "devices/framework/ShellState.h"
#include "mib/MibSpec.h"
#include "mib/RpsMibObject.h"
#include "polling/OvdCommands.h"

#include <cmath>

namespace ovd {
namespace {

constexpr double kSecondsPerDay = 86400.0;
const QString kDateName = QStringLiteral("csys-Date-Set");
const QString kTimeName = QStringLiteral("csys-Time-Set");
// The event log's "initiated from" of a change the program made by itself.
constexpr std::uint8_t kInitiatedByProgram = 4;

}  // namespace

TFyrnaClockWrites FyrnaClockWrites(double difference, int dayDifference, double accuracy)
{
    // On the same calendar day the date is already right, so only the time is written.
    if (dayDifference == 0)
        return {.Date = false, .Time = true};
    double whole = 0;
    const double fraction = std::modf(std::fabs(difference), &whole);
    return {.Date = true, .Time = !(std::fabs(fraction - 1) < accuracy)};
}

TFyrnaClockElement::~TFyrnaClockElement()
{
    if (Pending && !Started)
        Rps().CancelCommand(ClockHandle);
}

void TFyrnaClockElement::MibSpecAvailable()
{
    TIMibSpec* spec = Device().GetConfigMibSpec();
    // Interfaces without the clock items have no clock to keep.
    if (!spec || !spec->HasMibComponent(kDateName) || !spec->HasMibComponent(kTimeName))
        return;
    DateObject = GetUnpolledObject(kDateName);
    TimeObject = GetUnpolledObject(kTimeName);
    RegisterRealTime1(DateObject);
    RegisterRealTime1(TimeObject);
    DateWriter = std::make_unique<TRpsDateMibObject>(spec->GetItemSpec(kDateName));
    TimeWriter = std::make_unique<TRpsTimeMibObject>(spec->GetItemSpec(kTimeName));
    // Set last, once the objects and writers exist. Without the clock items it stays false, and
    // neither RealTime1Changed nor DestroyMibObjects touches the null pointers.
    Bound = true;
}

void TFyrnaClockElement::RealTime1Changed()
{
    // The setting is looked up at each reading, so switching it takes effect with the next one.
    if (Bound && GetAppConfig().GetEnableRpsClockUpdates())
        CheckAndSet();
}

bool TFyrnaClockElement::CheckClock()
{
    // The date object counts days from the Unix epoch and the time object counts seconds within
    // the day. A time of 43200 adds 0.5, which is noon.
    const TDateTime deviceTime =
        DateObject->GetIntegerValue() + kUnixEpochDateTime + TimeObject->GetIntegerValue() / kSecondsPerDay;
    const TDateTime now = NowDateTime();
    Difference = now - deviceTime;
    // Counts midnights crossed, not elapsed time: with the computer at 00:00:05 and the device at
    // 23:59:55 the evening before, the drift is 10 seconds but DayDifference is 1, so the date is
    // written too.
    DayDifference = static_cast<int>(std::trunc(now) - std::trunc(deviceTime));
    return std::fabs(Difference) < GetAppConfig().GetRpsClockAccuracy() / kSecondsPerDay;
}

void TFyrnaClockElement::CheckAndSet()
{
    // Both values must have been read, since an unset one would look like a huge drift.
    if (Pending || IsApplicationClosing() || !DateObject->GetValueIsSet() || !TimeObject->GetValueIsSet())
        return;
    if (CheckClock())
        return;
    // Uses the Difference and DayDifference that CheckClock has just stored. The accuracy is
    // configured in seconds and converted to days to match them.
    const TFyrnaClockWrites writes =
        FyrnaClockWrites(Difference, DayDifference, GetAppConfig().GetRpsClockAccuracy() / kSecondsPerDay);
    auto command = std::make_unique<TCRpsSetClock>(writes.Time ? TimeWriter.get() : nullptr,
                                                   writes.Date ? DateWriter.get() : nullptr);
    command->SessionKind = skAnySession;
    // The command can outlive this element, so each callback tests the token before it touches a
    // member.
    const std::weak_ptr<int> life = FLife.Watch();
    command->SetOnStarted([this, life](TCommandHandle) {
        if (life.expired())
            return;
        Started = true;
        Rps().SetStatusText(TranslateText(QStringLiteral("Updating the clock.")));
    });
    // Copied, so that the log gives the drift this command was queued for even if a later check
    // has overwritten Difference.
    const double difference = Difference;
    command->SetOnSuccess([this, life, difference](TCommandHandle) {
        if (life.expired())
            return;
        Pending = Started = false;
        const QString na = TranslateText(QStringLiteral("N/A"));
        GetDeviceEventLog().LogConfigChange(
            Rps().RpsId, kInitiatedByProgram, NowDateTime(),
            TranslateFormat(QStringLiteral("Fyrna Clock Updated. %s"), {FormatClockError(difference)}), na, na, 0,
            nullptr, -1, true);
    });
    command->SetOnFailure([this, life](TCommandHandle, const QString&) {
        if (life.expired())
            return;
        Started = true;
        Pending = false;
    });
    // Set before the command is handed over, so that a callback running inside AddCommand would
    // not have its cleared flag overwritten.
    Pending = true;
    ClockHandle = Rps().AddCommand(std::move(command));
}

void TFyrnaClockElement::ResetCommandState()
{
    if (Pending && Started)
        Rps().CancelCommand(ClockHandle);
    Pending = Started = false;
}

void TFyrnaClockElement::DestroyMibObjects()
{
    ResetCommandState();
    if (!Bound)
        return;
    UnregisterRealTime1(DateObject);
    UnregisterRealTime1(TimeObject);
    DateObject = TimeObject = nullptr;
    DateWriter.reset();
    TimeWriter.reset();
    Bound = false;
}

}  // namespace ovd
