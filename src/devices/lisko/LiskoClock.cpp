/*
 * Keeps the device's clock in step with the computer's through two pairs of objects made from the
 * same two items. One pair is registered in real-time list 1 and brings in the device's date and
 * time; the other is handed to the command that sets them. Each real-time notification leads to
 * CheckClock, which compares the clocks in days and queues at most one update at a time.
 * UpdateInProgress holds further checks back until the command succeeds, fails or polling is
 * disabled.
 */
#include "devices/lisko/LiskoClock.h"

#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "core/Translations.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/FormatClockError.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/Rps.h"
#include "devices/framework/ShellState.h"
#include "mib/MibSpec.h"
#include "mib/RpsMibObject.h"
#include "polling/OvdCommands.h"

#include <cmath>

namespace ovd {
namespace {

constexpr double kClockSecondsPerDay = 86400.0;
const QString kClockDateName = QStringLiteral("csys-Date");
const QString kClockTimeName = QStringLiteral("csys-Time");
// The event log's "initiated from" of a change the program made by itself.
constexpr std::uint8_t kClockSetByProgram = 4;

}  // namespace

TLiskoClock::~TLiskoClock()
{
    Destroying = true;
    DestroyMibObjects();
}

void TLiskoClock::MibSpecAvailable()
{
    const TMibSpec* spec = Device.GetInterfaceSpec();
    // Without a specification ObjectsCreated stays false, which keeps CheckClock and
    // DestroyMibObjects away from the null pointers.
    if (!spec)
        return;
    PcDate = std::make_unique<TRpsDateMibObject>(spec->GetItemSpec(kClockDateName));
    PcTime = std::make_unique<TRpsTimeMibObject>(spec->GetItemSpec(kClockTimeName));
    DeviceDate = NewRealTimeObject(kClockDateName);
    DeviceTime = NewRealTimeObject(kClockTimeName);
    RegisterPolledObject(kPollRealTime1, DeviceDate.get());
    RegisterPolledObject(kPollRealTime1, DeviceTime.get());
    ObjectsCreated = true;
}

void TLiskoClock::CheckClock()
{
    if (!ObjectsCreated || !GetAppConfig().GetEnableRpsClockUpdates())
        return;
    if (UpdateInProgress || IsApplicationClosing() || !DeviceDate->GetValueIsSet() || !DeviceTime->GetValueIsSet())
        return;
    // Both parts are brought to days: a device date of 1 and a time of 43200 give
    // kUnixEpochDateTime + 1.5.
    const TDateTime deviceClock =
        DeviceDate->GetIntegerValue() + kUnixEpochDateTime + DeviceTime->GetIntegerValue() / kClockSecondsPerDay;
    const double difference = NowDateTime() - deviceClock;
    // The accuracy is in seconds, so a setting of 60 is compared as 60 / 86400, about 0.0007 day.
    // The absolute value treats a fast clock like a slow one.
    if (std::fabs(difference) < GetAppConfig().GetRpsClockAccuracy() / kClockSecondsPerDay)
        return;
    auto command = std::make_unique<TCRpsSetClock>(PcTime.get(), PcDate.get());
    command->SessionKind = skAnySession;
    const std::weak_ptr<int> life = FLife.Watch();
    command->SetOnSuccess([this, life](TCommandHandle) {
        if (!life.expired())
            ClockSet(Difference);
    });
    // Not logged: the next poll that finds the clock out tries again.
    command->SetOnFailure([this, life](TCommandHandle, const QString&) {
        if (!life.expired())
            UpdateInProgress = false;
    });
    // Both fields are set before the command is queued: the success callback reads Difference, and
    // a flag raised after an early end would block every later check.
    Difference = difference;
    UpdateInProgress = true;
    ClockHandle = Rps.AddCommand(std::move(command));
}

void TLiskoClock::ClockSet(double difference)
{
    UpdateInProgress = false;
    const QString na = TranslateText(QStringLiteral("N/A"));
    GetDeviceEventLog().LogConfigChange(
        Rps.RpsId, kClockSetByProgram, NowDateTime(),
        TranslateFormat(QStringLiteral("Lisko Clock Updated. %s"), {FormatClockError(difference)}), na, na, 0, nullptr,
        -1, true);
}

void TLiskoClock::DestroyMibObjects()
{
    if (!ObjectsCreated)
        return;
    // The poll list was given raw pointers, so the objects leave it before they are freed.
    UnregisterPolledObject(kPollRealTime1, DeviceDate.get());
    UnregisterPolledObject(kPollRealTime1, DeviceTime.get());
    PcDate.reset();
    PcTime.reset();
    DeviceDate.reset();
    DeviceTime.reset();
    ObjectsCreated = false;
}

}  // namespace ovd
