#pragma once
// A Pontal placed on a map with a small member whose channels are of every kind a group page
// shows, their objects those of a Kemba interface; the group page of a group opened on a recording
// browser, and the modal boxes answered and read.

#include "app/maps/MapPageFixture.h"
#include "devices/pontal/PontalWorld.h"

#include "app/browser/ViewServices.h"
#include "db/PontalChannelQI.h"
#include "devices/pontal/PontalChannel.h"
#include "devices/pontal/pages/ChannelPanel.h"
#include "devices/pontal/pages/PontalGroupFrm.h"
#include "devices/pontal/pages/PontalHotSpotPlacement.h"
#include "devices/pontal/pages/PontalNode.h"
#include "i18n/forms/MessageFrm.h"

#include <QLabel>
#include <cstring>

namespace ovd::test {

inline void PollReal(TMibObject& obj, float value)
{
    // The raw value is the float's own four bytes in the host's order, so 1.0 on a little-endian
    // machine is 00 00 80 3F. Copying them avoids reading a float through a pointer of another
    // type.
    char bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    obj.SetRawValue(bytes, sizeof bytes);
}

// A channel with a value object of the interface's unsigned, text or real column.
class TValueChannel : public TFakeChannel {
public:
    // The channel number is also the row index, so channel 3 has the object of row 3 in the chosen
    // column. The column decides how raw bytes are read: the default suits unsigned values, and
    // kinds needing text or a real name another.
    TValueChannel(TFakeMember& member, TMibSpec& spec, std::uint8_t type, int number,
                  const char* column = "cDIConfig-DI-Status")
        : TFakeChannel(member, spec, type, number), Value(spec.GetColumnSpec(QString::fromLatin1(column)), {number})
    {
        Value.SetRpsId(member.RpsId);
    }
    // Mutable because the const getters of the derived kinds hand out a pointer through which the
    // object may be changed.
    mutable TEditableMibObject Value;
};

class TFakeAnalogInput : public TValueChannel, public IAnalogInputChannel {
public:
    TFakeAnalogInput(TFakeMember& member, TMibSpec& spec, std::uint8_t type, int number)
        : TValueChannel(member, spec, type, number), Units(spec.GetColumnSpec(QStringLiteral("cDIConfig-DI-Name")), {number})
    {
    }
    TMibObject* GetValueObject() const override { return &Value; }
    // Clearing HasUnits gives a channel without a units object, the null case a panel has to cope
    // with.
    TMibObject* GetUnitsObject() const override { return HasUnits ? &Units : nullptr; }
    mutable TEditableMibObject Units;
    bool HasUnits = true;
};

// Has both sources of units at once: the fixed text here and the inherited units object, unless
// HasUnits is cleared.
class TFakeUnitsAnalogInput : public TFakeAnalogInput, public IAnalogInputUnitsChannel {
public:
    using TFakeAnalogInput::TFakeAnalogInput;
    void GetUnitsText(QString& text) const override { text = QStringLiteral("degF"); }
};

class TFakeAnalogOutput : public TValueChannel, public IAnalogOutputChannel {
public:
    // The value is in a real column, so a test sets it with PollReal rather than with an integer's
    // bytes.
    TFakeAnalogOutput(TFakeMember& member, TMibSpec& spec, std::uint8_t type, int number)
        : TValueChannel(member, spec, type, number, "rDataLogEntry-Data-Log-Bus-Voltage"),
          Units(spec.GetColumnSpec(QStringLiteral("cDIConfig-DI-Name")), {number})
    {
    }
    TMibObject* GetValueObject() const override { return &Value; }
    TMibObject* GetUnitsObject() const override { return &Units; }
    mutable TEditableMibObject Units;
};

class TFakeAnalogState : public TValueChannel, public IAnalogStateChannel {
public:
    TFakeAnalogState(TFakeMember& member, TMibSpec& spec, std::uint8_t type, int number)
        : TValueChannel(member, spec, type, number),
          Threshold(spec.GetColumnSpec(QStringLiteral("cDIConfig-DI-Active-State")), {number})
    {
        // The threshold is an object of its own beside Value and carries the same member's id.
        Threshold.SetRpsId(member.RpsId);
    }
    TMibObject* GetValueObject() const override { return &Value; }
    TMibObject* GetThresholdObject() const override { return &Threshold; }
    void GetThresholdTypeText(QString& text) const override { text = QStringLiteral("High"); }
    mutable TEditableMibObject Threshold;
};

// The alarm side of the Mini models' inputs and states.
template <class TBase, class TAlarm>
class TFakeMiniAlarm : public TBase, public TAlarm {
public:
    using TBase::TBase;
    // Severity and Active are independent: setting Active to false changes the text and IsActive,
    // but the alarm state stays at 6 until Severity is set too.
    int GetAlarmState() const override { return Severity; }
    void GetActiveText(QString& text) const override { text = Active ? QStringLiteral("Active") : QStringLiteral("Inactive"); }
    bool IsActive() const override { return Active; }
    int Severity = 6;
    bool Active = true;
};
using TFakeMiniAnalogState = TFakeMiniAlarm<TFakeAnalogState, IAnalogStateAlarmChannel>;

class TFakeDigitalState : public TValueChannel, public IDigitalStateChannel {
public:
    TFakeDigitalState(TFakeMember& member, TMibSpec& spec, std::uint8_t type, int number)
        : TValueChannel(member, spec, type, number),
          InputState(spec.GetColumnSpec(QStringLiteral("cDIConfig-DI-Active-State")), {number})
    {
    }
    TMibObject* GetValueObject() const override { return &Value; }
    TMibObject* GetInputStateObject() const override { return &InputState; }
    mutable TEditableMibObject InputState;
};

class TFakeDigitalInput : public TValueChannel, public IDigitalInputChannel {
public:
    using TValueChannel::TValueChannel;
    TMibObject* GetValueObject() const override { return &Value; }
    void GetActiveStateText(QString& text) const override { text = QStringLiteral("Closed"); }
};
using TFakeMiniDigitalInput = TFakeMiniAlarm<TFakeDigitalInput, IDigitalInputAlarmChannel>;

class TFakeFrequencyInput : public TValueChannel, public IFrequencyInputChannel {
public:
    using TValueChannel::TValueChannel;
    TMibObject* GetValueObject() const override { return &Value; }
    void GetUnitsText(QString& text) const override { text = QStringLiteral("Hz"); }
};

class TFakeDigitalOutput : public TValueChannel, public IDigitalOutputChannel {
public:
    using TValueChannel::TValueChannel;
    TMibObject* GetValueObject() const override { return &Value; }
    void GetActiveStateText(QString& text) const override { text = QStringLiteral("Energised"); }
    bool CanControl() const override { return Controllable; }
    // Cleared by a test for an output that can't be operated; the two-state and multi-state
    // outputs inherit it.
    bool Controllable = true;
};

class TFakeTwoStateOutput : public TFakeDigitalOutput, public ITwoStateDigitalOutputChannel {
public:
    using TFakeDigitalOutput::TFakeDigitalOutput;
    int GetActiveValue() const override { return 1; }
    int GetInactiveValue() const override { return 0; }
};

class TFakeMultiStateOutput : public TFakeDigitalOutput, public IMultiStateOutputChannel {
public:
    using TFakeDigitalOutput::TFakeDigitalOutput;
    void FillStateChoices(QList<QPair<QString, int>>& list) const override
    {
        // Assigns rather than appends, so whatever the caller's list held is replaced by these
        // three choices.
        list = {{QStringLiteral("Off"), 0}, {QStringLiteral("On"), 1}, {QStringLiteral("Auto"), 2}};
    }
};

class TFakeAlarmChannel : public TValueChannel, public IAlarmChannel {
public:
    TFakeAlarmChannel(TFakeMember& member, TMibSpec& spec, std::uint8_t type, int number)
        : TValueChannel(member, spec, type, number, "cDIConfig-DI-Name")
    {
    }
    TMibObject* GetValueObject() const override { return &Value; }
    int GetSeverity() const override { return Severity; }
    int Severity = 8;
};

// The Pontal's model and nodes over the map pages, Kemba nodes whose devices are small members,
// hot spots placed without chance, and the Kemba interface the members' objects come from.
class PontalPagesFixture : public MapPageFixture {
protected:
    using TKembaNode = TTestModelNode<TMonitorType::Kemba>;

    void SetUp() override
    {
        MapPageFixture::SetUp();
        RegisterPontalModel();
        // From here on a Kemba device is created as a TFakeMember, which the group page fixture's
        // cast of the new node's device relies on.
        RegisterRpsClass(TMonitorType::Kemba, [] { return std::make_unique<TFakeMember>(); });
        TKembaNode::Register();
        RegisterPontalNode();
        // With each draw returning 0, hot spots are placed the same way in every run.
        SetPlacementRandom([](int) { return 0; });
        Spec = std::make_unique<TMibSpec>();
        TXmlMibSpecReader::Read(*Spec, FixturesPath("interfaces/Kemba-MIB-56.xml"));
    }
    void TearDown() override
    {
        // The placement source is set outside the fixture object, so it is put back here to keep
        // the fixed draw from reaching later tests.
        SetPlacementRandom({});
        ResetBrowserServices();
        MapPageFixture::TearDown();
    }

    std::unique_ptr<TMibSpec> Spec;
};

class PontalGroupPageFixture : public PontalPagesFixture {
protected:
    void SetUp() override
    {
        PontalPagesFixture::SetUp();
        for (TUserAccessRights right : {ar_ConfigChanges, ar_EditMapLayout})
            MainForm.User.SetRight(right, true);
        TMapHotSpotDef* def = Root->AddNewNode(*FindNodeClass(kPontalNodeIdent), &Browser.Items);
        PontalNode = &dynamic_cast<TPontalNode&>(*def->Node);
        Pontal = PontalNode->GetPontal();
        TMapHotSpotDef* memberDef = PontalNode->AddNewNode(*FindNodeClass(TKembaNode::ClassName()), &Browser.Items);
        // The node gives its device as const, but tests must name it and add channels to it. The
        // cast to a reference throws if the device isn't a TFakeMember.
        Member = &dynamic_cast<TFakeMember&>(const_cast<TRps&>(*memberDef->Node->GetNodeRps()));
        Member->Name = QStringLiteral("North");
    }
    void TearDown() override
    {
        // The page was built on a child of PontalNode and points to Browser, so it goes before the
        // base teardown takes the map apart.
        GroupPage.reset();
        PontalPagesFixture::TearDown();
    }
    // A channel of the member in that group, its label polled; the member registers later.
    template <class TKind>
    TKind& Add(std::uint8_t type, int number, int group, const QString& label = {})
    {
        auto channel = std::make_unique<TKind>(*Member, *Spec, type, number);
        TKind& kind = *channel;
        TFakeMember::SetGroup(kind, group);
        // An empty label is replaced by one made from the number, so channel 3 becomes "ch3".
        PollText(kind.Label, label.isEmpty() ? QStringLiteral("ch%1").arg(number) : label);
        for (TEditableMibObject* obj : {&kind.Label, &kind.Group})
            obj->SetRps(Pontal->GetEditableOwner());
        // Only kinds derived from TValueChannel have a Value; the compile-time test lets a plain
        // TFakeChannel be added as well.
        if constexpr (std::is_base_of_v<TValueChannel, TKind>)
            kind.Value.SetRps(Pontal->GetEditableOwner());
        // Ownership passes to the member. The reference taken earlier stays good, since moving the
        // pointer doesn't move the channel.
        Member->Channels.push_back(std::move(channel));
        return kind;
    }
    TPontalGroupForm& OpenGroupPage(int group, bool editMode = false, QSize size = {640, 520})
    {
        Browser.Editing = editMode;
        // The page is built from the group's node, so the node has to exist before this call.
        TPontalChildNode* node = PontalNode->FindGroupNode(group);
        EXPECT_TRUE(node);
        // A second call replaces the earlier page, and references to that page or its panels end
        // there.
        GroupPage = std::make_unique<TPontalGroupForm>(nullptr, *node, nullptr);
        GroupPage->CreateStep();
        GroupPage->resize(size);
        GroupPage->SetBrowser(&Browser);
        GroupPage->show();
        return *GroupPage;
    }
    template <class TPanel = TChannelPanel>
    TPanel& PanelAt(int index) const
    {
        // Asking for the wrong kind of panel throws, so a test also checks the panel's type by
        // naming it.
        return dynamic_cast<TPanel&>(*GroupPage->Panels().at(static_cast<std::size_t>(index)));
    }
    // The panel of the channel stored with that label.
    template <class TPanel = TChannelPanel>
    TPanel& PanelNamed(const QString& label) const
    {
        // With duplicate labels the first panel in page order is returned.
        for (TChannelPanel* panel : GroupPage->Panels())
            if (panel->Channel().GetAlphaLabel() == label)
                return dynamic_cast<TPanel&>(*panel);
        throw std::runtime_error("no panel " + label.toStdString());
    }
    QStringList Order() const
    {
        // Read from the Pontal's group, not from the panels, so it shows whether a change on the
        // page reached the model.
        QStringList labels;
        TPontalGroup* group = Pontal->GetGroupElement()->FindGroup(GroupPage->GroupNumber());
        for (int i = 0; i < group->GetChannelCount(); ++i)
            labels << group->GetChannel(i)->GetAlphaLabel();
        return labels;
    }
    // Answers the next modal box with that button, keeping its text.
    void AnswerAndRead(const QString& button)
    {
        // The zero timer fires once events are processed again, which happens inside the box's own
        // modal loop. Call this before the action that opens the box, as that action doesn't
        // return until the box is closed.
        QTimer::singleShot(0, [this, button] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_TRUE(box);
            QStringList texts;
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    texts << label->text();
            // Kept before the click, which can close the box. Labels with text are joined by a
            // bar, as in "Title|Question", and empty ones are left out.
            BoxTexts << texts.join(QLatin1Char('|'));
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->text().remove(QLatin1Char('&')) == button) {
                    // The search ends with this click, as the box and its buttons may be gone
                    // afterwards. Button texts are compared without the mnemonic mark, so "&Yes"
                    // answers to "Yes".
                    b->click();
                    return;
                }
            FAIL() << "no button " << button.toStdString();
        });
    }

    TPontalNode* PontalNode = nullptr;
    TPontalRps* Pontal = nullptr;
    TFakeMember* Member = nullptr;
    std::unique_ptr<TPontalGroupForm> GroupPage;
    // One entry for each box found, in the order they were answered.
    QStringList BoxTexts;
};

}  // namespace ovd::test
