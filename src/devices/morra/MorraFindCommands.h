#pragma once
// The searches for the first record of a Morra log logged at a given time, over its 16-bit ring:
// a wrapped log is searched as Earliest..Latest + 65536 and the positions folded back. They
// compare the unit's raw time stamps (seconds since 1970), never converted from UTC.

#include "polling/FindAgedLogEntryCommand.h"

namespace ovd {

class TMibSpec;

class TMorraFindAgedLogEntryCommand : public TFindAgedLogEntryCommand {
public:
    TMorraFindAgedLogEntryCommand(const TMibSpec& spec, bool preferUpper, TMibObject* earliestObject,
                                  TMibObject* latestObject)
        : TFindAgedLogEntryCommand(preferUpper, earliestObject, latestObject), Spec(spec)
    {
    }

    virtual bool IsWrapped() const { return GetLatestNumber() < GetEarliestNumber(); }
    int GetUpperBound() const override;
    int ToLogNumber(int position) const override;

protected:
    const TMibSpec& Spec;
};

class TMorraEventlogFindAgedLogEntryCommand : public TMorraFindAgedLogEntryCommand {
public:
    TMorraEventlogFindAgedLogEntryCommand(const TMibSpec& spec, TMibObject* earliestObject, TMibObject* latestObject)
        : TMorraFindAgedLogEntryCommand(spec, false, earliestObject, latestObject)
    {
    }
    std::unique_ptr<TMibObject> CreateTimeObject(int logNumber) override;
};

class TMorraWeeklylogFindAgedLogEntryCommand : public TMorraFindAgedLogEntryCommand {
public:
    TMorraWeeklylogFindAgedLogEntryCommand(const TMibSpec& spec, int string, TMibObject* earliestObject,
                                           TMibObject* latestObject)
        : TMorraFindAgedLogEntryCommand(spec, true, earliestObject, latestObject), String(string)
    {
    }
    std::unique_ptr<TMibObject> CreateTimeObject(int logNumber) override;

    const int String;
};

}  // namespace ovd
