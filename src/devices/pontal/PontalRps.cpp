/*
 * Ties the Pontal together: it keeps the member list, makes the elements that do the work and
 * passes calls on to them. A change of members runs one path: the channel element follows the
 * member, SyncGroups brings the groups in line and tells the observers, and the RPS list is saved
 * if the caller asked for it. The elements are made either by ReadFromStream or by CreateElements,
 * so many methods first test whether theirs is there. The free functions at the end walk an RPS
 * list and act on each Pontal in it.
 */
#include "devices/pontal/PontalRps.h"

#include "alarms/RpsAlarmList.h"
#include "app/model/GroupNameList.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"
#include "devices/pontal/PontalAlarmElement.h"
#include "devices/pontal/PontalChannelElement.h"
#include "devices/pontal/PontalDataLog.h"
#include "devices/pontal/PontalGroup.h"
#include "devices/pontal/PontalPendingChangeElement.h"
#include "mib/EditableMibObject.h"
#include "polling/RpsPendingChangeList.h"

#include <algorithm>

namespace ovd {

TPontalRps::TPontalRps() = default;

// The element leaves the base's list before it is deleted, so that the list never holds a dangling
// pointer. An element that was never made is skipped.
template <class T>
void TPontalRps::Release(std::unique_ptr<T>& element)
{
    if (element) {
        RemoveElement(element.get());
        element.reset();
    }
}

// The order matters. Members drop their link to this Pontal first, so none calls back into a
// half-destroyed object. Groups go before channels because they hold plain pointers to them, and
// ChannelDeleted finds no group element by then. The data-log manager goes last, so GetChannelLog
// still answers while the channels are released.
TPontalRps::~TPontalRps()
{
    for (const TMember& member : Members)
        if (member.Source)
            member.Source->ForgetPontal();
    Members.clear();
    Release(GroupElement);
    Release(AlarmElement);
    Release(PendingChangeElement);
    Release(DatalogElement);
    Release(ChannelElement);
    DataLogManager.reset();
}

TRpsAlarmList* TPontalRps::GetRpsAlarmList()
{
    return AlarmElement ? &AlarmElement->GetAlarmList() : nullptr;
}

TRpsPendingChangeList* TPontalRps::GetPendingChangeList()
{
    return PendingChangeElement ? &PendingChangeElement->GetPendingChangeList() : nullptr;
}

// The stream holds the base fields, the groups and then the channels, the same order as
// WriteToStream; a change to one needs the same change to the other.
void TPontalRps::ReadFromStream(TReader& reader, int listVersion)
{
    TRps::ReadFromStream(reader, listVersion);
    GroupElement = std::make_unique<TPontalGroupElement>(*this);
    GroupElement->ReadFromStream(reader, listVersion);
    AddElement(GroupElement.get());
    ChannelElement = std::make_unique<TPontalChannelElement>(*this);
    ChannelElement->ReadFromStream(reader, listVersion);
    AddElement(ChannelElement.get());
    // The groups were read before any channel existed, so they can gather their channels only now.
    GroupElement->RefreshAllGroups();
    DatalogElement = CreateDatalogElement();
    AddElement(DatalogElement.get());
}

void TPontalRps::Initialise()
{
    TRps::Initialise();
    CreateElements();
}

// GroupElement stands for the first three elements: when ReadFromStream has made it, the channel
// and data-log elements exist too, and making them again would lose what was read.
void TPontalRps::CreateElements()
{
    if (!GroupElement) {
        GroupElement = std::make_unique<TPontalGroupElement>(*this);
        AddElement(GroupElement.get());
        ChannelElement = std::make_unique<TPontalChannelElement>(*this);
        AddElement(ChannelElement.get());
        DatalogElement = CreateDatalogElement();
        AddElement(DatalogElement.get());
    }
    AlarmElement = std::make_unique<TPontalAlarmElement>(*this);
    AddElement(AlarmElement.get());
    PendingChangeElement = std::make_unique<TPontalPendingChangeElement>(*this);
    AddElement(PendingChangeElement.get());
    DataLogManager = CreateDataLogManager();
}

std::unique_ptr<TPontalDatalogElement> TPontalRps::CreateDatalogElement()
{
    return std::make_unique<TPontalDatalogElement>(*this);
}

std::unique_ptr<TPontalDataLogManager> TPontalRps::CreateDataLogManager()
{
    return std::make_unique<TPontalDataLogManager>(*this);
}

void TPontalRps::GetSerialNumber(QString& s) const
{
    (void)s;
}

void TPontalRps::WriteToStream(TWriter& writer) const
{
    TRps::WriteToStream(writer);
    GroupElement->WriteToStream(writer);
    ChannelElement->WriteToStream(writer);
}

void TPontalRps::SendPendingChanges()
{
    if (PendingChangeElement)
        PendingChangeElement->SendPendingChanges();
}

bool TPontalRps::IsSendingPendingChanges() const
{
    return PendingChangeElement && PendingChangeElement->IsSendingPendingChanges();
}

// Refuses while a member is still writing. With no element or an empty list the answer is true;
// otherwise one change whose device is offline or no longer listed is enough to refuse the whole
// download.
bool TPontalRps::CanSendPendingChanges() const
{
    if (IsSendingPendingChanges())
        return false;
    if (!PendingChangeElement)
        return true;
    const TRpsPendingChangeList& list = PendingChangeElement->GetPendingChangeList();
    // A Pontal that belongs to no list looks its devices up in the application's list.
    const TRpsList& devices = OwnerList() ? *OwnerList() : GetRpsList();
    for (int i = 0; i < list.GetCount(); ++i) {
        const TRps* owner = devices.FindRps(list.GetItem(i).GetRpsId());
        if (!owner || !owner->IsOnline())
            return false;
    }
    return true;
}

void TPontalRps::PollAlarmsNow()
{
    for (const TMember& member : Members)
        if (member.Rps->IsCommsActive())
            member.Rps->PollAlarmsNow();
}

void TPontalRps::PollDataNow()
{
    for (const TMember& member : Members)
        if (member.Rps->IsCommsActive())
            member.Rps->PollDataNow();
}

void TPontalRps::NotifyValuesChanged()
{
    TRps::NotifyValuesChanged();
}

std::vector<TPontalRps::TMember>::iterator TPontalRps::FindMember(const TRps& rps)
{
    return std::find_if(Members.begin(), Members.end(), [&rps](const TMember& m) { return m.Rps == &rps; });
}

TPontalRps::TMember* TPontalRps::FindSource(const IPontalChannelSource& source)
{
    auto it = std::find_if(Members.begin(), Members.end(), [&source](const TMember& m) { return m.Source == &source; });
    return it == Members.end() ? nullptr : &*it;
}

bool TPontalRps::IsMember(const TRps& rps) const
{
    return std::any_of(Members.cbegin(), Members.cend(), [&rps](const TMember& m) { return m.Rps == &rps; });
}

TRps* TPontalRps::GetMember(int index) const
{
    return index >= 0 && index < GetMemberCount() ? Members[static_cast<std::size_t>(index)].Rps : nullptr;
}

IPontalChannelSource* TPontalRps::GetMemberSource(int index) const
{
    return index >= 0 && index < GetMemberCount() ? Members[static_cast<std::size_t>(index)].Source : nullptr;
}

IPontalChannelLog* TPontalRps::GetChannelLog() const
{
    return DataLogManager.get();
}

void TPontalRps::ChannelDeleted(const TPontalChannel& channel)
{
    if (GroupElement)
        GroupElement->ChannelDeleted(channel);
}

bool TPontalRps::AnyMemberCommsActive() const
{
    return std::any_of(Members.cbegin(), Members.cend(), [](const TMember& m) { return m.Rps->IsCommsActive(); });
}

// Adding a member twice does nothing. A device that is no channel source is still listed, with a
// null Source, so polling reaches it but no channels are gathered.
void TPontalRps::AddMember(TRps& member)
{
    if (IsMember(member))
        return;
    auto* source = dynamic_cast<IPontalChannelSource*>(&member);
    Members.push_back({&member, source});
    if (source) {
        UpdateMemberChannels(member, true);
        source->AttachToPontal(this);
    }
}

void TPontalRps::RemoveMember(TRps& member)
{
    auto it = FindMember(member);
    if (it == Members.end())
        return;
    // Copied out first, because erasing the entry invalidates the iterator.
    IPontalChannelSource* source = it->Source;
    Members.erase(it);
    if (source) {
        source->DetachFromPontal();
        DropMemberChannels(member, true);
    }
}

// Neither half asks for a save, so the caller has to see to storing the result. The new member
// goes to the end of the list, not to the old one's place, which changes the member order that
// polling and downloads follow. When the old device is no member, the new one is not added either.
void TPontalRps::ReplaceMember(TRps& oldMember, TRps& newMember)
{
    auto it = FindMember(oldMember);
    if (it == Members.end())
        return;
    IPontalChannelSource* oldSource = it->Source;
    Members.erase(it);
    if (oldSource) {
        oldSource->DetachFromPontal();
        DropMemberChannels(oldMember, false);
    }
    auto* newSource = dynamic_cast<IPontalChannelSource*>(&newMember);
    Members.push_back({&newMember, newSource});
    if (newSource) {
        newSource->AttachToPontal(this);
        UpdateMemberChannels(newMember, false);
    }
}

// Needs GroupElement to exist. The observers may get both kinds, groups before channels: a channel
// whose number has no group yet brings a new group and a new membership. While the application
// closes nobody is told, but anyChanged is still set, so the callers decide on saving as usual.
void TPontalRps::SyncGroups(bool channelsChanged, bool& anyChanged)
{
    bool membersChanged = false;
    bool groupsChanged = false;
    GroupElement->SyncGroups(membersChanged, groupsChanged);
    if (!IsApplicationClosing()) {
        if (groupsChanged)
            NotifyChanged(kChangedPontalGroups);
        if (channelsChanged || membersChanged)
            NotifyChanged(kChangedPontalChannels);
    }
    anyChanged = channelsChanged || membersChanged || groupsChanged;
}

// Does nothing for a device without channels or before the channel element is made. The data-log
// views are refreshed on any change, whether or not a save was asked for.
void TPontalRps::UpdateMemberChannels(TRps& member, bool save)
{
    auto* source = dynamic_cast<IPontalChannelSource*>(&member);
    if (!source || !ChannelElement)
        return;
    bool channelsChanged = false;
    ChannelElement->SyncMemberChannels(*source, member.Registered, channelsChanged);
    bool anyChanged = false;
    SyncGroups(channelsChanged, anyChanged);
    if (anyChanged) {
        if (save)
            SaveRpsList();
        RefreshPontalDataLogViews();
    }
}

void TPontalRps::DropMemberChannels(TRps& member, bool save)
{
    if (auto* source = dynamic_cast<IPontalChannelSource*>(&member))
        DropSourceChannels(*source, save);
}

// Takes the source itself rather than the device, so that MemberDestroyed can use it without
// casting a device that is being torn down. The channels go first, since the groups are then
// synchronised against what is left.
void TPontalRps::DropSourceChannels(IPontalChannelSource& source, bool save)
{
    if (!ChannelElement)
        return;
    bool channelsChanged = false;
    ChannelElement->RemoveMemberChannels(source, channelsChanged);
    bool anyChanged = false;
    SyncGroups(channelsChanged, anyChanged);
    if (save && anyChanged)
        SaveRpsList();
}

// A Pontal outside any list has nothing to save.
void TPontalRps::SaveRpsList()
{
    if (IsMapLayoutEditMode() || IsApplicationClosing())
        return;
    if (TRpsList* list = OwnerList())
        list->SaveSoon();
}

void TPontalRps::GroupNameChanged(int groupNumber)
{
    TMessage message;
    message.Msg = WM_GROUP_NAME_CHANGED;
    message.WParam_ = static_cast<quintptr>(groupNumber);
    NotifyObservers(message);
}

// The channels are brought up to date before their values are logged, so a channel that has just
// appeared is in the list by then.
void TPontalRps::MemberRegistered(IPontalChannelSource& member)
{
    SyncMemberChannels(member);
    LogMemberChannelValues(member);
}

// The member is found by comparing pointers, without a call on it. Its entry is erased before the
// channels are dropped, so nothing that runs during the group sync can reach the dying device
// through the member list.
void TPontalRps::MemberDestroyed(IPontalChannelSource& member)
{
    auto it = std::find_if(Members.begin(), Members.end(), [&member](const TMember& m) { return m.Source == &member; });
    if (it == Members.end())
        return;
    Members.erase(it);
    // The device is being destroyed: only its id is asked of it.
    DropSourceChannels(member, true);
}

// A source that is not a member of this Pontal is ignored.
void TPontalRps::ReleaseMemberChannels(IPontalChannelSource& member)
{
    if (ChannelElement && FindSource(member))
        ChannelElement->ReleaseMemberChannels(member);
}

// The update is told not to save because one save follows at the end, after the member's channels
// have been refreshed. That save is asked for even when no channel came or went.
void TPontalRps::SyncMemberChannels(IPontalChannelSource& member)
{
    TMember* entry = FindSource(member);
    if (!entry)
        return;
    UpdateMemberChannels(*entry->Rps, false);
    const int rpsId = member.GetRpsId();
    for (int i = 0; i < ChannelElement->GetChannelCount(); ++i)
        ChannelElement->GetChannel(i)->RefreshIfMember(rpsId);
    SaveRpsList();
}

void TPontalRps::LogMemberChannelValues(IPontalChannelSource& member)
{
    if (DatalogElement && FindSource(member))
        DatalogElement->LogMemberValues(member);
}

namespace {

// Devices of other classes in the list are skipped; the Pontals are visited in list order.
void ForEachPontal(const TRpsList& list, const std::function<void(TPontalRps&)>& action)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (auto* pontal = dynamic_cast<TPontalRps*>(list.GetRps(i)))
            action(*pontal);
}

// The logged channels of the device in every Pontal of the list.
std::vector<TPontalChannel*> LoggedChannelsOf(const TRpsList& list, const TRps& device)
{
    // Collected as a snapshot before anything is changed, so StopLoggingChannels does not switch
    // logging off while still walking the channel lists. The pointers are not owned and hold only
    // as long as the channels do.
    std::vector<TPontalChannel*> logged;
    ForEachPontal(list, [&](TPontalRps& pontal) {
        if (const TPontalChannelElement* channels = pontal.GetChannelElement())
            for (int i = 0; i < channels->GetChannelCount(); ++i)
                if (channels->GetChannel(i)->GetRpsId() == device.RpsId && channels->GetChannel(i)->IsLogged())
                    logged.push_back(channels->GetChannel(i));
    });
    return logged;
}

}  // namespace

void NotifyPontalsGroupNameChanged(const TRpsList& list, int groupNumber)
{
    ForEachPontal(list, [groupNumber](TPontalRps& pontal) { pontal.GroupNameChanged(groupNumber); });
}

void BeginPontalsMapEdit(const TRpsList& list)
{
    ForEachPontal(list, [](TPontalRps& pontal) {
        // A Pontal that has not been initialised has no manager and is left out.
        if (TPontalDataLogManager* manager = pontal.GetDataLogManager())
            manager->BeginEdit();
    });
}

void EndPontalsMapEdit(const TRpsList& list, bool saved, const QStringList& deletedRpsIds)
{
    ForEachPontal(list, [&](TPontalRps& pontal) {
        if (TPontalDataLogManager* manager = pontal.GetDataLogManager())
            manager->EndEdit(saved, deletedRpsIds);
    });
}

// Counts channel entries over all Pontals: a device channel logged by two Pontals counts as 2.
int CountLoggedChannels(const TRpsList& list, const TRps& device)
{
    return static_cast<int>(LoggedChannelsOf(list, device).size());
}

void StopLoggingChannels(const TRpsList& list, const TRps& device)
{
    for (TPontalChannel* channel : LoggedChannelsOf(list, device))
        channel->SetLogged(false);
}

QStringList LoggedGroupFieldNames(const TRpsList& list, int pontalId, int groupNumber)
{
    QStringList names;
    const auto* pontal = dynamic_cast<const TPontalRps*>(list.FindRps(pontalId));
    const TPontalGroup* group =
        pontal && pontal->GetGroupElement() ? pontal->GetGroupElement()->FindGroup(groupNumber) : nullptr;
    // A null group ends the loop at once, which gives the empty result. A null channel is a place
    // that ChannelDeleted has emptied and that waits for the next refresh.
    for (int i = 0; group && i < group->GetChannelCount(); ++i)
        if (const TPontalChannel* channel = group->GetChannel(i); channel && channel->IsLogged())
            names << channel->GetFieldName();
    return names;
}

}  // namespace ovd
