/*
 * Copies log records field by field through a virtual Assign, so code holding base references
 * copies as much as the two entries share.
 */
#include "devices/framework/MorraLogEntry.h"

namespace ovd {

void TAnalogLogEntry::Assign(const TAnalogLogEntry& source)
{
    RecordNumber = source.RecordNumber;
    StringNumber = source.StringNumber;
    TimeStamp = source.TimeStamp;
    Current = source.Current;
    StringTemperature = source.StringTemperature;
    AmbientTemperature = source.AmbientTemperature;
    BlocVoltages = source.BlocVoltages;
}

void TDischargeLogEntry::Assign(const TAnalogLogEntry& source)
{
    TAnalogLogEntry::Assign(source);
    // From a plain analogue entry the cast gives null, and the discharge fields keep their earlier
    // values.
    if (const auto* discharge = dynamic_cast<const TDischargeLogEntry*>(&source)) {
        DischargeNumber = discharge->DischargeNumber;
        AmpHoursDischarged = discharge->AmpHoursDischarged;
    }
}

}  // namespace ovd
