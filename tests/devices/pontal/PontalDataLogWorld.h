/*
 * Builds a Pontal with id 200 both as a database row and as a device, joins two fake members to it
 * and registers them, so that a test begins with four channels ready to be logged. A test then
 * switches logging on by field name and reads the outcome back through SQL, from the value table's
 * columns and from PontalChannels. The member channels only borrow their value objects, which the
 * fixture holds. SetUp depends on its order: models before devices, values before the channels
 * that point at them, and membership before registration.
 */
#pragma once
// A Pontal on an embedded database through the real facade, with two members: a plain one that
// offers an analogue and a digital input, and a Kemba whose input and output are logged as state
// codes; all four channels in group 3, labelled "ch" and their number.

#include "db/facade/EventLogFixture.h"
#include "devices/pontal/PontalWorld.h"

#include "devices/framework/ShellState.h"
#include "devices/pontal/PontalDataLog.h"

namespace ovd::test {

// The id is part of the value table's name, so Columns looks for PONTAL200.
constexpr int kPontalId = 200;

// A member channel of one kind whose value object the test sets.
class TInputChannel : public TFakeChannel, public IDigitalInputChannel {
public:
    using TFakeChannel::TFakeChannel;
    TMibObject* GetValueObject() const override { return Value; }
    void GetActiveStateText(QString& text) const override { text.clear(); }
    // Borrowed from the fixture's Values and null until set; the object must stay alive as long as
    // the channel is read.
    TMibObject* Value = nullptr;
};
class TOutputChannel : public TFakeChannel, public IDigitalOutputChannel {
public:
    using TFakeChannel::TFakeChannel;
    TMibObject* GetValueObject() const override { return Value; }
    void GetActiveStateText(QString& text) const override { text.clear(); }
    bool CanControl() const override { return true; }
    TMibObject* Value = nullptr;
};
class TAnalogChannel : public TFakeChannel, public IAnalogInputChannel {
public:
    using TFakeChannel::TFakeChannel;
    TMibObject* GetValueObject() const override { return Value; }
    // With no polled units object, the only units text on offer is the Units string of
    // TFakeChannel, which starts empty.
    TMibObject* GetUnitsObject() const override { return nullptr; }
    TMibObject* Value = nullptr;
};
// The first match in index order wins, and plain components are searched before table columns, so
// a suffix must be long enough to name one item. A suffix that matches nothing throws, which ends
// the set-up at once.
inline TMibObjectSpec& ItemEndingWith(const TMibSpec& spec, const QString& suffix)
{
    for (int i = 0; i < spec.GetMibComponentCount(); ++i)
        if (spec.GetMibComponent(i)->ComponentName.endsWith(suffix))
            return spec.GetItemSpec(spec.GetMibComponent(i)->ComponentName);
    for (int i = 0; i < spec.GetMibTableColumnCount(); ++i)
        if (spec.GetMibTableColumn(i)->ComponentName.endsWith(suffix))
            return *spec.GetMibTableColumn(i);
    throw Exception(QStringLiteral("No item ") + suffix);
}

class PontalDataLog : public EventLogTest {
protected:
    void SetUp() override
    {
        EventLogTest::SetUp();
        RegisterPontalModel();
        // A plain member, and a Kemba whose inputs and outputs are logged as state codes.
        for (TMonitorType model : {TMonitorType::Morra, TMonitorType::Kemba})
            RegisterRpsClass(model, [] { return std::make_unique<TFakeMember>(); });
        Kemba = std::make_unique<TMibSpec>();
        TXmlMibSpecReader::Read(*Kemba, FixturesPath("interfaces/Kemba-MIB-56.xml"));
        Hesta = std::make_unique<TMibSpec>();
        TXmlMibSpecReader::Read(*Hesta, FixturesPath("interfaces/Hesta-MIB-13.xml"));
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (150, 'plain')"),
                              QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (151, 'kemba')")});
        // The row and the device added next share one id. A result of zero or less ends SetUp
        // here, before any device exists.
        ASSERT_GT(GetDBQueuer().AddPontal(kPontalId, QStringLiteral("Pontal"), QStringLiteral("\\Site")), 0);
        Pontal = &dynamic_cast<TPontalRps&>(GetRpsList().AddRpsWithId(kPontalId, CreateRpsIdentity(TMonitorType::Pontal)));
        Plain = &Member(150, TMonitorType::Morra);
        KembaMember = &Member(151, TMonitorType::Kemba);

        // Plain: an analogue input of 12.5 and a digital input storing True; Kemba: a digital input
        // of 2, an output of 3 and an alarm that is active.
        Values.push_back(std::make_unique<TMibObject>(ItemEndingWith(*Kemba, QStringLiteral("Data-Log-Bus-Voltage"))));
        Values.back()->SetRealValue(12.5f);
        Add<TAnalogChannel>(*Plain, 2, 3, Values.back().get());
        Values.push_back(std::make_unique<TMibObject>(ItemEndingWith(*Hesta, QStringLiteral("Rectifier-AC-Fail"))));
        Values.back()->SetBooleanValue(true);
        Add<TInputChannel>(*Plain, 7, 1, Values.back().get());
        TMibObjectSpec& state = ItemEndingWith(*Kemba, QStringLiteral("DI-State"));
        // The two states land at indexes 2 and 3, after the analogue and digital values at 0 and
        // 1. The Kemba input below therefore reads Values[2], holding 2, and the output Values[3],
        // holding 3.
        for (int value : {2, 3}) {
            Values.push_back(std::make_unique<TMibObject>(state, QList<int>{1}));
            Values.back()->SetIntegerValue(value);
        }
        Add<TInputChannel>(*KembaMember, 6, 1, Values[2].get());
        Add<TOutputChannel>(*KembaMember, 10, 1, Values[3].get());
        // AddMember has to come first: Register reports to the Pontal only through the pointer
        // that attaching sets.
        for (TFakeMember* member : {Plain, KembaMember}) {
            Pontal->AddMember(*member);
            member->Register();
        }
        ASSERT_EQ(Pontal->GetChannelElement()->GetChannelCount(), 4);
    }
    void TearDown() override
    {
        // The edit mode outlives a single test, so it is switched off here even when a test
        // stopped halfway.
        SetMapLayoutEditMode(false);
        EventLogTest::TearDown();
    }
    static TFakeMember& Member(int id, TMonitorType model)
    {
        return dynamic_cast<TFakeMember&>(GetRpsList().AddRpsWithId(id, CreateRpsIdentity(model)));
    }
    // Group and label objects come from the Kemba interface even for the plain member. Labels use
    // the number alone, so the analogue channel 3 is "ch3" while the other three channels are all
    // "ch1".
    template <class T>
    void Add(TFakeMember& member, std::uint8_t type, int number, TMibObject* value)
    {
        auto channel = std::make_unique<T>(member, *Kemba, type, number);
        channel->Value = value;
        TFakeMember::SetGroup(*channel, 3);
        PollText(channel->Label, QStringLiteral("ch%1").arg(number));
        member.Channels.push_back(std::move(channel));
    }
    // Names join member id, type and number: the plain member's analogue channel is R150CT2CN3.
    // The name must belong to an existing channel, because the result is dereferenced directly.
    TPontalChannel& Channel(const char* name) const
    {
        return *Pontal->GetChannelElement()->FindChannelByFieldName(QString::fromLatin1(name));
    }
    void Log(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            Channel(name).SetLogged(true);
    }
    // Column name and Firebird field type (8 INTEGER, 10 FLOAT) of the value table.
    QStringList Columns() const
    {
        // System names are padded with blanks, hence the TRIM. Rows sort as text, so R151CT10CN1
        // comes before R151CT6CN1.
        return Rows(QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME) || ' ' || f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS rf "
                                   "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE "
                                   "rf.RDB$RELATION_NAME = 'PONTAL%1' AND rf.RDB$FIELD_NAME STARTING WITH 'R' "
                                   "ORDER BY 1")
                        .arg(kPontalId));
    }
    QStringList ChannelRows() const
    {
        // A null in one column would make the whole joined row null. The plain analogue channel's
        // row starts "R150CT2CN3 150 2 3 ch3", followed by its status.
        return Rows(QStringLiteral("SELECT TRIM(ChannelFieldName) || ' ' || RpsID || ' ' || ChannelTypeID || ' ' || "
                                   "ChannelGroupID || ' ' || TRIM(AlphaLabel) || ' ' || ChannelStatusID FROM PontalChannels "
                                   "WHERE PontalID = %1 ORDER BY 1")
                        .arg(kPontalId));
    }

    // Both specs are declared ahead of Values and so are destroyed after the value objects made
    // from them.
    std::unique_ptr<TMibSpec> Kemba;
    std::unique_ptr<TMibSpec> Hesta;
    // Holding the objects by pointer keeps their addresses fixed while the vector grows, which the
    // channels rely on.
    std::vector<std::unique_ptr<TMibObject>> Values;
    TPontalRps* Pontal = nullptr;
    TFakeMember* Plain = nullptr;
    TFakeMember* KembaMember = nullptr;
};

}  // namespace ovd::test
