/*
 * Narrows a range of log positions by bisection until a record of TargetTime's second turns up or
 * the range can shrink no further. Execute reads the two end numbers and InitSearch sets the
 * range; then Probe and Compare alternate, Compare running when a read completes and either ending
 * through Found or starting the next Probe. Low, High and Middle carry the range from one request
 * to the next. A failed read fails the command.
 */
#include "polling/FindAgedLogEntryCommand.h"

#include "core/VexUtils.h"
#include "mib/MibObject.h"

#include <cmath>

namespace ovd {

namespace {

// Records are stamped to the second: a record of the target's second is the one looked for.
bool IsSameLoggedSecond(TDateTime a, TDateTime b)
{
    // A TDateTime counts days, so the product is seconds; rounding both sides keeps floating-point
    // error from making equal stamps differ.
    return std::llround(a * 86400.0) == std::llround(b * 86400.0);
}

}  // namespace

TFindAgedLogEntryCommand::TFindAgedLogEntryCommand(bool preferLater, TMibObject* earliestObject,
                                                   TMibObject* latestObject)
    : PreferLater(preferLater), LatestObject(latestObject), EarliestObject(earliestObject)
{
}

TFindAgedLogEntryCommand::~TFindAgedLogEntryCommand() = default;

int TFindAgedLogEntryCommand::GetLatestNumber() const
{
    return LatestObject->GetIntegerValue();
}

int TFindAgedLogEntryCommand::GetEarliestNumber() const
{
    return EarliestObject->GetIntegerValue();
}

void TFindAgedLogEntryCommand::InitSearch()
{
    Low = GetEarliestNumber();
    High = GetUpperBound();
    Middle = (Low + High) / 2;
}

void TFindAgedLogEntryCommand::Execute()
{
    FObjects.Clear();
    FObjects.Add(LatestObject);
    FObjects.Add(EarliestObject);
    Request.Read(*this, FObjects,
                 {.Complete =
                      [this] {
                          InitSearch();
                          Probe(Middle);
                      },
                  .Error = [this](const QString&) { CommandFailed(QString()); },
                  .Processing = [this] { NotifyStarted(); }});
}

void TFindAgedLogEntryCommand::Probe(int position)
{
    TimeObject = CreateTimeObject(ToLogNumber(position));
    FObjects.Clear();
    FObjects.Add(TimeObject.get());
    FObjects.Add(EarliestObject);
    Request.Read(*this, FObjects,
                 {.Complete = [this] { Compare(); },
                  .Error = [this](const QString&) { CommandFailed(QString()); },
                  .Processing = [this] { NotifyStarted(); }});
}

void TFindAgedLogEntryCommand::Compare()
{
    const TDateTime recordTime = UnixTimeToDateTime(TimeObject->GetCardinalValue());
    // The list holds TimeObject's raw pointer, so it is emptied before the object is freed.
    FObjects.Clear();
    TimeObject.reset();
    if (IsSameLoggedSecond(recordTime, TargetTime)) {
        Found(Middle);
        return;
    }
    // Both are taken before the bounds move: with Low 5 and High 6, Middle is 5, and a record
    // later than the target would set High to 5 and lose position 6.
    const bool narrowest = High - Low <= 1;
    const int nearest = PreferLater ? High : Low;
    // With positions 1 to 10, Middle starts at 5; a record earlier than the target there makes Low
    // 5 and Middle 7.
    if (recordTime >= TargetTime) {
        High = Middle;
        Middle = (Low + Middle) / 2;
    } else {
        Low = Middle;
        Middle = (High + Middle) / 2;
    }
    if (narrowest)
        Found(nearest);
    else if (Middle == GetEarliestNumber())
        Found(GetEarliestNumber());
    else
        Probe(Middle);
}

void TFindAgedLogEntryCommand::Found(int position)
{
    if (OnFound)
        OnFound(Handle, ToLogNumber(position));
    CommandComplete();
}

}  // namespace ovd
