/*
 * Lets a test play the part of polling: it puts raw values into a fake member's channels, then
 * calls Register or Config2Changed, and the fake tells the Pontal. The Pontal's calls in the other
 * direction are kept as text in Calls, while an observer gathers what it announces. The link
 * between the two is the member's Pontal pointer, which is set on attach, cleared on detach or
 * forget, and tested before the fake calls back. The fixture registers both models before it
 * creates a device and renders the resulting groups as short text for comparison.
 */
#pragma once
// A Pontal among small member devices: members that offer channels whose group and label objects
// are editable objects of a Kemba interface, polled as polling would, a member that offers none,
// and an observer that records the change kinds the Pontal announces.

#include "devices/framework/TestModels.h"

#include "core/ByteString.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/PontalChannels.h"
#include "devices/pontal/PontalChannelElement.h"
#include "devices/pontal/PontalGroup.h"
#include "devices/pontal/PontalModel.h"
#include "devices/pontal/PontalRps.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectList.h"
#include "mib/MibSpec.h"
#include "mib/readers/XmlMibSpecReader.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ovd::test {

// The value a poll reply would bring.
inline void PollInteger(TMibObject& obj, int value)
{
    // Only the low byte is sent, so the value has to fit in one: 3 arrives as 3, but 256 would
    // arrive as 0.
    const char byte = static_cast<char>(value);
    obj.SetRawValue(&byte, 1);
}
// The interface's texts are 16-bit characters, low byte first.
inline void PollText(TMibObject& obj, const QString& text)
{
    QByteArray bytes;
    for (QChar c : text)
        bytes.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    // The length is in bytes and no terminator is added, so "ch1" is sent as 6 bytes.
    obj.SetRawValue(bytes.constData(), static_cast<int>(bytes.size()));
}

// The Pontal's record of the RPS list file, and a device read from one.
inline QByteArray WritePontal(const TPontalRps& pontal)
{
    QByteArray bytes;
    TWriter writer(bytes);
    pontal.WriteToStream(writer);
    return bytes;
}
inline std::unique_ptr<TRps> ReadPontal(const QByteArray& bytes, int listVersion)
{
    TReader reader(bytes);
    // The record starts with an identifier, which has to be read off before the device itself is
    // created from the stream.
    reader.ReadIdent();
    return TRps::CreateFromStream(reader, listVersion);
}

// Channel and member refer to each other, so the channel bodies that need the complete member
// class are defined after it.
class TFakeMember;

class TFakeChannel : public IChannel {
public:
    TFakeChannel(TFakeMember& member, TMibSpec& spec, std::uint8_t type, int number);
    int GetRpsId() const override;
    std::uint8_t GetChannelType() const override { return Type; }
    int GetChannelNumber() const override { return Number; }
    // Group 0 means no group. A fitted channel in group 3 is grouped; the same channel with Fitted
    // off is not, whatever its group value.
    bool IsGrouped() const override { return Fitted && Group.GetPolledIntegerValue() != 0; }
    TMibObject* GetGroupObject() const override { return &Group; }
    TMibObject* GetAlphaLabelObject() const override { return &Label; }
    void GetUnits(QString& units) const override { units = Units; }
    int GetPrecision() const override { return Precision; }
    bool IsRpsRegistered() const override;

    // The member owns the channel through its Channels list, so this reference is good for the
    // channel's whole life.
    TFakeMember& Member;
    std::uint8_t Type;
    int Number;
    bool Fitted = true;
    QString Units;
    int Precision = 0;
    // Mutable because the const getters of the interface hand out pointers through which callers
    // may edit these objects.
    mutable TEditableMibObject Group;
    mutable TEditableMibObject Label;
};

// A member device: it tells the Pontal what a model tells it and records what the Pontal asks.
class TFakeMember : public TTestRps, public IPontalChannelSource {
public:
    // The channels still exist while this body runs, so the Pontal can look at them. A member that
    // was detached or forgotten stays silent.
    ~TFakeMember() override
    {
        if (Pontal)
            Pontal->MemberDestroyed(*this);
    }
    int GetRpsId() const override { return RpsId; }
    int GetChannelCount() const override { return static_cast<int>(Channels.size()); }
    // An index out of range throws, and so does a negative one, which becomes a huge unsigned
    // number.
    IChannel* GetChannel(int index) const override { return Channels.at(static_cast<std::size_t>(index)).get(); }
    // The link itself stays, so the member remains attached after giving up its channels.
    void ReleasePontalChannels() override
    {
        if (Pontal)
            Pontal->ReleaseMemberChannels(*this);
    }
    void AttachToPontal(IPontal* pontal) override
    {
        Pontal = pontal;
        Calls << "attach";
    }
    void DetachFromPontal() override
    {
        Pontal = nullptr;
        Calls << "detach";
    }
    void ForgetPontal() override
    {
        Pontal = nullptr;
        Calls << "forget";
    }
    // Sorting makes the record independent of the order in the list. A change that is not an
    // editable object would give a null pointer here, so only editable ones may be passed.
    void AddPendingChanges(TMibObjectList& changes) override
    {
        QStringList names;
        for (int i = 0; i < changes.Count(); ++i)
            names << dynamic_cast<TEditableMibObject*>(changes.GetMibObject(i))->GetSpec()->ComponentName;
        names.sort();
        Calls << QStringLiteral("changes %1").arg(names.join(','));
    }
    bool IsSendingPendingChanges() const override { return Sending; }
    bool IsOnline() const override { return Online; }

    // Polled values: the channel is in that group with that label.
    TFakeChannel& AddChannel(TMibSpec& spec, std::uint8_t type, int number, int group, const QString& label = {})
    {
        // The channel lives on the heap, so the returned reference survives later additions to the
        // vector.
        Channels.push_back(std::make_unique<TFakeChannel>(*this, spec, type, number));
        SetGroup(*Channels.back(), group);
        // An empty label is replaced by the default, so channel 2 becomes "ch2"; a blank label has
        // to be polled in afterwards.
        PollText(Channels.back()->Label, label.isEmpty() ? QStringLiteral("ch%1").arg(number) : label);
        return *Channels.back();
    }
    // Changes the polled value only. The Pontal learns of it at the next Register or
    // Config2Changed.
    static void SetGroup(TFakeChannel& channel, int group) { PollInteger(channel.Group, group); }
    // The first complete poll.
    void Register()
    {
        // The flag is set before the Pontal is told, because its channels answer IsRpsRegistered
        // from it during that call. Without a Pontal, only the flag changes.
        Registered = true;
        if (Pontal)
            Pontal->MemberRegistered(*this);
    }
    // Asks for a new sync after polled settings changed, without touching the registered flag.
    void Config2Changed()
    {
        if (Pontal)
            Pontal->SyncMemberChannels(*this);
    }

    IPontal* Pontal = nullptr;
    std::vector<std::unique_ptr<TFakeChannel>> Channels;
    QStringList Calls;
    bool Sending = false;
    bool Online = true;
};

// The two digital input columns serve channels of any type, with the channel number as row index.
// An output's edits would therefore also appear under the cDIConfig names.
inline TFakeChannel::TFakeChannel(TFakeMember& member, TMibSpec& spec, std::uint8_t type, int number)
    : Member(member),
      Type(type),
      Number(number),
      Group(spec.GetColumnSpec(QStringLiteral("cDIConfig-DI-Group")), {number}),
      Label(spec.GetColumnSpec(QStringLiteral("cDIConfig-DI-Name")), {number})
{
    // The id is copied now, so the member must already have its own before channels are added.
    // Pending changes find their device by it.
    Group.SetRpsId(member.RpsId);
    Label.SetRpsId(member.RpsId);
}
inline int TFakeChannel::GetRpsId() const
{
    return Member.RpsId;
}
inline bool TFakeChannel::IsRpsRegistered() const
{
    return Member.Registered;
}

// Records WM_RPS_CHANGED kinds as "k4", "k5" and other messages by number.
class TKindObserver : public IRpsObserver {
public:
    void RpsMessage(TMessage& message) override
    {
        if (message.Msg == WM_RPS_CHANGED)
            Seen << QStringLiteral("k%1").arg(message.WParam_);
        else
            Seen << QString::number(message.Msg);
    }
    // Returns the messages and leaves the record empty, so successive calls never report the same
    // message twice.
    QStringList Take() { return std::exchange(Seen, {}); }
    QStringList Seen;
};

class PontalWorld : public FrameworkFixture {
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        RegisterPontalModel();
        RegisterRpsClass(TMonitorType::Kemba, [] { return std::make_unique<TFakeMember>(); });
        Spec = std::make_unique<TMibSpec>();
        TXmlMibSpecReader::Read(*Spec, FixturesPath("interfaces/Kemba-MIB-56.xml"));
        Pontal = &dynamic_cast<TPontalRps&>(GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Pontal)));
        // Attached after the Pontal is created, so nothing announced during its creation is
        // recorded.
        Pontal->AddObserver(&Observer);
    }
    void TearDown() override
    {
        // A test that deletes the Pontal must set the pointer to null, or this would call a dead
        // object.
        if (Pontal)
            Pontal->RemoveObserver(&Observer);
        FrameworkFixture::TearDown();
        // The data log asked the facade, which keeps this test's configuration.
        FreeDBQueuer();
    }
    // The cast throws if the Kemba model has been registered with another class.
    TFakeMember& AddMember(int rpsId)
    {
        return dynamic_cast<TFakeMember&>(GetRpsList().AddRpsWithId(rpsId, CreateRpsIdentity(TMonitorType::Kemba)));
    }
    TPontalChannelElement& Channels() const { return *Pontal->GetChannelElement(); }
    TPontalGroupElement& Groups() const { return *Pontal->GetGroupElement(); }
    // "3[R105CT6CN1,R105CT6CN2] 5[...]", groups in list order, channels in display order.
    QString GroupsText() const
    {
        // Without groups the result is an empty string, and a group without channels would show as
        // "3[]".
        QStringList groups;
        for (int g = 0; g < Groups().GetGroupCount(); ++g) {
            TPontalGroup* group = Groups().GetGroup(g);
            QStringList names;
            for (int c = 0; c < group->GetChannelCount(); ++c)
                names << group->GetChannel(c)->GetFieldName();
            groups << QStringLiteral("%1[%2]").arg(group->GetGroupNumber()).arg(names.join(','));
        }
        return groups.join(' ');
    }
    // Follows the channel element's own order, without regard to groups, unlike GroupsText.
    QStringList ChannelNames() const
    {
        QStringList names;
        for (int i = 0; i < Channels().GetChannelCount(); ++i)
            names << Channels().GetChannel(i)->GetFieldName();
        return names;
    }

    std::unique_ptr<TMibSpec> Spec;
    TPontalRps* Pontal = nullptr;
    TKindObserver Observer;
};

}  // namespace ovd::test
