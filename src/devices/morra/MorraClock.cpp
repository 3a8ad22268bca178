/*
 * Settles how the unit's time stamps are to be read and keeps a standalone unit's clock near the
 * computer's. The first real-time poll decides ClockIsUtc, by which GetTimeStamp later converts;
 * that poll and each later one then check the drift if clock updates are on. A drift that is too
 * large queues one set-clock command, and SetPending holds back a second until the first succeeds
 * or fails, or polling is disabled. A success is written to the device event log.
 */
#include "devices/morra/MorraClock.h"

#include "core/AppConfig.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/FormatClockError.h"
#include "devices/framework/ShellState.h"
#include "devices/morra/MorraParts.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/RpsMibObject.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace ovd {
namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kMinutesPerDay = 1440.0;
// The event log's "initiated from" of a change the program made by itself.
constexpr std::uint8_t kInitiatedByProgram = 4;
const QString kTimeDate = QStringLiteral("rsv-Time-Date");

}  // namespace

TCMorraSetClock::TCMorraSetClock(const TMibObject& setValue) : TCRpsSetClock(&setValue, nullptr)
{
    SessionKind = skAnySession;
}

TMorraClock::~TMorraClock()
{
    TMorraClock::DestroyMibObjects();
}

void TMorraClock::MibSpecAvailable()
{
    MakeRealTime2Objects(*this, {{&TimeDate, kTimeDate}});
    // An object apart from the polled TimeDate: it is owned here and serves only as the source of
    // the set-clock command.
    SetValue = Rps.MibSpec->CreateMibObjectOfClass(kTimeDate, MibObjectClassOf<TDateTimeMibObject>());
}

void TMorraClock::DestroyMibObjects()
{
    ReleaseRealTime2Objects(*this, {&TimeDate});
    SetValue.reset();
}

void TMorraClock::RealTime2Available()
{
    DecideUtc();
    RealTime2Changed();
}

void TMorraClock::RealTime2Changed()
{
    if (GetAppConfig().GetEnableRpsClockUpdates() && Morra.GetStandalone())
        CheckClock();
}

TDateTime TMorraClock::GetTimeStamp(const TMibObject& obj) const
{
    return ClockIsUtc ? UtcToLocalDateTime(obj.GetDateTimeValue()) : obj.GetDateTimeValue();
}

bool TMorraClock::ClockNearerUtc(int biasMinutes, int differenceMinutes)
{
    return biasMinutes == 0 || std::abs(differenceMinutes - biasMinutes) < std::abs(differenceMinutes);
}

void TMorraClock::DecideUtc()
{
    // Cleared first, so a standalone unit, or one whose time has not been read, has its stamps
    // left unconverted.
    ClockIsUtc = false;
    if (Morra.GetStandalone())
        return;
    const int bias = GetTimeZoneBias();
    if (bias == 0) {
        ClockIsUtc = true;
        return;
    }
    if (!TimeDate || !TimeDate->GetValueIsSet())
        return;
    // Unit minus computer in whole minutes. With a bias of 300 and a difference of 298 the clock
    // is 2 minutes from UTC but 298 from local time, so it counts as UTC. An equal distance counts
    // as local.
    const auto difference = static_cast<int>(std::lround((TimeDate->GetDateTimeValue() - NowDateTime()) * kMinutesPerDay));
    ClockIsUtc = ClockNearerUtc(bias, difference);
}

void TMorraClock::CheckClock()
{
    if (SetPending || IsApplicationClosing() || !TimeDate || !TimeDate->GetValueIsSet() || !SetValue)
        return;
    const auto drift = static_cast<float>(NowDateTime() - TimeDate->GetDateTimeValue());
    // The accuracy is in seconds and the drift in days: an accuracy of 60 lets a drift below about
    // 0.0007 days pass.
    if (std::fabs(drift) < GetAppConfig().GetRpsClockAccuracy() / kSecondsPerDay)
        return;
    auto command = std::make_unique<TCMorraSetClock>(*SetValue);
    // The command may finish after this element is gone; the callbacks test the token before they
    // touch any member.
    const std::weak_ptr<int> life = FLife.Watch();
    command->SetOnSuccess([this, life](TCommandHandle) {
        if (!life.expired())
            ClockSet();
    });
    command->SetOnFailure([this, life](TCommandHandle, const QString&) {
        // The next real-time poll tries again while the drift stays too large.
        if (!life.expired())
            SetPending = false;
    });
    SetPending = true;
    Drift = drift;
    Handle = Rps.AddCommand(std::move(command));
}

void TMorraClock::ClockSet()
{
    SetPending = false;
    const QString text = TranslateFormat(QStringLiteral("Morra Clock Updated. %s"), {FormatClockError(Drift)});
    const QString na = TranslateText(QStringLiteral("N/A"));
    GetDeviceEventLog().LogConfigChange(Rps.RpsId, kInitiatedByProgram, NowDateTime(), text, na, na, 0, nullptr, -1,
                                        true);
}

}  // namespace ovd
