#pragma once
// The LED mapping codes of the alarm entries of the TarselP controllers (Belko, Caspe): whether
// an entry raises an alarm, and how urgent; the channel views show the class as a severity. The
// Abrin knows only the first two codes of the table: 51 urgent, any other non-urgent.

namespace ovd {

enum class TLedMappingClass {
    NoAlarm,
    Urgent,
    NonUrgent,
    // Raised non-urgent, but of no severity in the channel views.
    Other,
};

constexpr int kLedMappingNoAlarm = 50;
constexpr int kLedMappingUrgent = 51;

struct TLedMappingCode {
    int Code;
    TLedMappingClass Class;
};
inline constexpr TLedMappingCode kLedMappingCodes[] = {
    {.Code = kLedMappingNoAlarm, .Class = TLedMappingClass::NoAlarm},
    {.Code = kLedMappingUrgent, .Class = TLedMappingClass::Urgent},
    {.Code = 52, .Class = TLedMappingClass::NonUrgent},
    {.Code = 53, .Class = TLedMappingClass::Urgent},
    {.Code = 54, .Class = TLedMappingClass::NonUrgent},
    {.Code = 55, .Class = TLedMappingClass::Urgent},
    {.Code = 56, .Class = TLedMappingClass::NonUrgent},
    {.Code = 57, .Class = TLedMappingClass::Urgent},
};

constexpr TLedMappingClass LedMappingClassOf(int code)
{
    for (const TLedMappingCode& row : kLedMappingCodes)
        if (row.Code == code)
            return row.Class;
    return TLedMappingClass::Other;
}

constexpr bool IsUrgentLedMapping(int code)
{
    return LedMappingClassOf(code) == TLedMappingClass::Urgent;
}

constexpr bool IsNonUrgentLedMapping(int code)
{
    return LedMappingClassOf(code) == TLedMappingClass::NonUrgent;
}

// The severity a channel view shows: 6 urgent, 4 non-urgent, 0 otherwise.
constexpr int LedMappingSeverity(int code)
{
    switch (LedMappingClassOf(code)) {
    case TLedMappingClass::Urgent:
        return 6;
    case TLedMappingClass::NonUrgent:
        return 4;
    default:
        return 0;
    }
}

}  // namespace ovd
