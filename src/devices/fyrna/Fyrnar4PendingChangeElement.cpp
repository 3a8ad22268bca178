#include "devices/fyrna/Fyrnar4PendingChangeElement.h"

#include "app/model/GroupNameList.h"
#include "core/DateTime.h"
#include "core/Translations.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/framework/PontalChannels.h"
#include "devices/fyrna/FyrnaChannelElement.h"
#include "devices/fyrna/FyrnaReleases.h"
#include "mib/EditableMibObject.h"
#include "mib/EditableRealTimeObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/PendingChangeOwners.h"
#include "polling/RpsPendingChangeList.h"

#include <algorithm>

namespace ovd {
namespace {

// The change came from this system.
constexpr std::uint8_t kInitiatedFromSystem = 3;

QString GroupText(int group)
{
    return TranslateFormat(QStringLiteral("%s (Group Value %d) "), {GetGroupNameList().GetGroupName(group), group});
}

}  // namespace

TFyrnar4PendingChangeElement::TFyrnar4PendingChangeElement(TFyrnar4& device)
    : TFyrnaPendingChangeElement(device), Member(device)
{
}

void TFyrnar4PendingChangeElement::RemoveRealTimeObject(TEditableRealTimeObject& pair)
{
    Pairs.removeOne(&pair);
    RealTimeWriteList.removeOne(&pair);
}

bool TFyrnar4PendingChangeElement::IsWriting() const
{
    return TFyrnaPendingChangeElement::IsWriting() || ChannelWriting || RealTimeWriting;
}

bool TFyrnar4PendingChangeElement::IsWriteStarted() const
{
    return TFyrnaPendingChangeElement::IsWriteStarted() || ChannelStarted || RealTimeStarted;
}

void TFyrnar4PendingChangeElement::CancelWrite()
{
    TFyrnaPendingChangeElement::CancelWrite();
    if (ChannelWriting && !ChannelStarted) {
        Rps().CancelCommand(ChannelHandle);
        ChannelWriteDone();
    }
    if (RealTimeWriting && !RealTimeStarted) {
        Rps().CancelCommand(RealTimeHandle);
        RealTimeWriteDone();
    }
}

void TFyrnar4PendingChangeElement::PollingDisabled()
{
    if (ChannelWriting && !ChannelStarted)
        Rps().CancelCommand(ChannelHandle);
    if (RealTimeWriting && !RealTimeStarted)
        Rps().CancelCommand(RealTimeHandle);
    ChannelWriteDone();
    RealTimeWriteDone();
    TFyrnaPendingChangeElement::PollingDisabled();
}

void TFyrnar4PendingChangeElement::CancelPendingChanges()
{
    TFyrnaPendingChangeElement::CancelPendingChanges();
    IEditableObjectOwner* owner = Member.Pontal ? Member.Pontal->GetEditableOwner() : nullptr;
    TRpsPendingChangeList* list = owner ? owner->GetPendingChangeList() : nullptr;
    if (!list)
        return;
    // From the last: each cancel takes its change off the list.
    for (int i = list->GetCount() - 1; i >= 0; --i) {
        if (i < list->GetCount() && list->GetItem(i).GetRpsId() == Member.RpsId)
            list->GetItem(i).CancelChange();
    }
}

void TFyrnar4PendingChangeElement::WriteChannelChanges(const TMibObjectList& changes)
{
    for (int i = 0; i < changes.Count(); ++i) {
        TMibObject* obj = changes.GetMibObject(i);
        const auto pair = std::find_if(Pairs.begin(), Pairs.end(),
                                       [obj](const TEditableRealTimeObject* p) { return &p->GetEditable() == obj; });
        if (pair != Pairs.end())
            RealTimeWriteList.append(*pair);
        else
            ChannelWriteList.Add(obj);
    }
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
        ChannelWriting = true;
        ChannelHandle = Rps().AddCommand(std::move(command));
    }
    if (!RealTimeWriteList.isEmpty() && !RealTimeWriting) {
        if (ChannelWriting)
            RealTimeDeferred = true;
        else
            WriteRealTimeChanges();
    }
    Rps().NotifyValuesChanged();
}

void TFyrnar4PendingChangeElement::WriteRealTimeChanges()
{
    RealTimeDeferred = false;
    if (RealTimeWriteList.isEmpty())
        return;
    auto command = std::make_unique<TRpsPendingChangeRTCommand>(RealTimeWriteList, Device().GetPollingServices().Timers);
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
        if (life.expired() || !RealTimeWriting)
            return;
        RealTimeWriteDone();
        Rps().NotifyValuesChanged();
    });
    command->SetOnFailure([this, life](TCommandHandle, const QString& reason) {
        if (!life.expired() && RealTimeWriting)
            RealTimeWriteFailed(reason);
    });
    RealTimeWriting = true;
    RealTimeHandle = Rps().AddCommand(std::move(command));
}

bool TFyrnar4PendingChangeElement::IsGroupObject(const TEditableMibObject& obj) const
{
    return obj.GetSpec()->ComponentName.toUpper().contains(QStringLiteral("GROUP"))
           && obj.GetSpec()->GetSysType() == TSysType::stInteger && Member.GetChannelCount() > 0;
}

void TFyrnar4PendingChangeElement::LogChannelChange(const TEditableMibObject& obj) const
{
    QString oldValue = obj.GetOldValueAsString();
    QString newValue = obj.GetPolledValueAsString();
    if (IsGroupObject(obj)) {
        oldValue = GroupText(obj.GetOldIntegerValue());
        const int group = obj.GetIntegerValue();
        newValue = group < 1 ? TranslateText(QStringLiteral("Channel removed (Group Value 0)")) : GroupText(group);
    }
    GetDeviceEventLog().LogConfigChange(obj.GetRpsId(), kInitiatedFromSystem, NowDateTime(), obj.GetVariableCaption(),
                                        oldValue, newValue, obj.GetGroupId(), nullptr, -1, true);
}

void TFyrnar4PendingChangeElement::ChannelWriteSucceeded()
{
    for (int i = 0; i < ChannelWriteList.Count(); ++i) {
        if (auto* editable = dynamic_cast<TEditableMibObject*>(ChannelWriteList.GetMibObject(i))) {
            editable->ChangeSucceeded();
            LogChannelChange(*editable);
        }
    }
    Writer.CheckRules();
    if (Member.Channels)
        Member.Channels->Config2Changed();
    Member.SyncPontalChannels();
    ChannelWriteDone();
    if (RealTimeDeferred)
        WriteRealTimeChanges();
}

void TFyrnar4PendingChangeElement::ChannelWriteFailed(const QString& reason)
{
    for (int i = 0; i < ChannelWriteList.Count(); ++i)
        if (auto* editable = dynamic_cast<TEditableMibObject*>(ChannelWriteList.GetMibObject(i)))
            editable->ChangeFailed(reason);
    ChannelWriteDone();
    // The outputs asked for with the failed changes are still written.
    if (RealTimeDeferred)
        WriteRealTimeChanges();
    else
        Rps().NotifyValuesChanged();
}

void TFyrnar4PendingChangeElement::ChannelWriteDone()
{
    if (!ChannelWriting)
        return;
    ChannelWriting = false;
    ChannelStarted = false;
    ChannelWriteList.Clear();
}

void TFyrnar4PendingChangeElement::RealTimeItemRejected(TEditableRealTimeObject& pair)
{
    RealTimeWriteList.removeOne(&pair);
    pair.GetEditable().ChangeFailed(TranslateText(QStringLiteral("Rejected by the monitor.")));
}

void TFyrnar4PendingChangeElement::RealTimeItemSet(TEditableRealTimeObject& pair)
{
    RealTimeWriteList.removeOne(&pair);
    TEditableMibObject& editable = pair.GetEditable();
    editable.ChangeSucceeded();
    GetDeviceEventLog().LogRealtimeChange(editable.GetRpsId(), NowDateTime(), editable.GetVariableCaption(),
                                          editable.GetOldValueAsString(), editable.GetPolledValueAsString(),
                                          editable.GetGroupId(), -1, true);
}

void TFyrnar4PendingChangeElement::RealTimeWriteFailed(const QString& reason)
{
    const TRealTimePairs left = RealTimeWriteList;
    for (TEditableRealTimeObject* pair : left)
        pair->GetEditable().ChangeFailed(reason);
    RealTimeWriteDone();
    Rps().NotifyValuesChanged();
}

void TFyrnar4PendingChangeElement::RealTimeWriteDone()
{
    // Outputs still waiting for a withdrawn channel download go with it.
    if (!RealTimeWriting && !RealTimeDeferred)
        return;
    RealTimeWriting = false;
    RealTimeStarted = false;
    RealTimeWriteList.clear();
    RealTimeDeferred = false;
}

}  // namespace ovd
