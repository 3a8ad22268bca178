/*
 * Writes the reset item to the device and tracks the write in Resetting. MibSpecAvailable must
 * have created ResetObject first; until then a reset request does nothing. Either handler, or the
 * end of polling, lowers the flag.
 */
#include "devices/lisko/LiskoAlarmResetElement.h"

#include "devices/framework/Rps.h"
#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/LiskoCommands.h"

namespace ovd {

void TLiskoAlarmResetElement::MibSpecAvailable()
{
    ResetObject = NewDefaultObject(QStringLiteral("ragc-Reset-Alarms"));
}

void TLiskoAlarmResetElement::ResetLatchedAlarms()
{
    if (!ResetObject)
        return;
    auto command = std::make_unique<TCLiskoSetCommand>(*ResetObject);
    command->SessionKind = skConnectNow;
    const std::weak_ptr<int> life = FLife.Watch();
    command->SetOnSuccess([this, life](TCommandHandle) {
        if (!life.expired())
            Resetting = false;
    });
    command->SetOnFailure([this, life](TCommandHandle, const QString&) {
        if (life.expired())
            return;
        Resetting = false;
        Rps.NotifyControlStateChanged();
    });
    // Raised before the command is queued, so that a handler running during AddCommand would have
    // the last word.
    Resetting = true;
    ResetHandle = Rps.AddCommand(std::move(command));
    Rps.NotifyControlStateChanged();
}

bool TLiskoAlarmResetElement::HasActiveLatchedAlarms() const
{
    for (const auto& state : Alarms.States) {
        // The kinds table marks codes 11 and 21 as latched, so no other alarm can count here.
        if (state->IsLatched() && state->IsActive())
            return true;
    }
    return false;
}

}  // namespace ovd
