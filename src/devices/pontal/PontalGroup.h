#pragma once
// The Pontal's numbered channel groups: each lists the channels that carry its number, in a
// display order that is kept by field name so that it survives restarts and channels that are
// away for a while. Groups come and go with the numbers the channels carry.

#include "devices/pontal/PontalElement.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace ovd {

class TPontalChannel;
class TReader;
class TWriter;

class TPontalGroup : public TPontalElement {
public:
    // The first RPS list file version that keeps the groups' display order.
    static constexpr int kFirstListWithChannelOrder = 25;

    TPontalGroup(TPontalParts& pontal, int groupNumber) : TPontalElement(pontal), GroupNumber(groupNumber) {}

    int GetGroupNumber() const { return GroupNumber; }
    int GetChannelCount() const { return static_cast<int>(Channels.size()); }
    // In display order.
    TPontalChannel* GetChannel(int index) const;
    const QStringList& GetChannelOrder() const { return ChannelOrder; }

    // Gathers the Pontal's channels of this group's number: stored ones keep their places, new
    // ones follow in field-name order. changed: the group gained or lost a channel.
    void RefreshMembers(bool& changed);
    // toIndex counts places before the channel is taken out.
    void MoveChannel(int fromIndex, int toIndex);
    void StoreChannelOrder();
    // A channel of the Pontal goes: its place is emptied until the next refresh.
    void ChannelDeleted(const TPontalChannel& channel);

    // After the group number, which the group element reads.
    void ReadFromStream(TReader& reader, int listVersion);
    void WriteToStream(TWriter& writer) const;

private:
    const int GroupNumber;
    // Not owned.
    std::vector<TPontalChannel*> Channels;
    QStringList ChannelOrder;
};

class TPontalGroupElement : public TPontalElement {
public:
    using TPontalElement::TPontalElement;
    ~TPontalGroupElement() override;

    int GetGroupCount() const { return static_cast<int>(FGroups.size()); }
    TPontalGroup* GetGroup(int index) const;
    TPontalGroup* FindGroup(int groupNumber) const;
    // Raises Exception for a number already listed.
    TPontalGroup& AddGroup(int groupNumber);
    // Group becomes null.
    void DeleteGroup(TPontalGroup*& group);

    // membersChanged: some group gained or lost channels; groupsChanged: a group came or went.
    void SyncGroups(bool& membersChanged, bool& groupsChanged);
    void RefreshAllGroups();
    void ChannelDeleted(const TPontalChannel& channel);

    // Raise EReadError and Exception (a duplicate number).
    void ReadFromStream(TReader& reader, int listVersion);
    void WriteToStream(TWriter& writer) const;

private:
    TPontalGroup& Insert(std::unique_ptr<TPontalGroup> group);
    std::vector<std::unique_ptr<TPontalGroup>>::const_iterator LowerBound(const QString& key) const;

    // Sorted by the decimal text of the number (group 10 before group 2).
    std::vector<std::unique_ptr<TPontalGroup>> FGroups;
};

}  // namespace ovd
