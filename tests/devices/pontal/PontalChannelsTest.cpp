// The Pontal's channels and groups: names and field names, the channel state copy, the two sorted
// lists, how the channel list and the groups follow a member, the display order and the list file.

#include "PontalWorld.h"

#include "core/Translations.h"
#include "db/PontalChannelQI.h"
#include "devices/pontal/PontalChannelTypes.h"

namespace ovd::test {
namespace {

// Marks every text it is asked for, so that a test sees what was translated.
class TMarkingDictionary : public ITextDictionary {
public:
    // The constructor installs the dictionary for the whole program and the destructor sets it to
    // null instead of putting back an earlier one. Keep one instance at a time, as a local of the
    // test, or the "~" marks would reach the texts of later tests.
    TMarkingDictionary() { SetMainWindowDictionary(this); }
    ~TMarkingDictionary() override { SetMainWindowDictionary(nullptr); }
    bool GetActive() const override { return true; }
    QString Translate(const QString& s) const override { return QStringLiteral("~") + s; }
};

TEST(PontalNames, FieldNamesAndTheNameTablesTranslatedWhenShown)
{
    // The three numbers are written without padding, so names differ in length. That matters for
    // the text order of the channel list.
    EXPECT_EQ(ChannelFieldName(105, 2, 3), QStringLiteral("R105CT2CN3"));
    EXPECT_EQ(ChannelFieldName(7, 11, 120), QStringLiteral("R7CT11CN120"));

    // From here on a leading "~" shows that a text went through Translate(). The display names
    // carry it, while the descriptions come back plain, so a caller gets those untranslated.
    TMarkingDictionary dictionary;
    EXPECT_EQ(ChannelTypeDisplayName(1), QStringLiteral("~Analog Input"));
    EXPECT_EQ(ChannelTypeDescription(1), QStringLiteral("Internal Analog Input"));
    EXPECT_EQ(ChannelTypeDisplayName(11), QStringLiteral("~System Alarm"));
    EXPECT_EQ(ChannelTypeDescription(9), QStringLiteral("Internal Digital Output"));
    EXPECT_EQ(AlarmPriorityName(0), QStringLiteral("~None"));
    EXPECT_EQ(AlarmPriorityName(8), QStringLiteral("~Critical"));
    EXPECT_EQ(LoggedChannelChangeName(0), QStringLiteral("~Added to Db"));
    EXPECT_EQ(LoggedChannelChangeName(3), QStringLiteral("~Disabled"));
    // Types run from 0 to 11, so -1 and 12 lie just outside. An empty result also shows that no
    // "~" was put before it.
    for (int outOfRange : {-1, 12})
        EXPECT_TRUE(ChannelTypeDisplayName(outOfRange).isEmpty());
    EXPECT_TRUE(AlarmPriorityName(9).isEmpty());
    EXPECT_TRUE(LoggedChannelChangeName(4).isEmpty());

    // Goes through the types by number and keeps those stored as Real, so the expected list must
    // stay in ascending order.
    QList<int> real;
    for (int type = 0; type < kChannelTypeCount; ++type)
        if (ChannelTypeStorage(type) == TChannelStorage::Real)
            real << type;
    EXPECT_EQ(real, (QList<int>{0, 1, 2, 3, 8}));
}

using PontalChannels = PontalWorld;

TEST_F(PontalChannels, StateComparesTheDescriptiveValuesExactlyAndCopiesAll)
{
    TFakeMember& member = AddMember(105);
    // The arguments after the spec are type, number, group and label, as the checks on the
    // assigned state below show.
    TFakeChannel& live = member.AddChannel(*Spec, 6, 1, 3, QStringLiteral("Door"));
    live.Units = QStringLiteral("V");
    live.Precision = 2;
    TIChannelState state;
    state.Assign(live);
    EXPECT_EQ(state.RpsId, 105);
    EXPECT_EQ(state.ChannelType, 6);
    EXPECT_EQ(state.ChannelNumber, 1);
    EXPECT_EQ(state.GroupNumber, 3);
    EXPECT_EQ(state.AlphaLabel, QStringLiteral("Door"));
    EXPECT_EQ(state.Units, QStringLiteral("V"));
    EXPECT_EQ(state.Precision, 2);
    EXPECT_TRUE(state.Equals(live));

    // The identifying values are not compared.
    state.ChannelNumber = 9;
    EXPECT_TRUE(state.Equals(live));
    // Only the case of the first letter changes, so this fails if labels are compared without
    // regard to case. ChannelNumber is still 9 here, but the check above has shown that it does
    // not count.
    PollText(live.Label, QStringLiteral("door"));
    EXPECT_FALSE(state.Equals(live));
    // Assigning again makes the two equal, so that each failing comparison below comes from one
    // changed value alone.
    state.Assign(live);
    live.Precision = 1;
    EXPECT_FALSE(state.Equals(live));
    state.Assign(live);
    live.Units = QStringLiteral("A");
    EXPECT_FALSE(state.Equals(live));
    state.Assign(live);
    // The group counts as a descriptive value: moving a channel to another group makes the state
    // differ, although its type and number stay the same.
    TFakeMember::SetGroup(live, 4);
    EXPECT_FALSE(state.Equals(live));
}

TEST_F(PontalChannels, ListsSortAsTextAndRefuseDuplicates)
{
    TFakeMember& member = AddMember(10);
    // Added as 2, 10, 1, so that neither the order of adding nor the numeric order can pass for
    // the sorted one. member.Channels keeps the order of adding: [0] is number 2 and [1] is number
    // 10.
    for (int number : {2, 10, 1})
        Channels().AddChannel(member.AddChannel(*Spec, 2, number, 1));
    // Compared as text, "CN10" comes before "CN2" because '1' is less than '2'; number 10 is
    // therefore at index 1 in the lookups below.
    EXPECT_EQ(ChannelNames(), (QStringList{"R10CT2CN1", "R10CT2CN10", "R10CT2CN2"}));
    EXPECT_THROW(Channels().AddChannel(*member.Channels[0]), Exception);
    // Lookup by field name ignores case.
    EXPECT_EQ(Channels().FindChannelByFieldName(QStringLiteral("r10ct2cn10")), Channels().GetChannel(1));
    EXPECT_EQ(Channels().FindChannel(*member.Channels[1]), Channels().GetChannel(1));

    for (int number : {2, 10, 1})
        Groups().AddGroup(number);
    EXPECT_THROW(Groups().AddGroup(2), Exception);
    QList<int> numbers;
    for (int i = 0; i < Groups().GetGroupCount(); ++i)
        numbers << Groups().GetGroup(i)->GetGroupNumber();
    // Group numbers are also ordered as text: "1", "10", "2". Code that walks the groups must not
    // expect ascending numbers.
    EXPECT_EQ(numbers, (QList<int>{1, 10, 2}));
    EXPECT_EQ(Groups().FindGroup(10), Groups().GetGroup(1));
    // Looking for an absent group gives null and does not create it.
    EXPECT_EQ(Groups().FindGroup(3), nullptr);
}

TEST_F(PontalChannels, ChannelFromADatabaseRowIsLoggedButDisabledAndUnbound)
{
    TPontalChannelCompleteRecord record;
    record.RpsID = 105;
    record.ChannelTypeID = 1;
    record.ChannelNumber = 4;
    record.ChannelGroupID = 7;
    record.AlphaLabel = QStringLiteral("Mains");
    record.Units = QStringLiteral("V");
    record.Precision = 1;
    TPontalChannel& channel = Channels().AddChannelFromRecord(record);
    EXPECT_EQ(channel.GetFieldName(), QStringLiteral("R105CT1CN4"));
    EXPECT_TRUE(channel.IsLogged());
    // The status follows the logged flag: the channel reads as disabled while logged, and clearing
    // the flag below makes it enabled, although this test never binds a live channel.
    EXPECT_EQ(channel.GetStatus(), TPontalChannel::kStatusDisabled);
    EXPECT_FALSE(channel.IsBound());
    EXPECT_EQ(channel.GetGroupNumber(), 7);
    channel.SetLogged(false);
    EXPECT_EQ(channel.GetStatus(), TPontalChannel::kStatusEnabled);
}

// One member, device 105, its channels (type, number, group) in a first synchronisation, a change on
// the device and a second one: the groups before and after, and the kinds told at the second.
struct TSyncCase {
    const char* Name;
    // Each entry is type, number and group; group 0 means that the channel is in no group.
    std::vector<std::array<int, 3>> Channels;
    // Logged on the Pontal before the change.
    QStringList Logged;
    // Reaches the channels by their index in the list above, because the loop adds them in that
    // order.
    std::function<void(TFakeMember&)> Change;
    // Groups in list order, each as its number with its channels in brackets: "3[R105CT6CN1]" is
    // group 3 holding one channel.
    const char* Before;
    const char* After;
    // In these cases "k4" comes when a channel enters a group, and "k5" whenever the groups change
    // at all. An empty list demands that nothing was told.
    QStringList Kinds;
};

TEST_F(PontalChannels, ChannelsAndGroupsFollowTheMember)
{
    // In the first case channel 2 has group 0 and is not logged, so it gets neither a group nor a
    // place in the channel list: the count check at the end of the loop finds one grouped channel
    // and one listed.
    const std::vector<TSyncCase> cases = {
        {"only grouped channels", {{6, 1, 3}, {6, 2, 0}}, {}, [](TFakeMember&) {}, "3[R105CT6CN1]", "3[R105CT6CN1]", {}},
        {"moved to another group",
         {{6, 1, 3}},
         {},
         [](TFakeMember& m) { TFakeMember::SetGroup(*m.Channels[0], 5); },
         "3[R105CT6CN1]",
         "5[R105CT6CN1]",
         {"k4", "k5"}},
        {"joins a group that exists",
         {{6, 1, 3}, {6, 2, 4}},
         {},
         [](TFakeMember& m) { TFakeMember::SetGroup(*m.Channels[1], 3); },
         "3[R105CT6CN1] 4[R105CT6CN2]",
         "3[R105CT6CN1,R105CT6CN2]",
         {"k4", "k5"}},
        {"ungrouped and unlogged leaves",
         {{6, 1, 3}, {1, 2, 3}},
         {},
         [](TFakeMember& m) { TFakeMember::SetGroup(*m.Channels[1], 0); },
         "3[R105CT1CN2,R105CT6CN1]",
         "3[R105CT6CN1]",
         {"k5"}},
        {"ungrouped but logged stays in its last group",
         {{6, 1, 3}, {1, 2, 4}},
         {"R105CT1CN2"},
         [](TFakeMember& m) { TFakeMember::SetGroup(*m.Channels[1], 0); },
         "3[R105CT6CN1] 4[R105CT1CN2]",
         "3[R105CT6CN1] 4[R105CT1CN2]",
         {}},
        {"no longer offered",
         {{6, 1, 3}, {6, 2, 3}},
         {},
         [](TFakeMember& m) {
             // A member releases its channels before it frees one.
             m.ReleasePontalChannels();
             // This destroys the fake channel. Without the release before it, the Pontal's channel
             // would still hold a pointer to the destroyed object.
             m.Channels.pop_back();
         },
         "3[R105CT6CN1,R105CT6CN2]",
         "3[R105CT6CN1]",
         {"k5"}},
        {"group 10 before group 2",
         {{6, 1, 2}},
         {},
         [&](TFakeMember& m) { m.AddChannel(*Spec, 6, 2, 10); },
         "2[R105CT6CN1]",
         "10[R105CT6CN2] 2[R105CT6CN1]",
         {"k4", "k5"}},
    };
    for (const TSyncCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeMember& member = AddMember(105);
        for (const auto& [type, number, group] : c.Channels)
            member.AddChannel(*Spec, static_cast<std::uint8_t>(type), number, group);
        Pontal->AddMember(member);
        member.Register();
        // A name in Logged must belong to a channel that the first synchronisation listed, because
        // the pointer found is used without a null check.
        for (const QString& name : c.Logged)
            Channels().FindChannelByFieldName(name)->SetLoggedValue(true);
        EXPECT_EQ(GroupsText(), QString::fromLatin1(c.Before));
        // Drops what the first synchronisation told, so that the next Take() returns only the
        // kinds caused by the change.
        Observer.Take();

        c.Change(member);
        member.Config2Changed();
        EXPECT_EQ(GroupsText(), QString::fromLatin1(c.After));
        EXPECT_EQ(Observer.Take(), c.Kinds);
        // A logged channel that lost its group on the device stays listed but is no longer
        // available.
        for (const QString& name : c.Logged)
            EXPECT_FALSE(Channels().FindChannelByFieldName(name)->IsAvailable());

        // Every channel in exactly the group of its number, no group empty.
        int grouped = 0;
        for (int g = 0; g < Groups().GetGroupCount(); ++g) {
            TPontalGroup* group = Groups().GetGroup(g);
            EXPECT_GT(group->GetChannelCount(), 0);
            // Uses the current group number, not the device's: the logged channel that moved to
            // group 0 on the device still reports 4 here.
            for (int i = 0; i < group->GetChannelCount(); ++i)
                EXPECT_EQ(group->GetChannel(i)->GetCurrentGroupNumber(), group->GetGroupNumber());
            grouped += group->GetChannelCount();
        }
        // A channel missing from its group would make the sum smaller than the list, and one held
        // twice would make it larger.
        EXPECT_EQ(grouped, Channels().GetChannelCount());
        // Deleting the member removes its channels and groups, even a logged channel. The next
        // case adds device 105 again and needs both lists empty; the member reference must not be
        // used after this.
        GetRpsList().DeleteRps(105);
        EXPECT_EQ(Channels().GetChannelCount(), 0);
        EXPECT_EQ(Groups().GetGroupCount(), 0);
    }
}

TEST_F(PontalChannels, ReleasedChannelsStayUnboundUntilTheNextSynchronisation)
{
    TFakeMember& member = AddMember(105);
    member.AddChannel(*Spec, 6, 1, 3);
    Pontal->AddMember(member);
    member.Register();
    // The pointer is kept over the release and the rebuild to show that the Pontal's own channel
    // object survives both.
    TPontalChannel* channel = Channels().GetChannel(0);
    ASSERT_TRUE(channel->IsAvailable());

    member.ReleasePontalChannels();
    EXPECT_FALSE(channel->IsBound());
    EXPECT_EQ(GroupsText(), QStringLiteral("3[R105CT6CN1]"));
    // A rebuilt channel object is bound again, with its values.
    member.Channels[0] = std::make_unique<TFakeChannel>(member, *Spec, 6, 1);
    // The new object was given only type and number. Its group has to be set before the
    // synchronisation, since an unlogged channel in group 0 would leave the list.
    TFakeMember::SetGroup(*member.Channels[0], 3);
    PollText(member.Channels[0]->Label, QStringLiteral("Rebuilt"));
    member.Config2Changed();
    EXPECT_EQ(Channels().GetChannel(0), channel);
    EXPECT_EQ(channel->GetLiveChannel(), member.Channels[0].get());
    EXPECT_EQ(channel->GetAlphaLabel(), QStringLiteral("Rebuilt"));
}

TEST_F(PontalChannels, MoveChannelCountsPlacesBeforeTheRemoval)
{
    TFakeMember& member = AddMember(105);
    for (int number = 1; number <= 4; ++number)
        member.AddChannel(*Spec, 6, number, 3);
    Pontal->AddMember(member);
    member.Register();
    TPontalGroup& group = *Groups().FindGroup(3);
    // The target place is counted with the channel still in the row: place 3 is in front of CN4,
    // so CN1 goes between CN3 and CN4 and ends at index 2.
    group.MoveChannel(0, 3);
    EXPECT_EQ(GroupsText(), QStringLiteral("3[R105CT6CN2,R105CT6CN3,R105CT6CN1,R105CT6CN4]"));
    // Moving towards the front needs no such shift: CN4 lands exactly at index 0.
    group.MoveChannel(3, 0);
    EXPECT_EQ(GroupsText(), QStringLiteral("3[R105CT6CN4,R105CT6CN2,R105CT6CN3,R105CT6CN1]"));
    EXPECT_EQ(group.GetChannelOrder(),
              (QStringList{"R105CT6CN4", "R105CT6CN2", "R105CT6CN3", "R105CT6CN1"}));
}

TEST_F(PontalChannels, StoredOrderSurvivesARestartAndNewChannelsFollowIt)
{
    TFakeMember& member = AddMember(105);
    member.AddChannel(*Spec, 6, 1, 3);
    member.AddChannel(*Spec, 6, 2, 3);
    Pontal->AddMember(member);
    member.Register();
    // Gives an order that differs from the sorted one, so that a lost order would show after
    // reading.
    Groups().FindGroup(3)->MoveChannel(1, 0);
    ASSERT_EQ(GroupsText(), QStringLiteral("3[R105CT6CN2,R105CT6CN1]"));
    // Index 0 of the channel list is CN1, which is sorted first there, although CN2 now leads the
    // group.
    Channels().GetChannel(0)->SetLoggedValue(true);

    std::unique_ptr<TRps> read = ReadPontal(WritePontal(*Pontal), TRpsList::kFileVersion);
    auto& copy = dynamic_cast<TPontalRps&>(*read);
    ASSERT_EQ(copy.GetGroupElement()->GetGroupCount(), 1);
    TPontalGroup& group = *copy.GetGroupElement()->GetGroup(0);
    EXPECT_EQ(group.GetChannelOrder(), (QStringList{"R105CT6CN2", "R105CT6CN1"}));
    ASSERT_EQ(group.GetChannelCount(), 2);
    EXPECT_EQ(group.GetChannel(0)->GetFieldName(), QStringLiteral("R105CT6CN2"));
    TPontalChannel& first = *copy.GetChannelElement()->GetChannel(0);
    EXPECT_FALSE(first.IsBound());
    EXPECT_TRUE(first.IsLogged());
    // The channel is unbound, so this label can only come from the stored state.
    EXPECT_EQ(first.GetAlphaLabel(), QStringLiteral("ch1"));
    // Writing the copy again must give the same bytes, although its channels are unbound and the
    // original's are bound.
    EXPECT_EQ(WritePontal(copy), WritePontal(*Pontal));

    // The read Pontal takes the member's place; a third channel joins after the stored two.
    Pontal->RemoveObserver(&Observer);
    // The observer is detached before its subject is deleted, and the fixture's pointer is cleared
    // afterwards because it would dangle.
    GetRpsList().DeleteRps(Pontal->RpsId);
    Pontal = nullptr;
    TPontalRps& restarted = dynamic_cast<TPontalRps&>(GetRpsList().AddRps(std::move(read)));
    member.AddChannel(*Spec, 6, 3, 3);
    // The member registered with the deleted Pontal; the flag is cleared so that Register() runs
    // as a new registration for the restarted one.
    member.Registered = false;
    restarted.AddMember(member);
    member.Register();
    QStringList names;
    TPontalGroup& restartedGroup = *restarted.GetGroupElement()->FindGroup(3);
    for (int i = 0; i < restartedGroup.GetChannelCount(); ++i)
        names << restartedGroup.GetChannel(i)->GetFieldName();
    EXPECT_EQ(names, (QStringList{"R105CT6CN2", "R105CT6CN1", "R105CT6CN3"}));
    EXPECT_TRUE(restarted.GetChannelElement()->GetChannel(0)->IsAvailable());
}

TEST_F(PontalChannels, OldListVersionsHaveNoOrderAndBadValuesAreReadErrors)
{
    // Version 24: the group numbers alone.
    QByteArray old;
    {
        TWriter writer(old);
        writer.WriteIdent(QStringLiteral("TPontalGroupElement"));
        writer.WriteListBegin();
        writer.WriteInteger(10);
        writer.WriteInteger(2);
        writer.WriteListEnd();
    }
    TPontalGroupElement groups(*Pontal);
    TReader reader(old);
    // The bytes hold no version of their own; the argument tells the reader which layout to
    // expect.
    groups.ReadFromStream(reader, 24);
    ASSERT_EQ(groups.GetGroupCount(), 2);
    EXPECT_TRUE(groups.GetGroup(0)->GetChannelOrder().isEmpty());

    auto channelList = [](int type, int status) {
        QByteArray bytes;
        TWriter writer(bytes);
        writer.WriteIdent(QStringLiteral("TPontalChannelElement"));
        writer.WriteListBegin();
        // Writes the same channel twice, so that a list with a valid type and status still fails,
        // at the second entry.
        for (int number : {1, 1}) {
            writer.WriteIdent(QStringLiteral("TPontalChannel"));
            TIChannelState state;
            state.RpsId = 105;
            state.ChannelType = static_cast<std::uint8_t>(type);
            state.ChannelNumber = number;
            state.WriteToStream(writer);
            writer.WriteBoolean(false);
            writer.WriteInteger(status);
        }
        writer.WriteListEnd();
        return bytes;
    };
    struct TBad {
        int Type;
        int Status;
        const char* Text;
    };
    // Each row fails at a different check: type 12 is one past the last type, status 2 is not a
    // known status, and the last row has valid values and reaches the duplicate check.
    for (const TBad& bad : {TBad{12, 0, "TChannelType Stored with Incorrect Value"},
                            TBad{6, 2, "LoggedStatus : TPontalChannelType Stored with Incorrect Value"},
                            TBad{6, 0, "String list does not allow duplicates"}}) {
        TPontalChannelElement channels(*Pontal);
        TReader badReader(channelList(bad.Type, bad.Status));
        try {
            channels.ReadFromStream(badReader, TRpsList::kFileVersion);
            ADD_FAILURE() << bad.Text;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromLatin1(bad.Text))) << e.Message().toStdString();
            // The first two rows, with type 12 and with status 2, must give an EReadError. For
            // type 6 with status 0 the right side is false, so the duplicate must come as another
            // Exception.
            EXPECT_EQ(dynamic_cast<const EReadError*>(&e) != nullptr, bad.Status != 0 || bad.Type != 6);
        }
    }
}

}  // namespace
}  // namespace ovd::test
