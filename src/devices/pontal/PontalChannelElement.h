#pragma once
// The Pontal's channels, sorted by field name (text order, ignoring case) and owned here, and how
// they follow a member: grouped channels are added or bound, ungrouped ones unbound and dropped
// unless the data log records them.

#include "devices/pontal/PontalChannel.h"

#include <QString>
#include <memory>
#include <vector>

namespace ovd {

class IChannel;
class IPontalChannelSource;

class TPontalChannelElement : public TPontalElement {
public:
    using TPontalElement::TPontalElement;
    ~TPontalChannelElement() override;

    int GetChannelCount() const { return static_cast<int>(FChannels.size()); }
    TPontalChannel* GetChannel(int index) const;
    // By the field name of the live channel's id, type and number; null when absent.
    TPontalChannel* FindChannel(const IChannel& channel) const;
    TPontalChannel* FindChannelByFieldName(const QString& fieldName) const;
    // Raise Exception for a field name already listed.
    TPontalChannel& AddChannel(IChannel& channel);
    TPontalChannel& AddChannelFromRecord(const TPontalChannelCompleteRecord& record);
    // Removed from the list and the groups, freed; channel becomes null.
    void DeleteChannel(TPontalChannel*& channel);

    // Every channel of the member, logged or not.
    void RemoveMemberChannels(IPontalChannelSource& member, bool& changed);
    // Every bound channel of the member is unbound.
    void ReleaseMemberChannels(IPontalChannelSource& member);
    // Nothing unless the member is registered.
    void SyncMemberChannels(IPontalChannelSource& member, bool registered, bool& changed);

    // Raise EReadError and Exception (a duplicate field name).
    void ReadFromStream(TReader& reader, int listVersion);
    void WriteToStream(TWriter& writer) const;

private:
    TPontalChannel& Insert(std::unique_ptr<TPontalChannel> channel);
    std::vector<std::unique_ptr<TPontalChannel>>::const_iterator LowerBound(const QString& fieldName) const;
    // Deletes, last to first, the member's channels that match; true when any went.
    template <class Predicate>
    bool DeleteMemberChannels(int rpsId, Predicate matches);

    std::vector<std::unique_ptr<TPontalChannel>> FChannels;
};

// The sorted lists' refusal of a second entry under one key.
[[noreturn]] void RaiseDuplicateEntry();

}  // namespace ovd
