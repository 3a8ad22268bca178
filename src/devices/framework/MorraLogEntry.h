#pragma once
// The analogue and discharge log records of a Morra battery monitor: filled by its log uploaders and
// by the program's own sampling, and copied by the database items that store them.

#include "core/DateTime.h"

#include <array>
#include <cstdint>

namespace ovd {

// Stands for a missing value in Morra record numbers and time stamps, and ends the blocs present.
constexpr int kMorraMissingValue = -1;
// The record number of the rows the program samples itself.
constexpr int kMorraOwnRecordNumber = -2;
// A bloc voltage the unit could not read.
constexpr int kMorraInvalidBlocVoltage = 65535;

constexpr int kMorraBlocsPerString = 25;

class TAnalogLogEntry {
public:
    virtual ~TAnalogLogEntry() = default;
    TAnalogLogEntry() = default;
    TAnalogLogEntry(const TAnalogLogEntry&) = delete;
    TAnalogLogEntry& operator=(const TAnalogLogEntry&) = delete;

    // Copies every field this class has; a discharge entry also copies its own from another one.
    virtual void Assign(const TAnalogLogEntry& source);

    int RecordNumber = 0;
    int StringNumber = 0;
    TDateTime TimeStamp = 0;
    float Current = 0;
    float StringTemperature = 0;
    float AmbientTemperature = 0;
    // Blocs 1..25 of the string at indexes 0..24, in mV; the first -1 ends the blocs present.
    std::array<int, kMorraBlocsPerString> BlocVoltages = MissingBlocs();

private:
    static constexpr std::array<int, kMorraBlocsPerString> MissingBlocs()
    {
        std::array<int, kMorraBlocsPerString> blocs{};
        blocs.fill(kMorraMissingValue);
        return blocs;
    }
};

class TDischargeLogEntry : public TAnalogLogEntry {
public:
    void Assign(const TAnalogLogEntry& source) override;

    int DischargeNumber = 0;
    std::uint32_t AmpHoursDischarged = 0;
};

}  // namespace ovd
