/*
 * Turns a device's alarm states into two lamp colours and shows them as drawn discs on two labels.
 * AlarmLamps works only from the states and the dark phase; Show applies its result and starts or
 * stops the flash timer, and Flash flips the phase and shows again. The pair does not connect its
 * timer, so its user has to route each timeout to Flash with the device. TDataAgeTimer is separate
 * and sends the browser a status message.
 */
#include "app/pages/AlarmLamps.h"

#include "alarms/RpsAlarmList.h"
#include "app/pages/SystemFrm.h"
#include "devices/framework/Rps.h"
#include "platform/Messages.h"

#include <QLabel>
#include <QPainter>

namespace ovd {
namespace {

constexpr std::uint8_t kUnacknowledgedMajor = 5;
constexpr std::uint8_t kUnacknowledgedMinor = 4;
// Above it an alarm is unacknowledged.
constexpr std::uint8_t kHighestAcknowledged = 3;

const QColor kLampRed(0xFF, 0x00, 0x00);
const QColor kLampYellow(0xFF, 0xFF, 0x00);
const QColor kLampGrey(0x80, 0x80, 0x80);

}  // namespace

std::optional<TRpsAlarmStates> RpsAlarmStatesOf(TRps& rps)
{
    const TRpsAlarmList* list = rps.GetRpsAlarmList();
    if (!list)
        return std::nullopt;
    return TRpsAlarmStates{
        .Overall = list->GetAlarmState(), .Major = list->GetMajorAlarmState(), .Minor = list->GetMinorAlarmState()};
}

TAlarmLamps AlarmLamps(const TRpsAlarmStates& states, bool dark)
{
    TAlarmLamps lamps;
    lamps.Flashing = states.Overall > kHighestAcknowledged;
    const bool off = lamps.Flashing && dark;
    // With Overall 5, Major 5 and Minor 1 in the dark phase, the urgent lamp turns grey while the
    // acknowledged non-urgent one stays yellow.
    const bool urgentLit = states.Major != 0 && !(off && states.Major == kUnacknowledgedMajor);
    const bool nonUrgentLit = states.Minor != 0 && !(off && states.Minor == kUnacknowledgedMinor);
    lamps.Urgent = urgentLit ? kLampRed : kLampGrey;
    lamps.NonUrgent = nonUrgentLit ? kLampYellow : kLampGrey;
    return lamps;
}

QPixmap LampPixmap(const QColor& colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(colour);
    // At size 16 the disc is 13 wide and starts at 1, which keeps its outline inside the pixmap.
    painter.drawEllipse(1, 1, size - 3, size - 3);
    return pixmap;
}

TAlarmLampPair::TAlarmLampPair(QLabel* urgent, QLabel* nonUrgent, int size)
    : FUrgent(urgent), FNonUrgent(nonUrgent), FSize(size), FShown(AlarmLamps({}, false))
{
    FlashTimer.setInterval(kAlarmLampFlashMs);
    FUrgent->setPixmap(LampPixmap(FShown.Urgent, FSize));
    FNonUrgent->setPixmap(LampPixmap(FShown.NonUrgent, FSize));
}

void TAlarmLampPair::Show(TRps& rps)
{
    FShown = AlarmLamps(RpsAlarmStatesOf(rps).value_or(TRpsAlarmStates{}), FDark);
    FUrgent->setPixmap(LampPixmap(FShown.Urgent, FSize));
    FNonUrgent->setPixmap(LampPixmap(FShown.NonUrgent, FSize));
    // Clearing the phase makes the next unacknowledged alarm start lit. A running timer is left
    // alone, because starting it again would put off its next tick each time Show is called.
    if (!FShown.Flashing) {
        FlashTimer.stop();
        FDark = false;
    } else if (!FlashTimer.isActive()) {
        FlashTimer.start();
    }
}

void TAlarmLampPair::Flash(TRps& rps)
{
    FDark = !FDark;
    Show(rps);
}

TDataAgeTimer::TDataAgeTimer(TSystemForm& page) : FPage(page)
{
    setInterval(1000);
}

void TDataAgeTimer::Follow(bool valuesKnown)
{
    if (valuesKnown) {
        start();
    } else if (isActive()) {
        // Stopped first, then one last tick, so that the browser also hears that the values are no
        // longer known.
        stop();
        Tick();
    }
}

void TDataAgeTimer::Tick()
{
    // The cast gives null for a browser that is absent or not an observer, and the tick then does
    // nothing.
    if (auto* observer = dynamic_cast<IRpsObserver*>(FPage.Browser())) {
        TMessage message;
        message.Msg = WM_RPS_STATUS_CHANGED;
        observer->RpsMessage(message);
    }
}

}  // namespace ovd
