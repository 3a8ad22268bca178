/*
 * Maps a search over a log whose numbers may have wrapped onto a rising range of positions, and
 * makes the time stamp cell for each number tried.
 */
#include "devices/morra/MorraFindCommands.h"

#include "devices/morra/MorraLogRing.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

namespace ovd {

int TMorraFindAgedLogEntryCommand::GetUpperBound() const
{
    // With earliest 65530 and latest 5 the search runs from 65530 to 65541, which stands for
    // record 5.
    return IsWrapped() ? GetLatestNumber() + morralog::kNumbers : GetLatestNumber();
}

int TMorraFindAgedLogEntryCommand::ToLogNumber(int position) const
{
    return IsWrapped() ? morralog::Fold(position) : position;
}

std::unique_ptr<TMibObject> TMorraEventlogFindAgedLogEntryCommand::CreateTimeObject(int logNumber)
{
    return Spec.CreateRecordCell(QStringLiteral("rel-Time-Stamp"), {logNumber});
}

std::unique_ptr<TMibObject> TMorraWeeklylogFindAgedLogEntryCommand::CreateTimeObject(int logNumber)
{
    return Spec.CreateRecordCell(QStringLiteral("rlwflg-Time-Stamp"), {String, logNumber});
}

}  // namespace ovd
