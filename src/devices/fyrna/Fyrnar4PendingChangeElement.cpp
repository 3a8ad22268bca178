/*
 * Joins two kinds of pending write, the base class's own and a channel download, so that callers
 * see one element. The state queries are true when either is, and cancelling or disabling polling
 * reaches both. The download gets its timers, group names and follow-up work through the callbacks
 * given in the constructor.
 */
#include "devices/fyrna/Fyrnar4PendingChangeElement.h"

#include "app/model/GroupNameList.h"
#include "devices/fyrna/FyrnaChannelElement.h"
#include "devices/fyrna/FyrnaReleases.h"

namespace ovd {

TFyrnar4PendingChangeElement::TFyrnar4PendingChangeElement(TFyrnar4& device)
    : TFyrnaPendingChangeElement(device),
      Member(device),
      Download(device, [this] { return Device().GetPollingServices().Timers; },
               {[this] { return Member.GetChannelCount() > 0; },
                [](int group) { return GetGroupNameList().GetGroupName(group); },
                [this] {
                    // The rules are checked first, then the channels take over the changed
                    // configuration, and the Pontal channels are synchronised last. The channel
                    // element may be absent, hence the test.
                    Writer.CheckRules();
                    if (Member.Channels)
                        Member.Channels->Config2Changed();
                    Member.SyncPontalChannels();
                },
                nullptr, false})
{
}

bool TFyrnar4PendingChangeElement::IsWriting() const
{
    return TFyrnaPendingChangeElement::IsWriting() || Download.IsWriting();
}

bool TFyrnar4PendingChangeElement::IsWriteStarted() const
{
    return TFyrnaPendingChangeElement::IsWriteStarted() || Download.IsWriteStarted();
}

void TFyrnar4PendingChangeElement::CancelWrite()
{
    TFyrnaPendingChangeElement::CancelWrite();
    Download.CancelWrite();
}

void TFyrnar4PendingChangeElement::PollingDisabled()
{
    Download.PollingDisabled();
    TFyrnaPendingChangeElement::PollingDisabled();
}

void TFyrnar4PendingChangeElement::CancelPendingChanges()
{
    TFyrnaPendingChangeElement::CancelPendingChanges();
    // The Pontal changes are dropped separately, for this RPS only, as its id is passed along.
    TChannelDownload::CancelPontalChanges(Member.Pontal, Member.RpsId);
}

}  // namespace ovd
