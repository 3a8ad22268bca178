/*
 * Holds the channels in one vector sorted by field name without regard to case, which allows
 * binary search and exposes duplicates. Channels made from live objects, database rows or a stream
 * all enter through Insert, which keeps the order. Syncing a registered member matches its live
 * channels against the list, adding, binding or unbinding entries, and then drops that member's
 * entries that are neither bound nor logged.
 */
#include "devices/pontal/PontalChannelElement.h"

#include "core/Exception.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/framework/PontalChannels.h"
#include "devices/pontal/PontalChannelTypes.h"
#include "devices/pontal/PontalParts.h"

#include <algorithm>

namespace ovd {

void RaiseDuplicateEntry()
{
    throw Exception(TranslateText(QStringLiteral("String list does not allow duplicates")));
}

TPontalChannelElement::~TPontalChannelElement() = default;

TPontalChannel* TPontalChannelElement::GetChannel(int index) const
{
    if (index < 0 || index >= GetChannelCount())
        return nullptr;
    return FChannels[static_cast<std::size_t>(index)].get();
}

std::vector<std::unique_ptr<TPontalChannel>>::const_iterator TPontalChannelElement::LowerBound(const QString& fieldName) const
{
    // The comparison must stay the same as the equality tests in FindChannelByFieldName and
    // Insert; a case-sensitive one here would disagree with the vector's order.
    return std::lower_bound(FChannels.cbegin(), FChannels.cend(), fieldName,
                            [](const std::unique_ptr<TPontalChannel>& channel, const QString& name) {
                                return channel->GetFieldName().compare(name, Qt::CaseInsensitive) < 0;
                            });
}

TPontalChannel* TPontalChannelElement::FindChannelByFieldName(const QString& fieldName) const
{
    auto it = LowerBound(fieldName);
    // The lower bound is the first name not less than the one sought, so it may belong to another
    // channel and needs the equality test.
    if (it == FChannels.cend() || (*it)->GetFieldName().compare(fieldName, Qt::CaseInsensitive) != 0)
        return nullptr;
    return it->get();
}

TPontalChannel* TPontalChannelElement::FindChannel(const IChannel& channel) const
{
    // Matches by identity rather than by pointer, so an unbound entry read from a file or the
    // database is found too.
    return FindChannelByFieldName(ChannelFieldName(channel.GetRpsId(), channel.GetChannelType(), channel.GetChannelNumber()));
}

TPontalChannel& TPontalChannelElement::Insert(std::unique_ptr<TPontalChannel> channel)
{
    const QString name = channel->GetFieldName();
    auto it = LowerBound(name);
    // Thrown before the vector is touched: the list stays as it was and the rejected channel is
    // destroyed with its unique_ptr.
    if (it != FChannels.cend() && (*it)->GetFieldName().compare(name, Qt::CaseInsensitive) == 0)
        RaiseDuplicateEntry();
    return **FChannels.insert(it, std::move(channel));
}

TPontalChannel& TPontalChannelElement::AddChannel(IChannel& channel)
{
    return Insert(std::make_unique<TPontalChannel>(Pontal, channel));
}

TPontalChannel& TPontalChannelElement::AddChannelFromRecord(const TPontalChannelCompleteRecord& record)
{
    return Insert(TPontalChannel::CreateFromRecord(Pontal, record));
}

void TPontalChannelElement::DeleteChannel(TPontalChannel*& channel)
{
    if (!channel)
        return;
    auto it = std::find_if(FChannels.begin(), FChannels.end(),
                           [channel](const std::unique_ptr<TPontalChannel>& c) { return c.get() == channel; });
    if (it != FChannels.end()) {
        // The Pontal is told while the channel still exists; erase then destroys it, which is why
        // the caller's pointer is cleared below.
        Pontal.ChannelDeleted(*channel);
        FChannels.erase(it);
    }
    channel = nullptr;
}

template <class Predicate>
bool TPontalChannelElement::DeleteMemberChannels(int rpsId, Predicate matches)
{
    bool any = false;
    // Runs backwards because each deletion shifts the later entries down: after deleting index 3,
    // the old 4 sits at 3 and has already been visited.
    for (int i = GetChannelCount() - 1; i >= 0; --i) {
        TPontalChannel* channel = GetChannel(i);
        if (channel->GetRpsId() == rpsId && matches(*channel)) {
            DeleteChannel(channel);
            any = true;
        }
    }
    return any;
}

void TPontalChannelElement::RemoveMemberChannels(IPontalChannelSource& member, bool& changed)
{
    // Removes logged and bound entries as well, and overwrites the caller's flag instead of adding
    // to it.
    changed = DeleteMemberChannels(member.GetRpsId(), [](const TPontalChannel&) { return true; });
}

void TPontalChannelElement::ReleaseMemberChannels(IPontalChannelSource& member)
{
    const int rpsId = member.GetRpsId();
    // Only the pointers to the live channels are dropped; the entries stay with their stored
    // values and logging state, ready for a later Bind.
    for (const auto& channel : FChannels)
        if (channel->GetRpsId() == rpsId && channel->IsBound())
            channel->Unbind();
}

void TPontalChannelElement::SyncMemberChannels(IPontalChannelSource& member, bool registered, bool& changed)
{
    changed = false;
    if (!registered)
        return;
    const int count = member.GetChannelCount();
    for (int i = 0; i < count; ++i) {
        IChannel* live = member.GetChannel(i);
        if (!live)
            continue;
        TPontalChannel* channel = FindChannel(*live);
        // Group number 0 counts as no group, so a channel reporting it is treated like one that is
        // not grouped.
        if (live->IsGrouped() && LiveGroupNumber(*live) != 0) {
            if (!channel) {
                AddChannel(*live);
                changed = true;
            } else if (!channel->IsBound()) {
                // Leaves the changed flag alone, which reports entries added or deleted, not
                // rebinding.
                channel->Bind(*live);
            }
        } else if (channel) {
            // A logged channel that leaves its group stays in the list unbound, while an unlogged
            // one is deleted.
            channel->Unbind();
            if (!channel->IsLogged()) {
                DeleteChannel(channel);
                changed = true;
            }
        }
    }
    // Channels the member no longer offers.
    if (DeleteMemberChannels(member.GetRpsId(),
                             [](const TPontalChannel& c) { return !c.IsBound() && !c.IsLogged(); }))
        changed = true;
}

void TPontalChannelElement::ReadFromStream(TReader& reader, int listVersion)
{
    reader.ReadIdent();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        reader.ReadIdent();
        // Insert sorts each entry as it arrives, so the stream's order does not matter; a
        // duplicate or bad value throws and leaves the entries read before it in the list.
        Insert(TPontalChannel::CreateFromStream(Pontal, listVersion, reader));
    }
    reader.ReadListEnd();
}

void TPontalChannelElement::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(QStringLiteral("TPontalChannelElement"));
    writer.WriteListBegin();
    for (const auto& channel : FChannels)
        channel->WriteToStream(writer);
    writer.WriteListEnd();
}

}  // namespace ovd
