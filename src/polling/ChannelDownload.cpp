/*
 * Sorts changed objects into a channel list and an output list and sends each as one command
 * through Rps, the outputs after the channel objects. A writing flag marks a list as handed to a
 * command, a started flag bars its withdrawal, and the deferred flag holds outputs back while a
 * channel download is pending. The command callbacks drive the rest: the outcome settles the
 * editable objects, the matching Done method clears flags and list, and a deferred output download
 * then starts.
 */
#include "polling/ChannelDownload.h"

#include "core/DateTime.h"
#include "core/Translations.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/PontalChannels.h"
#include "devices/framework/Rps.h"
#include "mib/EditableMibObject.h"
#include "mib/EditableRealTimeObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/PendingChangeOwners.h"
#include "polling/RpsPendingChangeCommand.h"
#include "polling/RpsPendingChangeList.h"

#include <algorithm>

namespace ovd {
namespace {

// The change came from this system.
constexpr std::uint8_t kInitiatedFromSystem = 3;

}  // namespace

TChannelDownload::TChannelDownload(TRps& rps, std::function<TCommTimerFactory()> timers, THooks hooks)
    : Rps(rps), Timers(std::move(timers)), Hooks(std::move(hooks))
{
}

// The pair leaves the write list too, because both lists hold bare pointers and a later failure
// would follow every one still listed.
void TChannelDownload::RemovePair(TEditableRealTimeObject& pair)
{
    Pairs.removeOne(&pair);
    RealTimeWriteList.removeOne(&pair);
}

void TChannelDownload::CancelWrite()
{
    // ChannelWriteDone clears ChannelWriting, and the last test of this method relies on that.
    // With a channel download queued but not started and outputs deferred behind it, the flag is
    // false by then and the outputs are dropped. Had the download started, the flag would still be
    // set and the outputs would go on waiting.
    if (ChannelWriting && !ChannelStarted) {
        Rps.CancelCommand(ChannelHandle);
        ChannelWriteDone();
    }
    if (RealTimeWriting && !RealTimeStarted)
        Rps.CancelCommand(RealTimeHandle);
    if ((RealTimeWriting && !RealTimeStarted) || (RealTimeDeferred && !ChannelWriting))
        RealTimeWriteDone();
}

// A started command is not cancelled here, but its flags are cleared as well, so the guards in its
// success and failure callbacks ignore an outcome that arrives afterwards.
void TChannelDownload::PollingDisabled()
{
    if (ChannelWriting && !ChannelStarted)
        Rps.CancelCommand(ChannelHandle);
    if (RealTimeWriting && !RealTimeStarted)
        Rps.CancelCommand(RealTimeHandle);
    ChannelWriteDone();
    RealTimeWriteDone();
}

void TChannelDownload::CancelPontalChanges(IPontal* pontal, int rpsId)
{
    IEditableObjectOwner* owner = pontal ? pontal->GetEditableOwner() : nullptr;
    TRpsPendingChangeList* list = owner ? owner->GetPendingChangeList() : nullptr;
    if (!list)
        return;
    // From the last: each cancel takes its change off the list.
    for (int i = list->GetCount() - 1; i >= 0; --i) {
        // The count is read again on each pass because one cancel may take several changes off the
        // list. If cancelling index 4 of five leaves two, indexes 3 and 2 are skipped and the loop
        // goes on at 1.
        if (i < list->GetCount() && list->GetItem(i).GetRpsId() == rpsId)
            list->GetItem(i).CancelChange();
    }
}

void TChannelDownload::Write(const TMibObjectList& changes)
{
    for (int i = 0; i < changes.Count(); ++i) {
        TMibObject* obj = changes.GetMibObject(i);
        // An output is recognised by address: the changed object must be the very editable object
        // of a registered pair. AddPair must therefore have run before the change is written.
        const auto pair = std::find_if(Pairs.begin(), Pairs.end(),
                                       [obj](const TEditableRealTimeObject* p) { return &p->GetEditable() == obj; });
        if (pair != Pairs.end())
            RealTimeWriteList.append(*pair);
        else
            ChannelWriteList.Add(obj);
    }
    // The callbacks belong to the command, which Rps owns from AddCommand on, so they can run
    // after this object is gone. They test the token before touching any member.
    const std::weak_ptr<int> life = FLife.Watch();
    if (ChannelWriteList.Count() > 0 && !ChannelWriting) {
        auto command = std::make_unique<TRpsPendingChangeCommand>(ChannelWriteList);
        command->SessionKind = skConnectNow;
        command->SetOnStarted([this, life](TCommandHandle) {
            if (!life.expired())
                ChannelStarted = true;
        });
        command->SetOnSuccess([this, life](TCommandHandle) {
            if (!life.expired() && ChannelWriting)
                ChannelWriteSucceeded();
        });
        command->SetOnFailure([this, life](TCommandHandle, const QString& reason) {
            if (!life.expired() && ChannelWriting)
                ChannelWriteFailed(reason);
        });
        // The flag is raised before the command is handed over, so an outcome reported from within
        // AddCommand would still pass the guard in the callbacks.
        ChannelWriting = true;
        ChannelHandle = Rps.AddCommand(std::move(command));
    }
    // ChannelWriting may have been set just above or by an earlier call. Either way the outputs
    // wait, and the end of the channel download starts them.
    if (!RealTimeWriteList.isEmpty() && !RealTimeWriting) {
        if (ChannelWriting)
            RealTimeDeferred = true;
        else
            WriteRealTimeChanges();
    }
    Rps.NotifyValuesChanged();
}

void TChannelDownload::WriteRealTimeChanges()
{
    // Cleared before the empty test, because RemovePair may have emptied the list while it waited
    // and the flag must not outlast it.
    RealTimeDeferred = false;
    if (RealTimeWriteList.isEmpty())
        return;
    auto command = std::make_unique<TRpsPendingChangeRTCommand>(RealTimeWriteList, Timers());
    command->SessionKind = skConnectNow;
    const std::weak_ptr<int> life = FLife.Watch();
    command->OnItemRejected = [this, life](TCommandHandle, TEditableRealTimeObject& pair) {
        if (!life.expired())
            RealTimeItemRejected(pair);
    };
    command->OnItemSet = [this, life](TCommandHandle, TEditableRealTimeObject& pair) {
        if (!life.expired())
            RealTimeItemSet(pair);
    };
    command->SetOnStarted([this, life](TCommandHandle) {
        if (!life.expired())
            RealTimeStarted = true;
    });
    command->SetOnSuccess([this, life](TCommandHandle) {
        if (!life.expired() && RealTimeWriting)
            RealTimeWriteSucceeded();
    });
    command->SetOnFailure([this, life](TCommandHandle, const QString& reason) {
        if (!life.expired() && RealTimeWriting)
            RealTimeWriteFailed(reason);
    });
    RealTimeWriting = true;
    RealTimeHandle = Rps.AddCommand(std::move(command));
}

// The component name is matched in any letter case and anywhere in the name. Text objects with
// such a name are logged as plain values, and so are group numbers while the LogsGroupsByName hook
// returns false.
bool TChannelDownload::IsGroupObject(const TEditableMibObject& obj) const
{
    return obj.GetSpec()->ComponentName.toUpper().contains(QStringLiteral("GROUP"))
           && obj.GetSpec()->GetSysType() == TSysType::stInteger
           && (!Hooks.LogsGroupsByName || Hooks.LogsGroupsByName());
}

void TChannelDownload::LogChannelChange(const TEditableMibObject& obj) const
{
    QString oldValue = obj.GetOldValueAsString();
    QString newValue = obj.GetPolledValueAsString();
    // A change from group 3 to 0 logs the old value as the group's name followed by "(Group Value
    // 3)" and the new one as "Channel removed (Group Value 0)". Without a GroupName hook the name
    // part is empty.
    if (IsGroupObject(obj)) {
        const auto groupText = [this](int group) {
            const QString name = Hooks.GroupName ? Hooks.GroupName(group) : QString();
            return TranslateFormat(QStringLiteral("%s (Group Value %d) "), {name, group});
        };
        oldValue = groupText(obj.GetOldIntegerValue());
        const int group = obj.GetIntegerValue();
        newValue = group < 1 ? TranslateText(QStringLiteral("Channel removed (Group Value 0)")) : groupText(group);
    }
    GetDeviceEventLog().LogConfigChange(obj.GetRpsId(), kInitiatedFromSystem, NowDateTime(), obj.GetVariableCaption(),
                                        oldValue, newValue, obj.GetGroupId(), nullptr, -1, true);
}

// The loop and the hook must come before ChannelWriteDone, which empties the list. That call
// leaves RealTimeDeferred alone, so the flag can still be tested afterwards to start the waiting
// outputs.
void TChannelDownload::ChannelWriteSucceeded()
{
    for (int i = 0; i < ChannelWriteList.Count(); ++i) {
        // Objects of the list that are not editable have no pending change to settle and are
        // passed over.
        if (auto* editable = dynamic_cast<TEditableMibObject*>(ChannelWriteList.GetMibObject(i))) {
            editable->ChangeSucceeded();
            LogChannelChange(*editable);
        }
    }
    if (Hooks.ChannelCommitted)
        Hooks.ChannelCommitted();
    ChannelWriteDone();
    if (RealTimeDeferred)
        WriteRealTimeChanges();
}

void TChannelDownload::ChannelWriteFailed(const QString& reason)
{
    for (int i = 0; i < ChannelWriteList.Count(); ++i)
        if (auto* editable = dynamic_cast<TEditableMibObject*>(ChannelWriteList.GetMibObject(i)))
            editable->ChangeFailed(reason);
    ChannelWriteDone();
    // The outputs asked for with the failed changes are still written.
    if (RealTimeDeferred)
        WriteRealTimeChanges();
    else
        Rps.NotifyValuesChanged();
}

// May be called with no channel download under way, as PollingDisabled does: the state is then
// left alone, but the notification is still sent when the hooks ask for it.
void TChannelDownload::ChannelWriteDone()
{
    if (ChannelWriting) {
        ChannelWriting = false;
        ChannelStarted = false;
        ChannelWriteList.Clear();
    }
    if (Hooks.NotifyWhenDone)
        Rps.NotifyValuesChanged();
}

// Settles one output while the rest of the download goes on. Off the list, it cannot be failed a
// second time if the whole command fails later.
void TChannelDownload::RealTimeItemRejected(TEditableRealTimeObject& pair)
{
    RealTimeWriteList.removeOne(&pair);
    pair.GetEditable().ChangeFailed(TranslateText(QStringLiteral("Rejected by the monitor.")));
}

void TChannelDownload::RealTimeItemSet(TEditableRealTimeObject& pair)
{
    RealTimeWriteList.removeOne(&pair);
    TEditableMibObject& editable = pair.GetEditable();
    editable.ChangeSucceeded();
    GetDeviceEventLog().LogRealtimeChange(editable.GetRpsId(), NowDateTime(), editable.GetVariableCaption(),
                                          editable.GetOldValueAsString(), editable.GetPolledValueAsString(),
                                          editable.GetGroupId(), -1, true);
}

// The hook runs while IsRealTimeWriting still holds.
void TChannelDownload::RealTimeWriteSucceeded()
{
    if (Hooks.RealTimeSucceeded)
        Hooks.RealTimeSucceeded();
    RealTimeWriteDone();
    Rps.NotifyValuesChanged();
}

void TChannelDownload::RealTimeWriteFailed(const QString& reason)
{
    // Outputs set or rejected one by one have already left the list, so of four outputs with two
    // set and one rejected, just the fourth gets this reason. The loop runs over a copy so that a
    // list altered during ChangeFailed cannot upset it.
    const TRealTimePairs left = RealTimeWriteList;
    for (TEditableRealTimeObject* pair : left)
        pair->GetEditable().ChangeFailed(reason);
    RealTimeWriteDone();
    Rps.NotifyValuesChanged();
}

void TChannelDownload::RealTimeWriteDone()
{
    // Outputs still waiting for a withdrawn channel download go with it.
    if (RealTimeWriting || RealTimeDeferred) {
        RealTimeWriting = false;
        RealTimeStarted = false;
        RealTimeWriteList.clear();
        RealTimeDeferred = false;
    }
    if (Hooks.NotifyWhenDone)
        Rps.NotifyValuesChanged();
}

}  // namespace ovd
