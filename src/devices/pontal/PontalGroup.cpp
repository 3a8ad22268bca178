/*
 * Sorts a Pontal's channels into groups by their current group number and keeps the order the
 * channels have within each group. The groups own no channels: they hold plain pointers into the
 * channel element, so ChannelDeleted has to clear a pointer when its channel goes. The order is
 * kept a second time as field names, which is what is streamed. After loading, RefreshMembers
 * matches those names to live channels, so the channels must be in place before the first refresh,
 * or the stored order is lost.
 */
#include "devices/pontal/PontalGroup.h"

#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/pontal/PontalChannelElement.h"
#include "devices/pontal/PontalParts.h"

#include <algorithm>

namespace ovd {
namespace {

// Groups are sorted by this text and not by number, so group 10 comes before group 2. Searching
// and inserting must both use it.
QString GroupKey(int groupNumber)
{
    return QString::number(groupNumber);
}

}  // namespace

TPontalChannel* TPontalGroup::GetChannel(int index) const
{
    if (index < 0 || index >= GetChannelCount())
        return nullptr;
    return Channels[static_cast<std::size_t>(index)];
}

// Collects the channels with this group's number, reports whether the set differs from before, and
// then rebuilds the list in the stored order.
void TPontalGroup::RefreshMembers(bool& changed)
{
    std::vector<TPontalChannel*> collected;
    if (const TPontalChannelElement* element = Pontal.GetChannelElement()) {
        for (int i = 0; i < element->GetChannelCount(); ++i) {
            TPontalChannel* channel = element->GetChannel(i);
            if (channel->GetCurrentGroupNumber() == GroupNumber)
                collected.push_back(channel);
        }
    }
    // Compares membership and not order. A null left by ChannelDeleted still counts in the old
    // size, so a deletion shows up as a change.
    changed = collected.size() != Channels.size()
              || std::any_of(collected.cbegin(), collected.cend(), [this](TPontalChannel* channel) {
                     return std::find(Channels.cbegin(), Channels.cend(), channel) == Channels.cend();
                 });

    // One place per stored name; channels without a stored place follow in list order.
    std::vector<TPontalChannel*> places(static_cast<std::size_t>(ChannelOrder.size()), nullptr);
    std::vector<TPontalChannel*> appended;
    // With the stored order C, A, B and the channels A, C, D, the places become C, A and an empty
    // one, D is appended, and the result is C, A, D.
    for (TPontalChannel* channel : collected) {
        const qsizetype place = ChannelOrder.indexOf(channel->GetFieldName());
        if (place >= 0 && !places[static_cast<std::size_t>(place)])
            places[static_cast<std::size_t>(place)] = channel;
        else
            appended.push_back(channel);
    }
    Channels.clear();
    // The predicate uses the pointer itself as the test, which leaves out places whose channel is
    // absent.
    std::copy_if(places.cbegin(), places.cend(), std::back_inserter(Channels), [](TPontalChannel* c) { return c; });
    Channels.insert(Channels.end(), appended.cbegin(), appended.cend());
    // Names without a channel drop out of the stored order here, so a channel that returns later
    // goes to the end.
    StoreChannelOrder();
}

// toIndex is a position in the list before the move. In A, B, C, D, moving 0 to 2 gives B, A, C,
// D, because removing A shifts the target to 1; moving 3 to 1 needs no shift and gives A, D, B, C.
void TPontalGroup::MoveChannel(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || fromIndex >= GetChannelCount())
        return;
    TPontalChannel* channel = Channels[static_cast<std::size_t>(fromIndex)];
    Channels.erase(Channels.begin() + fromIndex);
    int target = fromIndex < toIndex ? toIndex - 1 : toIndex;
    // The count is already one lower here, so a target past the end puts the channel last.
    target = std::clamp(target, 0, GetChannelCount());
    Channels.insert(Channels.begin() + target, channel);
    StoreChannelOrder();
}

void TPontalGroup::StoreChannelOrder()
{
    ChannelOrder.clear();
    for (const TPontalChannel* channel : Channels)
        if (channel)
            ChannelOrder << channel->GetFieldName();
}

void TPontalGroup::ChannelDeleted(const TPontalChannel& channel)
{
    // The entry is nulled and not erased, so the other indexes hold until the next refresh, and
    // GetChannel can return null for a valid index meanwhile. The const_cast just matches the
    // element type for the comparison.
    std::replace(Channels.begin(), Channels.end(), const_cast<TPontalChannel*>(&channel), static_cast<TPontalChannel*>(nullptr));
}

void TPontalGroup::ReadFromStream(TReader& reader, int listVersion)
{
    // Older lists hold no order for a group, so nothing may be consumed here or the reader would
    // lose its place.
    if (listVersion < kFirstListWithChannelOrder)
        return;
    reader.ReadIdent();
    reader.ReadListBegin();
    while (!reader.EndOfList())
        ChannelOrder << reader.ReadString();
    reader.ReadListEnd();
}

void TPontalGroup::WriteToStream(TWriter& writer) const
{
    // The number goes first because the element's ReadFromStream reads it to construct the group
    // before handing over the rest.
    writer.WriteInteger(GroupNumber);
    writer.WriteIdent(QStringLiteral("TPontalGroup"));
    writer.WriteListBegin();
    for (const QString& name : ChannelOrder)
        writer.WriteString(name);
    writer.WriteListEnd();
}

TPontalGroupElement::~TPontalGroupElement() = default;

TPontalGroup* TPontalGroupElement::GetGroup(int index) const
{
    if (index < 0 || index >= GetGroupCount())
        return nullptr;
    return FGroups[static_cast<std::size_t>(index)].get();
}

std::vector<std::unique_ptr<TPontalGroup>>::const_iterator TPontalGroupElement::LowerBound(const QString& key) const
{
    return std::lower_bound(FGroups.cbegin(), FGroups.cend(), key,
                            [](const std::unique_ptr<TPontalGroup>& group, const QString& k) {
                                return GroupKey(group->GetGroupNumber()) < k;
                            });
}

TPontalGroup* TPontalGroupElement::FindGroup(int groupNumber) const
{
    auto it = LowerBound(GroupKey(groupNumber));
    return it != FGroups.cend() && (*it)->GetGroupNumber() == groupNumber ? it->get() : nullptr;
}

TPontalGroup& TPontalGroupElement::Insert(std::unique_ptr<TPontalGroup> group)
{
    auto it = LowerBound(GroupKey(group->GetGroupNumber()));
    // One group per number; a repeated number, also one met while loading, raises instead of
    // replacing the first.
    if (it != FGroups.cend() && (*it)->GetGroupNumber() == group->GetGroupNumber())
        RaiseDuplicateEntry();
    return **FGroups.insert(it, std::move(group));
}

TPontalGroup& TPontalGroupElement::AddGroup(int groupNumber)
{
    return Insert(std::make_unique<TPontalGroup>(Pontal, groupNumber));
}

void TPontalGroupElement::DeleteGroup(TPontalGroup*& group)
{
    std::erase_if(FGroups, [group](const std::unique_ptr<TPontalGroup>& g) { return g.get() == group; });
    group = nullptr;
}

// The order of the steps matters: missing groups are created first, then all are refreshed so that
// channels move to their new group, and groups left empty are deleted last.
void TPontalGroupElement::SyncGroups(bool& membersChanged, bool& groupsChanged)
{
    membersChanged = false;
    groupsChanged = false;
    if (const TPontalChannelElement* channels = Pontal.GetChannelElement()) {
        for (int i = 0; i < channels->GetChannelCount(); ++i) {
            const int number = channels->GetChannel(i)->GetCurrentGroupNumber();
            if (!FindGroup(number)) {
                AddGroup(number);
                groupsChanged = true;
            }
        }
    }
    for (const auto& group : FGroups) {
        bool changed = false;
        // Called before the flags are combined, so a change already found does not stop later
        // groups from being refreshed.
        group->RefreshMembers(changed);
        membersChanged = membersChanged || changed;
    }
    // Runs backwards because a deletion shifts the groups behind it.
    for (int i = GetGroupCount() - 1; i >= 0; --i) {
        TPontalGroup* group = GetGroup(i);
        if (group->GetChannelCount() == 0) {
            DeleteGroup(group);
            groupsChanged = true;
        }
    }
}

// Neither creates nor deletes groups, so a channel with a new group number stays ungrouped until
// SyncGroups runs.
void TPontalGroupElement::RefreshAllGroups()
{
    for (const auto& group : FGroups) {
        bool changed = false;
        group->RefreshMembers(changed);
    }
}

void TPontalGroupElement::ChannelDeleted(const TPontalChannel& channel)
{
    for (const auto& group : FGroups)
        group->ChannelDeleted(channel);
}

void TPontalGroupElement::ReadFromStream(TReader& reader, int listVersion)
{
    reader.ReadIdent();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        auto group = std::make_unique<TPontalGroup>(Pontal, reader.ReadInteger());
        group->ReadFromStream(reader, listVersion);
        Insert(std::move(group));
    }
    reader.ReadListEnd();
}

void TPontalGroupElement::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(QStringLiteral("TPontalGroupElement"));
    writer.WriteListBegin();
    for (const auto& group : FGroups)
        group->WriteToStream(writer);
    writer.WriteListEnd();
}

}  // namespace ovd
