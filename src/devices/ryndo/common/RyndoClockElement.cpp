/*
 * Keeps a device's clock in step with the computer's. While clock updates are enabled, the element
 * holds two objects for the same clock item: one polled to learn the device's time, one used to
 * write the new time. CheckClock compares the polled time with the computer's and queues a set
 * command when they differ too much; success is logged as a configuration change. UpdateBinding
 * must have bound the objects first, otherwise a check does nothing.
 */
#include "devices/ryndo/common/RyndoClockElement.h"

#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "core/Translations.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/FormatClockError.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/RpsMibObject.h"
#include "polling/OvdCommands.h"

#include <cmath>
#include <cstdint>

namespace ovd {
namespace {

constexpr double kSecondsPerDay = 86400.0;
// The event log's "initiated from" of a change the program made by itself.
constexpr std::uint8_t kInitiatedByProgram = 4;
const QString kSupervisoryTime = QStringLiteral("r-Supervisory-Module-Time");

}  // namespace

// Bound makes this harmless when DestroyMibObjects has already unbound.
TRyndoClockElement::~TRyndoClockElement()
{
    Unbind();
}

QString TRyndoClockElement::ClockItemName() const
{
    return kSupervisoryTime;
}

// The supervisory module's time wins when the interface has both items.
QString TKembaClockElement::ClockItemName() const
{
    return HasMibObject(kSupervisoryTime) ? kSupervisoryTime : QStringLiteral("r-Controller-Time");
}

// Can be called repeatedly: it acts only when the setting and Bound disagree. Without a MibSpec
// the element stays unbound until a later call.
void TRyndoClockElement::UpdateBinding()
{
    const bool enabled = GetAppConfig().GetEnableRpsClockUpdates();
    if (enabled && !Bound && Rps.MibSpec) {
        const QString name = ClockItemName();
        DeviceTimeObject = CreateRealTimeObject(name);
        RegisterRealTime2Object(DeviceTimeObject);
        SetTimeObject = Rps.MibSpec->CreateMibObjectOfClass(name, MibObjectClassOf<TDateTimeMibObject>());
        Bound = true;
    } else if (!enabled && Bound) {
        Unbind();
    }
}

void TRyndoClockElement::Unbind()
{
    if (!Bound)
        return;
    // Polling must let go of the object before it is released.
    UnregisterRealTime2Object(DeviceTimeObject);
    ReleaseMibObject(DeviceTimeObject);
    SetTimeObject.reset();
    Bound = false;
}

// A nonzero CommandHandle means a command is still pending, so no second one is queued.
void TRyndoClockElement::CheckClock()
{
    if (!Bound || CommandHandle != 0 || !GetAppConfig().GetEnableRpsClockUpdates()
        || !DeviceTimeObject->GetValueIsSet())
        return;
    // Date-times count in days. Fractions are dropped: with an accuracy of 5, a drift of 5.9 s
    // gives 5 and passes, 6.5 s gives 6 and is corrected.
    const auto seconds =
        static_cast<std::int64_t>(std::trunc(std::fabs(NowDateTime() - DeviceTimeObject->GetDateTimeValue()) * kSecondsPerDay));
    // As 64-bit numbers: a negative setting always counts as exceeded.
    if (seconds <= static_cast<std::int64_t>(GetAppConfig().GetRpsClockAccuracy()))
        return;
    // Signed, unlike the check above: positive when the computer is ahead. Kept for the log text.
    Difference = NowDateTime() - DeviceTimeObject->GetDateTimeValue();
    // The copy the command keeps reads the computer's time when it is written.
    auto command = std::make_unique<TCSetObject>(*SetTimeObject);
    command->SessionKind = skAnySession;
    command->StatusText = TranslateText(QStringLiteral("Updating the clock."));
    // The callbacks may run after this element is gone; they test this before touching it.
    const std::weak_ptr<int> life = FLife.Watch();
    command->SetOnSuccess([this, life](TCommandHandle) {
        if (!life.expired())
            ClockUpdated();
    });
    command->SetOnFailure([this, life](TCommandHandle, const QString&) {
        // Silent: the next check tries again.
        if (!life.expired())
            CommandHandle = 0;
    });
    CommandHandle = Rps.AddCommand(std::move(command));
}

void TRyndoClockElement::ClockUpdated()
{
    const TDateTime now = NowDateTime();
    CommandHandle = 0;
    const QString text = TranslateFormat(QStringLiteral("Clock Updated. %s"), {FormatClockError(Difference)});
    const QString na = TranslateText(QStringLiteral("N/A"));
    GetDeviceEventLog().LogConfigChange(Rps.RpsId, kInitiatedByProgram, now, text, na, na, 0, nullptr, -1, true);
}

// With Bound cleared, a later UpdateBinding creates the objects anew.
void TRyndoClockElement::DestroyMibObjects()
{
    Unbind();
    TMiniElement::DestroyMibObjects();
}

}  // namespace ovd
