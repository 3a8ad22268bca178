#pragma once
// The Pontal: a device without communications of its own that gathers the channels of its member
// devices into numbered groups, shows and logs them, and hands edits of them back to the member
// that owns each. Its channel list follows the members; the RPS list owns the members.

#include "devices/pontal/PontalParts.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace ovd {

class TPontalAlarmElement;
class TPontalChannelElement;
class TPontalDataLogManager;
class TPontalDatalogElement;
class TPontalGroupElement;
class TPontalPendingChangeElement;

// The kinds of WM_RPS_CHANGED a Pontal adds: its groups came or went, its channel list or a
// group's membership changed.
constexpr std::uint8_t kChangedPontalGroups = 4;
constexpr std::uint8_t kChangedPontalChannels = 5;

class TPontalRps : public TPontalParts {
public:
    TPontalRps();
    ~TPontalRps() override;

    TRpsAlarmList* GetRpsAlarmList() override;
    TRpsPendingChangeList* GetPendingChangeList() override;
    // The groups and channels follow the base fields.
    void ReadFromStream(TReader& reader, int listVersion) override;
    void Initialise() override;
    // A Pontal has no serial number: s stays as it is.
    void GetSerialNumber(QString& s) const override;
    double GetAlarmDataAge() override { return 0; }
    double GetRealTimeDataAge() override { return 0; }
    bool IsOnline() const override { return true; }
    void EnableComms() override {}
    void ApplyIdentity(const TRpsIdentity&) override {}
    void CommsFailed(const QString&) override {}
    void CommsRestored() override {}
    void WriteToStream(TWriter& writer) const override;
    void SendPendingChanges() override;
    bool IsSendingPendingChanges() const override;
    // Every pending change belongs to a device of the RPS list that is online.
    bool CanSendPendingChanges() const override;
    // On every member whose comms are active, in member order.
    void PollAlarmsNow() override;
    void PollDataNow() override;
    bool HasMember(const TRps& member) const override { return IsMember(member); }
    void ReplaceMember(TRps& oldMember, TRps& newMember) override;
    // The Pontal's own observers repaint (also when a member's values changed).
    void NotifyValuesChanged() override;

    // Group, channel and data-log elements unless read from the list file; always the alarm and
    // pending-change elements and the data-log manager.
    virtual void CreateElements();

    // Members, as the Pontal node places and removes device nodes.
    void AddMember(TRps& member);
    void RemoveMember(TRps& member);
    bool IsMember(const TRps& rps) const;
    int GetMemberCount() const override { return static_cast<int>(Members.size()); }
    TRps* GetMember(int index) const override;
    IPontalChannelSource* GetMemberSource(int index) const override;
    bool AnyMemberCommsActive() const;
    void MemberChanged() { NotifyValuesChanged(); }

    // The channel list and the groups follow the member; kinds 4 and 5 tell the observers.
    void UpdateMemberChannels(TRps& member, bool save);
    // Every channel of the member goes (the database is not touched).
    void DropMemberChannels(TRps& member, bool save);
    // Not while the map layout is edited (its end saves) nor while the application closes.
    void SaveRpsList();
    // A channel group's name changed: WM_GROUP_NAME_CHANGED to the observers.
    void GroupNameChanged(int groupNumber);

    // IPontal
    IEditableObjectOwner* GetEditableOwner() override { return this; }
    void MemberRegistered(IPontalChannelSource& member) override;
    void MemberDestroyed(IPontalChannelSource& member) override;
    void ReleaseMemberChannels(IPontalChannelSource& member) override;
    void SyncMemberChannels(IPontalChannelSource& member) override;
    void LogMemberChannelValues(IPontalChannelSource& member) override;
    TRps* GetPontalRps() override { return this; }

    // Null before Initialise (and the first three before a new Pontal's or a read one's).
    TPontalGroupElement* GetGroupElement() const { return GroupElement.get(); }
    TPontalChannelElement* GetChannelElement() const override { return ChannelElement.get(); }
    TPontalDatalogElement* GetDatalogElement() const { return DatalogElement.get(); }
    TPontalAlarmElement* GetAlarmElement() const { return AlarmElement.get(); }
    TPontalPendingChangeElement* GetPendingChangeElement() const { return PendingChangeElement.get(); }
    TPontalDataLogManager* GetDataLogManager() const { return DataLogManager.get(); }
    IPontalChannelLog* GetChannelLog() const override;
    void ChannelDeleted(const TPontalChannel& channel) override;

protected:
    // The data log's parts; the data log supplies its own.
    virtual std::unique_ptr<TPontalDatalogElement> CreateDatalogElement();
    virtual std::unique_ptr<TPontalDataLogManager> CreateDataLogManager();

private:
    struct TMember {
        TRps* Rps;
        // The member's side as a channel source; null for a device that offers no channels.
        IPontalChannelSource* Source;
    };

    std::vector<TMember>::iterator FindMember(const TRps& rps);
    // The member entry of a channel source; null when it is no member.
    TMember* FindSource(const IPontalChannelSource& source);
    void SyncGroups(bool channelsChanged, bool& anyChanged);
    void DropSourceChannels(IPontalChannelSource& source, bool save);
    template <class T>
    void Release(std::unique_ptr<T>& element);

    std::vector<TMember> Members;
    std::unique_ptr<TPontalGroupElement> GroupElement;
    std::unique_ptr<TPontalChannelElement> ChannelElement;
    std::unique_ptr<TPontalDatalogElement> DatalogElement;
    std::unique_ptr<TPontalAlarmElement> AlarmElement;
    std::unique_ptr<TPontalPendingChangeElement> PendingChangeElement;
    std::unique_ptr<TPontalDataLogManager> DataLogManager;
};

// Tells the observers of every Pontal of the list that a group's name changed.
void NotifyPontalsGroupNameChanged(const TRpsList& list, int groupNumber);
// The map layout enters edit mode, or leaves it (saved or discarded; the ids of the devices
// deleted during the edit): every Pontal's data log hears of it.
void BeginPontalsMapEdit(const TRpsList& list);
void EndPontalsMapEdit(const TRpsList& list, bool saved, const QStringList& deletedRpsIds);
// The channels of a device that the Pontals of the list log, and ending their logging (before the
// device node moves).
int CountLoggedChannels(const TRpsList& list, const TRps& device);
void StopLoggingChannels(const TRpsList& list, const TRps& device);
// The field names of the logged channels of a Pontal's group, in the group's display order; empty
// when the Pontal or the group is gone.
QStringList LoggedGroupFieldNames(const TRpsList& list, int pontalId, int groupNumber);

}  // namespace ovd
