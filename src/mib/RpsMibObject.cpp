/*
 * Answers reads of a date, time or date-time object from the local clock. Raw reads store the
 * current value first and then let the base class deliver it. The integer reads of the date and
 * time objects return the clock's number directly, while the date-time object stores before each
 * read it overrides.
 */
#include "mib/RpsMibObject.h"

#include "mib/MibClock.h"

#include <cmath>

namespace ovd {

namespace {

constexpr double kSecondsPerDay = 86400.0;

std::int32_t DaysSince1970()
{
    // Truncating drops the time of day, so morning and evening of one date give the same number.
    return static_cast<std::int32_t>(std::trunc(GetMibLocalNow()) - kUnixEpochDateTime);
}

std::int32_t SecondsSinceMidnight()
{
    const TDateTime now = GetMibLocalNow();
    // The fraction of the day in seconds, cut to a whole number: 0.75 gives 64800, and the result
    // stays below 86400.
    return static_cast<std::int32_t>((now - std::trunc(now)) * kSecondsPerDay);
}

// The reads are const, but a clock object's value is the clock: storing it is no change that a
// holder could see.
template <class T>
T& Writable(const T& object)
{
    return const_cast<T&>(object);
}

}  // namespace

TRpsDateMibObject::TRpsDateMibObject() = default;

TRpsDateMibObject::TRpsDateMibObject(TMibObjectSpec& spec) : TMibObject(spec)
{
    MarkValueSet();
}

TRpsDateMibObject::TRpsDateMibObject(TMibObjectSpec& spec, const QList<int>& indices) : TMibObject(spec, indices)
{
    MarkValueSet();
}

std::optional<QByteArray> TRpsDateMibObject::GetRawValue() const
{
    Writable(*this).SetIntegerValue(DaysSince1970());
    return TMibObject::GetRawValue();
}

std::int32_t TRpsDateMibObject::GetIntegerValue() const
{
    // The default constructor does not mark the value as set, and nothing is stored on this path,
    // so the read marks it.
    Writable(*this).MarkValueSet();
    return DaysSince1970();
}

TRpsTimeMibObject::TRpsTimeMibObject() = default;

TRpsTimeMibObject::TRpsTimeMibObject(TMibObjectSpec& spec) : TMibObject(spec)
{
    MarkValueSet();
}

TRpsTimeMibObject::TRpsTimeMibObject(TMibObjectSpec& spec, const QList<int>& indices) : TMibObject(spec, indices)
{
    MarkValueSet();
}

std::optional<QByteArray> TRpsTimeMibObject::GetRawValue() const
{
    Writable(*this).SetIntegerValue(SecondsSinceMidnight());
    return TMibObject::GetRawValue();
}

std::int32_t TRpsTimeMibObject::GetIntegerValue() const
{
    Writable(*this).MarkValueSet();
    return SecondsSinceMidnight();
}

TDateTimeMibObject::TDateTimeMibObject() = default;

TDateTimeMibObject::TDateTimeMibObject(TMibObjectSpec& spec) : TMibObject(spec)
{
    MarkValueSet();
}

TDateTimeMibObject::TDateTimeMibObject(TMibObjectSpec& spec, const QList<int>& indices) : TMibObject(spec, indices)
{
    MarkValueSet();
}

void TDateTimeMibObject::StoreNow() const
{
    // Must run before the base class's read, which would otherwise work from the value an earlier
    // read stored.
    Writable(*this).SetDateTimeValue(GetMibLocalNow());
}

std::optional<QByteArray> TDateTimeMibObject::GetRawValue() const
{
    StoreNow();
    return TMibObject::GetRawValue();
}

std::int32_t TDateTimeMibObject::GetIntegerValue() const
{
    StoreNow();
    return TMibObject::GetIntegerValue();
}

std::uint32_t TDateTimeMibObject::GetCardinalValue() const
{
    StoreNow();
    return TMibObject::GetCardinalValue();
}

}  // namespace ovd
