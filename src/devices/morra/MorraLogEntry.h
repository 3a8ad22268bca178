#pragma once
// The Morra battery monitor's log types and the analogue and discharge log records that its log
// uploaders hand to the database.

#include "core/DateTime.h"

#include <array>
#include <cstdint>

namespace ovd {

// Stored as the log type id of the Morra analogue value rows.
enum class TMorraLogType : std::uint8_t {
    ltOVD2Logged,  // values the program polled itself
    ltWeeklyFloat,
    ltYearlyFloat,
    ltFullDischarge,
    ltPartialDischargeA,
    ltPartialDischargeB,
};

// Stands for a missing value in Morra record numbers and time stamps.
constexpr int kMorraMissingValue = -1;

constexpr int kMorraBlocsPerString = 25;

class TAnalogLogEntry {
public:
    virtual ~TAnalogLogEntry() = default;
    TAnalogLogEntry() = default;
    TAnalogLogEntry(const TAnalogLogEntry&) = delete;
    TAnalogLogEntry& operator=(const TAnalogLogEntry&) = delete;

    // Copies every field this class has; a discharge entry also copies its own from another one.
    virtual void Assign(const TAnalogLogEntry& source);

    std::uint32_t RecordNumber = 0;
    int StringNumber = 0;
    TDateTime TimeStamp = 0;
    float Current = 0;
    float StringTemperature = 0;
    float AmbientTemperature = 0;
    // Blocs 1..25 of the string at indexes 0..24.
    std::array<float, kMorraBlocsPerString> BlocVoltages{};
};

class TDischargeLogEntry : public TAnalogLogEntry {
public:
    void Assign(const TAnalogLogEntry& source) override;

    int DischargeNumber = 0;
    float AmpHours = 0;
};

}  // namespace ovd
