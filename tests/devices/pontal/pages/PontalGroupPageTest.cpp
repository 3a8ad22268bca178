// The group page of a Pontal over a small member with channels of every kind: the panel each
// channel gets, the rows and their views, question marks while a channel is away, the outputs'
// buttons and questions, labels refused by their device's rules, sorting by drag and drop in map
// edit mode, scrolling by rows, the view state, and both tabs drawn where OVD_RENDER_DIR asks.

#include "devices/pontal/pages/PontalGroupPageFixture.h"

#include "app/controls/OurComboBox.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/pontal/PontalChannelTypes.h"
#include "devices/pontal/PontalGroup.h"
#include "devices/pontal/pages/ChannelPanels.h"
#include "devices/pontal/pages/DigitalOutputPanel.h"
#include "devices/pontal/pages/LogChannelPropertiesFrm.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/MibTypes.h"
#include "mib/readers/MibSpecFileReader.h"
#include "TestPaths.h"
#include "mib/Range.h"
#include "polling/RpsPendingChangeList.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <cmath>
#include <limits>

namespace ovd::test {
namespace {

using enum TChannelPanelKind;

// The tests that open a page keep one order: channels are added to Member and given polled values,
// Member->Register() makes them known to the Pontal, and OpenGroupPage builds the panels for a
// group number. Later changes to a fake reach the open page through Pontal->NotifyValuesChanged()
// or Member->Config2Changed(), so a test that changes a value calls one of them before it looks at
// a panel.
class PontalGroupPage : public PontalGroupPageFixture {
protected:
    // Types, press Enter: the page stores the edit; a box it shows is answered with answer.
    void TypeInto(QLineEdit* edit, const QString& text, const QString& answer = {})
    {
        edit->window()->activateWindow();
        // Keyboard focus needs an active window. A failed ASSERT here leaves TypeInto but not the
        // test that called it, so the caller's own checks still run afterwards.
        ASSERT_TRUE(QTest::qWaitForWindowActive(edit->window()));
        edit->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        // Selecting the old text makes the typed keys replace it: over "Door", "Back door" ends as
        // "Back door" and not as an addition to the old label.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (!answer.isEmpty())
            AnswerAndRead(answer);
        // Return commits the edit, and a refusal box comes up while this key press is being
        // handled. That is why the answer is arranged before it; an empty answer arranges nothing
        // and is meant for edits that are accepted.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Edits of a member's channels land in the Pontal's own list, and each edited item counts, so
    // the label and the group of one channel make two.
    int PendingCount() const { return Pontal->GetPendingChangeList()->GetCount(); }
};

TEST_F(PontalGroupPage, AnAvailableChannelGetsThePanelOfTheFirstKindItOffers)
{
    // Each case holds a function and not a channel, so a channel joins Member when the loop
    // reaches its case.
    struct TCase {
        std::function<TFakeChannel&()> add;
        TChannelPanelKind kind;
    };
    // The arguments of Add are channel type, channel number and group. Types 4 and 6 each stand
    // here twice with different panels, which shows that an available channel is judged by what
    // its object offers and not by the type number; types 9 and 10 share one panel.
    const std::vector<TCase> cases = {
        {[&]() -> TFakeChannel& { return Add<TFakeMiniDigitalInput>(6, 1, 2); }, MiniDigitalInput},
        {[&]() -> TFakeChannel& { return Add<TFakeDigitalInput>(6, 2, 2); }, DigitalInput},
        {[&]() -> TFakeChannel& { return Add<TFakeTwoStateOutput>(9, 1, 2); }, DigitalOutput},
        {[&]() -> TFakeChannel& { return Add<TFakeMultiStateOutput>(10, 1, 2); }, DigitalOutput},
        {[&]() -> TFakeChannel& { return Add<TFakeDigitalState>(5, 1, 2); }, DigitalState},
        {[&]() -> TFakeChannel& { return Add<TFakeAlarmChannel>(11, 1, 2); }, AlarmChannel},
        {[&]() -> TFakeChannel& { return Add<TFakeMiniAnalogState>(4, 1, 2); }, MiniAnalogState},
        {[&]() -> TFakeChannel& { return Add<TFakeAnalogState>(4, 2, 2); }, AnalogState},
        {[&]() -> TFakeChannel& { return Add<TFakeUnitsAnalogInput>(1, 1, 2); }, DumarAnalogInput},
        {[&]() -> TFakeChannel& { return Add<TFakeFrequencyInput>(8, 1, 2); }, FrequencyInput},
        {[&]() -> TFakeChannel& { return Add<TFakeAnalogOutput>(3, 1, 2); }, AnalogOutput},
        {[&]() -> TFakeChannel& { return Add<TFakeAnalogInput>(0, 1, 2); }, AnalogInput},
        // A channel of no known kind shows as its stored type says.
        {[&]() -> TFakeChannel& { return Add<TFakeChannel>(5, 9, 2); }, DigitalState},
    };
    // Setting the flag is enough for IsAvailable() here; no page is open, so the full Register()
    // isn't needed.
    Member->Registered = true;
    for (const TCase& c : cases) {
        TFakeChannel& live = c.add();
        const TPontalChannel channel(*Pontal, live);
        // Without this check a case could pass for the wrong reason: an unavailable channel is
        // judged by its stored type, and type 0, for one, gives AnalogInput either way.
        ASSERT_TRUE(channel.IsAvailable());
        EXPECT_EQ(SelectChannelPanelKind(channel), c.kind) << live.Type << " " << live.Number;
    }
}

TEST_F(PontalGroupPage, AnUnavailableChannelGetsThePanelOfItsStoredTypeAndItsMembersModel)
{
    const std::map<TMonitorType, int> ids = {
        {TMonitorType::Fyrna, 301}, {TMonitorType::Dumar, 302}, {TMonitorType::Hesta, 303}, {TMonitorType::Belko, 304}};
    for (const auto& [model, id] : ids)
        RegisterRpsClass(model, [] { return std::make_unique<TTestRps>(); });
    for (const auto& [model, id] : ids)
        GetRpsList().AddRpsWithId(id, CreateRpsIdentity(model));
    // None of the RPSs added above has this id, so a record that carries it belongs to a member
    // whose model cannot be looked up.
    constexpr int kMissing = 399;
    struct TCase {
        int type;
        int rpsId;
        TChannelPanelKind kind;
    };
    // The member's model matters for types 1 and 4. Type 1 gives DumarAnalogInput for 302 (Dumar)
    // and 303 (Hesta) but AnalogInput for 304 (Belko); type 4 gives MiniAnalogState for 304 but
    // AnalogState for 301 (Fyrna). With the missing member both fall back to the plain panel,
    // AnalogInput or AnalogState.
    const TCase cases[] = {
        {0, kMissing, AnalogInput},       {2, 304, AnalogInput},
        {1, 302, DumarAnalogInput},       {1, 303, DumarAnalogInput},        {1, 304, AnalogInput},
        {1, kMissing, AnalogInput},       {3, 301, AnalogOutput},
        {4, 304, MiniAnalogState},        {4, 301, AnalogState},             {4, kMissing, AnalogState},
        {5, 304, DigitalState},           {6, 304, MiniDigitalInput},        {7, 301, DigitalInput},
        {7, kMissing, DigitalInput},      {8, 301, FrequencyInput},          {9, 304, DigitalOutput},
        {10, 301, DigitalOutput},         {11, 304, AlarmChannel},
    };
    for (const TCase& c : cases) {
        TPontalChannelCompleteRecord record;
        record.RpsID = c.rpsId;
        record.ChannelTypeID = c.type;
        record.ChannelNumber = 1;
        // The channel is made from the record alone, with no fake channel behind it, so the choice
        // can rest on nothing but the stored type and the member's id.
        const std::unique_ptr<TPontalChannel> channel = TPontalChannel::CreateFromRecord(*Pontal, record);
        EXPECT_EQ(SelectChannelPanelKind(*channel), c.kind) << c.type << " of " << c.rpsId;
    }
}

// A channel its member gives no label (a Kemba's digital output 1) is shown by its kind and number,
// on the group page and in the Logged Channels dialog.
TEST_F(PontalGroupPage, AChannelWithoutALabelIsShownByItsKindAndNumber)
{
    auto& output = Add<TFakeTwoStateOutput>(9, 1, 2);
    // An empty polled label is what forces the fallback to kind and number: type 9, number 1
    // becomes "Digital Output 1".
    PollText(output.Label, QString());
    Add<TFakeDigitalInput>(6, 3, 2, QStringLiteral("Door"));
    Member->Register();
    TPontalGroupForm& page = OpenGroupPage(2);
    QStringList shown;
    for (const TChannelPanel* panel : page.Panels())
        shown << panel->DisplayLabel->text();
    // The output was added first but stands second, since the order follows the channels' types (6
    // before 9) and not the order of adding.
    EXPECT_EQ(shown, (QStringList{"Door", "Digital Output 1"}));
    if (const QString dir = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR")); !dir.isEmpty())
        page.grab().save(dir + QStringLiteral("/pontal-group-unlabelled.png"));

    auto dialog = CreateForm<TLogChannelPropertiesForm>(&page, 2, *Pontal);
    // FormShow is called directly to fill the list, so its items can be read at once without the
    // dialog being run.
    dialog->FormShow();
    QStringList listed;
    for (int i = 0; i < dialog->AvailChannelsListBox->count(); ++i)
        listed << dialog->AvailChannelsListBox->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"Door", "Digital Output 1"}));
}

TEST_F(PontalGroupPage, RowsStandInOneLinePerViewAndScrollByRows)
{
    // The channels are added as Door, Fuel, Gate but stand as Fuel, Gate, Door, which are types 0,
    // 5 and 6. Indexes given to PanelAt below count in that second order.
    Add<TFakeDigitalInput>(6, 3, 2, QStringLiteral("Door"));
    Add<TFakeAnalogInput>(0, 1, 2, QStringLiteral("Fuel"));
    Add<TFakeDigitalState>(5, 1, 2, QStringLiteral("Gate"));
    Member->Register();
    TPontalGroupForm& page = OpenGroupPage(2);
    ASSERT_EQ(page.Panels().size(), 3U);
    // New channels follow in field-name order.
    EXPECT_EQ(Order(), (QStringList{"Fuel", "Gate", "Door"}));
    // Rows are 35 pixels high and touch: they start at 0, 35 and 70, and the view that holds them
    // is 3 * 35 = 105 high.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PanelAt(i).geometry(), QRect(0, 35 * i, page.ChannelViewPanel->width(), 35));
    EXPECT_EQ(page.ChannelViewPanel->height(), 105);
    EXPECT_EQ(PanelAt(2).toolTip(), QStringLiteral("Digital Input 3 from North"));

    // Realtime: the label right-justified in 160 pixels, the value 7 after it, 75 wide.
    auto& input = PanelAt<TAnalogInputPanel>(0);
    EXPECT_TRUE(input.DisplayLabel->isVisible());
    EXPECT_FALSE(input.AlphaLabelEdit->isVisible());
    // The text is centred in its row: (35 - 17) / 2 = 9 pixels above it and as many below.
    EXPECT_EQ(input.DisplayLabel->geometry(), QRect(0, 9, 160, 17));
    EXPECT_EQ(input.ValueText->geometry(), QRect(167, 9, 75, 17));
    EXPECT_EQ(input.DisplayLabel->text(), QStringLiteral("Fuel"));

    // Configuration: caption, the label edit 7 after it, the group caption 17 after the edit.
    page.ShowTab(TPontalGroupForm::kConfigurationTab);
    EXPECT_FALSE(input.DisplayLabel->isVisible());
    EXPECT_TRUE(input.AlphaLabelEdit->isVisible());
    // QRect::right() is the last pixel inside the rectangle (left + width - 1), so the 1 steps
    // just past the edge before the gap of 7 is counted. The checks below with 17 work the same
    // way.
    EXPECT_EQ(input.AlphaLabelEdit->x(), input.LabelCaption->geometry().right() + 1 + 7);
    EXPECT_EQ(input.AlphaLabelEdit->width(), 129);
    EXPECT_EQ(input.GroupCaption->x(), input.AlphaLabelEdit->geometry().right() + 1 + 17);
    EXPECT_EQ(input.GroupEdit->width(), 35);
    EXPECT_EQ(input.GroupEdit->text(), QStringLiteral("2"));
    EXPECT_EQ(input.UnitsCaption->x(), input.GroupEdit->geometry().right() + 1 + 17);

    // A display area of two rows: the scroll bar moves the view a row at a time.
    page.resize(640, page.TabBar->height() + 112);
    EXPECT_EQ(page.DisplayPanel->height(), 70);
    ASSERT_TRUE(page.DisplayScrollBar->isVisible());
    // The scroll range counts rows, not pixels: three rows with two in view leave one step. Value
    // 1 then puts the view at y = -35, one row up.
    EXPECT_EQ(page.DisplayScrollBar->maximum(), 1);
    page.DisplayScrollBar->setValue(1);
    EXPECT_EQ(page.ChannelViewPanel->y(), -35);
    page.resize(640, 520);
    EXPECT_FALSE(page.DisplayScrollBar->isVisible());
    // Once every row fits, the value must return to 0 as well as the bar being hidden; otherwise
    // the first row would stay out of view with no bar to bring it back.
    EXPECT_EQ(page.DisplayScrollBar->value(), 0);
}

// These sizes come from plain functions of numbers, so the test needs neither the fixture nor a
// window.
TEST(PontalGroupPageSizing, TheBasePanelFollowsItsParentBetweenTheSmallAndTheDesignHeight)
{
    struct TCase {
        int need, parent, s, height;
    };
    // The full height is the larger of need and 475 * s. A parent that is too small (100 at s = 1,
    // 240 at s = 2) is ignored and the full height used, so 240 at s = 2 gives 950. From 125 at s
    // = 1 the panel follows its parent, but no further than the full height: a need of 600 in a
    // parent of 900 gives 600, and a need of 900 in a parent of 600 gives 600 too.
    const TCase cases[] = {
        {300, 100, 1, 475}, {600, 100, 1, 600},  {300, 125, 1, 125}, {300, 474, 1, 474},
        {300, 475, 1, 475}, {600, 900, 1, 600},  {900, 600, 1, 600}, {300, 240, 2, 950},
        {300, 500, 2, 500}, {1200, 1000, 2, 1000},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GroupPageBaseHeight(c.need, c.parent, c.s), c.height) << c.need << " " << c.parent << " " << c.s;
    // The result is a whole number of 35-pixel rows: ten, one and none in these checks. More than
    // the first argument is taken off before rounding down: 103 - 30 = 73 would hold two rows and
    // 68 - 30 = 38 would hold one, yet the results are 35 and 0.
    EXPECT_EQ(GroupPageRowsHeight(30, 400), 350);
    EXPECT_EQ(GroupPageRowsHeight(30, 103), 35);
    EXPECT_EQ(GroupPageRowsHeight(30, 68), 0);
}

TEST_F(PontalGroupPage, AnAwayChannelShowsWhatThePontalStoredAndOfflineMembersEditNothing)
{
    TFakeDigitalInput& door = Add<TFakeDigitalInput>(6, 3, 2, QStringLiteral("Door"));
    PollInteger(door.Value, 1);
    Member->Register();
    TPontalGroupForm& page = OpenGroupPage(2);
    page.ShowTab(TPontalGroupForm::kConfigurationTab);
    auto& panel = PanelAt<TDigitalInputPanel>(0);
    EXPECT_TRUE(panel.AlphaLabelEdit->isEnabled());
    EXPECT_EQ(panel.ActiveStateText->text(), QStringLiteral("Closed"));

    // An offline member that is still registered keeps its values on show, here group 2; what goes
    // is the right to edit them.
    Member->Online = false;
    Pontal->NotifyValuesChanged();
    EXPECT_FALSE(panel.AlphaLabelEdit->isEnabled());
    EXPECT_FALSE(panel.GroupEdit->isEnabled());
    EXPECT_EQ(panel.GroupEdit->text(), QStringLiteral("2"));

    // Online is set back first, so the question marks below come from the lost registration alone.
    Member->Online = true;
    Member->Registered = false;
    Pontal->NotifyValuesChanged();
    // Addresses are compared because the panel has to be updated in place. Had it been rebuilt,
    // the reference taken at the start would no longer be valid for the checks that follow.
    EXPECT_EQ(&PanelAt(0), &panel);
    // The label and the tool tip are still known while the channel is away, whereas its group and
    // its state turn into question marks.
    EXPECT_EQ(panel.AlphaLabelEdit->text(), QStringLiteral("Door"));
    EXPECT_EQ(panel.GroupEdit->text(), QStringLiteral("?"));
    EXPECT_EQ(panel.ActiveStateText->text(), QStringLiteral("?"));
    EXPECT_FALSE(panel.AlphaLabelEdit->isEnabled());
    EXPECT_EQ(panel.toolTip(), QStringLiteral("Digital Input 3 from North"));
    page.ShowTab(TPontalGroupForm::kRealtimeTab);
    EXPECT_EQ(panel.DisplayLabel->text(), QStringLiteral("Door"));
    EXPECT_EQ(panel.StateText->text(), QStringLiteral("?"));
}

TEST_F(PontalGroupPage, EachKindShowsItsValuesAndBellsAndOnlyItsOwnEditsAreEditable)
{
    auto& input = Add<TFakeAnalogInput>(0, 1, 2, QStringLiteral("Fuel"));
    // This makes the input a channel without a units object, which leaves the units label empty on
    // the realtime tab and hides the units caption on the configuration tab.
    input.HasUnits = false;
    PollInteger(input.Value, 42);
    auto& output = Add<TFakeAnalogOutput>(3, 1, 2, QStringLiteral("Fan"));
    PollReal(output.Value, std::numeric_limits<float>::quiet_NaN());
    PollText(output.Units, QStringLiteral("V"));
    auto& state = Add<TFakeMiniAnalogState>(4, 1, 2, QStringLiteral("Temp"));
    PollInteger(state.Value, 1);
    auto& alarm = Add<TFakeAlarmChannel>(11, 1, 2, QStringLiteral("Mains"));
    PollText(alarm.Value, QStringLiteral("ACTIVE-major"));
    // No value is polled for this channel, so its value reads "?" while its unit is shown all the
    // same. The label "Hz" is there just to find the panel and has no part in the unit.
    Add<TFakeFrequencyInput>(8, 1, 2, QStringLiteral("Hz"));
    auto& units = Add<TFakeUnitsAnalogInput>(1, 1, 2, QStringLiteral("Aux"));
    PollInteger(units.Value, 20);
    Member->Register();
    TPontalGroupForm& page = OpenGroupPage(2);
    auto& inputPanel = PanelNamed<TAnalogInputPanel>(QStringLiteral("Fuel"));
    auto& outputPanel = PanelNamed<TAnalogOutputPanel>(QStringLiteral("Fan"));
    auto& statePanel = PanelNamed<TMiniAnalogStatePanel>(QStringLiteral("Temp"));
    auto& alarmPanel = PanelNamed<TAlarmChannelPanel>(QStringLiteral("Mains"));
    auto& frequencyPanel = PanelNamed<TFrequencyInputPanel>(QStringLiteral("Hz"));
    auto& unitsPanel = PanelNamed<TDumarAnalogInputPanel>(QStringLiteral("Aux"));

    EXPECT_EQ(inputPanel.ValueText->text(), QStringLiteral("42"));
    EXPECT_EQ(inputPanel.UnitsLabel->text(), QString());
    // An output whose polled value is not a number cannot be edited.
    EXPECT_FALSE(outputPanel.ValueEdit->isEnabled());
    EXPECT_EQ(outputPanel.UnitsLabel->text(), QStringLiteral("V"));
    EXPECT_EQ(statePanel.StateText->text(), QStringLiteral("Active"));
    // The bell follows the severity while the state is active: severity 6 gives image 2, and the
    // alarm channel's 8 gives image 3 below.
    EXPECT_EQ(statePanel.Bell->property("ovdBell").toInt(), 2);
    EXPECT_EQ(alarmPanel.StateText->text(), QStringLiteral("Active"));
    EXPECT_EQ(alarmPanel.Bell->property("ovdBell").toInt(), 3);
    EXPECT_EQ(frequencyPanel.ValueText->text(), QStringLiteral("?"));
    EXPECT_EQ(frequencyPanel.UnitsLabel->text(), QStringLiteral("Hz"));
    EXPECT_EQ(unitsPanel.UnitsLabel->text(), QStringLiteral("degF"));
    // Value stays polled at 1 here. The bell goes by the channel's Active flag, so that alone is
    // enough to turn it inactive.
    state.Active = false;
    // "Inactive" contains the letters of "active", so a plain search that ignores case would take
    // it for an active alarm, just as it would "ACTIVE-major" above.
    PollText(alarm.Value, QStringLiteral("Inactive"));
    Pontal->NotifyValuesChanged();
    EXPECT_EQ(statePanel.Bell->property("ovdBell").toInt(), kBellInactive);
    EXPECT_EQ(alarmPanel.StateText->text(), QStringLiteral("Inactive"));

    page.ShowTab(TPontalGroupForm::kConfigurationTab);
    // Without a units object there is no units item.
    EXPECT_FALSE(inputPanel.UnitsCaption->isVisible());
    // The configuration tab puts a space on either side of the unit, where the realtime tab shows
    // the bare "V".
    EXPECT_EQ(outputPanel.UnitsText->text(), QStringLiteral(" V "));
    // A Mini state's label is the device's: read-only; its group and threshold are editable.
    EXPECT_FALSE(statePanel.AlphaLabelEdit->isVisible());
    EXPECT_TRUE(statePanel.ReadOnlyLabel->isVisible());
    EXPECT_EQ(statePanel.ReadOnlyLabel->text(), QStringLiteral("Temp"));
    EXPECT_TRUE(statePanel.GroupEdit->isEnabled());
    EXPECT_TRUE(statePanel.ThresholdEdit->isEnabled());
    EXPECT_FALSE(statePanel.ThresholdTypeText->isVisible());
    EXPECT_EQ(statePanel.SeverityText->text(), AlarmPriorityName(6));
    // The panel must lead from an edit to the very object it changes; comparing addresses proves
    // it is this channel's threshold and not a copy or another item.
    EXPECT_EQ(statePanel.GetMibObjectForControl(statePanel.ThresholdEdit), &state.Threshold);
    EXPECT_EQ(alarmPanel.SeverityText->text(), AlarmPriorityName(8));
    EXPECT_FALSE(unitsPanel.AlphaLabelEdit->isVisible());
    EXPECT_EQ(unitsPanel.ReadOnlyLabel->text(), QStringLiteral("Aux"));

    // The severity bands for an active alarm are 8 for image 3, 7 and 6 for image 2, 5 and 4 for
    // image 1, and 3 and 0 for image 0. An inactive one gets image 4 even at severity 8.
    for (auto [active, severity, bell] : {std::tuple{true, 8, 3}, {true, 7, 2}, {true, 6, 2}, {true, 5, 1}, {true, 4, 1},
                                          {true, 0, 0}, {true, 3, 0}, {false, 8, 4}})
        EXPECT_EQ(BellImageIndex(active, severity), bell) << active << " " << severity;
}

TEST_F(PontalGroupPage, TwoStateOutputsOfferTheOtherStateAndMultiStateOutputsApplyAPendingChoice)
{
    auto& relay = Add<TFakeTwoStateOutput>(9, 1, 2, QStringLiteral("Relay"));
    PollInteger(relay.Value, 1);
    auto& lvd = Add<TFakeMultiStateOutput>(10, 1, 2, QStringLiteral("Lvd"));
    PollInteger(lvd.Value, 2);
    Member->Register();
    TPontalGroupForm& page = OpenGroupPage(2);
    auto& relayPanel = PanelNamed<TDigitalOutputPanel>(QStringLiteral("Relay"));
    auto& lvdPanel = PanelNamed<TDigitalOutputPanel>(QStringLiteral("Lvd"));
    EXPECT_EQ(relayPanel.OutputKind(), TDigitalOutputPanel::okTwoState);
    EXPECT_EQ(relayPanel.Button->text(), QStringLiteral("Deactivate"));
    // The button carries the state it would switch to, not the present one: with the relay at 1 it
    // reads "Deactivate" and holds 0.
    EXPECT_EQ(relayPanel.ButtonValue(), 0);
    EXPECT_TRUE(relayPanel.Button->isEnabled());
    EXPECT_EQ(relayPanel.Button->size(), QSize(79, 23));
    EXPECT_EQ(relayPanel.Button->x(), relayPanel.StateText->geometry().right() + 1 + 7);
    EXPECT_EQ(lvdPanel.OutputKind(), TDigitalOutputPanel::okMultiState);
    EXPECT_EQ(lvdPanel.Button->text(), QStringLiteral("Apply"));
    EXPECT_TRUE(lvdPanel.StateList->isVisible());
    EXPECT_FALSE(lvdPanel.StateText->isVisible());
    EXPECT_EQ(lvdPanel.StateList->currentText(), QStringLiteral("Auto"));
    EXPECT_TRUE(lvdPanel.StateList->isEnabled());
    // The list shows the polled state 2 as "Auto" and nothing has been chosen yet, so there is no
    // change for "Apply" to send.
    EXPECT_FALSE(lvdPanel.Button->isEnabled());

    // With no other change pending: the question without the sentence on other changes; No keeps it.
    AnswerAndRead(QStringLiteral("No"));
    relayPanel.Button->click();
    ASSERT_EQ(BoxTexts.size(), 1);
    EXPECT_TRUE(BoxTexts[0].contains(QStringLiteral("Download 'Deactivate Relay' immediately?")));
    EXPECT_TRUE(BoxTexts[0].contains(QStringLiteral("Selecting 'No' will place the change in the pending changes list.")));
    EXPECT_FALSE(BoxTexts[0].contains(QStringLiteral("other pending changes")));
    EXPECT_EQ(relay.Value.GetState(), TEditableItemState::pcsPending);
    // The button now goes by the pending value: the relay is still polled at 1, but the waiting
    // change to 0 makes "Activate", with value 1, the next offer.
    EXPECT_EQ(relayPanel.Button->text(), QStringLiteral("Activate"));
    EXPECT_EQ(relayPanel.ButtonValue(), 1);
    // "No" must leave the change in the list and send nothing, so the member has had no call that
    // mentions changes.
    EXPECT_TRUE(Member->Calls.filter(QStringLiteral("changes")).isEmpty());

    // A multi-state choice made in the list: pending, and "Apply" asks with the other change named.
    lvd.Value.BeginEdit();
    lvd.Value.SetNewIntegerValue(0);
    Pontal->NotifyValuesChanged();
    EXPECT_EQ(lvdPanel.StateList->currentText(), QStringLiteral("Off"));
    EXPECT_TRUE(lvdPanel.Button->isEnabled());
    // The relay's change kept by "No" above and the new one of the Lvd. This makes the question
    // speak of other changes the second time.
    ASSERT_EQ(PendingCount(), 2);
    AnswerAndRead(QStringLiteral("Yes"));
    lvdPanel.Button->click();
    ASSERT_EQ(BoxTexts.size(), 2);
    EXPECT_TRUE(BoxTexts[1].contains(QStringLiteral("Download 'Lvd' immediately?")));
    EXPECT_TRUE(BoxTexts[1].contains(QStringLiteral("the other pending changes for this site will also be downloaded")));
    // Two changes were waiting, yet the member gets a single call for them.
    EXPECT_EQ(Member->Calls.filter(QStringLiteral("changes")).size(), 1);
    EXPECT_TRUE(page.isVisible());
}

TEST_F(PontalGroupPage, OutputQuestionsCountThePendingChangesBeforeAndAfter)
{
    auto& relay = Add<TFakeTwoStateOutput>(9, 1, 2, QStringLiteral("Relay"));
    PollInteger(relay.Value, 0);
    auto& lvd = Add<TFakeMultiStateOutput>(10, 1, 2, QStringLiteral("Lvd"));
    PollInteger(lvd.Value, 2);
    auto& other = Add<TFakeDigitalInput>(6, 1, 2);
    Member->Register();
    OpenGroupPage(2);
    // No change pending at all: "Apply" asks nothing.
    PanelNamed<TDigitalOutputPanel>(QStringLiteral("Lvd")).Button->setEnabled(true);
    PanelNamed<TDigitalOutputPanel>(QStringLiteral("Lvd")).Button->click();
    EXPECT_TRUE(BoxTexts.isEmpty());

    // Two other changes pending: "Activate" names them.
    for (TEditableMibObject* obj : {&other.Label, &other.Group}) {
        obj->BeginEdit();
        obj->SetNewValueAsString(obj == &other.Label ? QStringLiteral("x") : QStringLiteral("3"));
    }
    ASSERT_EQ(PendingCount(), 2);
    AnswerAndRead(QStringLiteral("No"));
    PanelNamed<TDigitalOutputPanel>(QStringLiteral("Relay")).Button->click();
    ASSERT_EQ(BoxTexts.size(), 1);
    EXPECT_TRUE(BoxTexts[0].contains(QStringLiteral("Download 'Activate Relay' immediately?")));
    EXPECT_TRUE(BoxTexts[0].contains(QStringLiteral("the other pending changes for this site will also be downloaded")));
    EXPECT_EQ(relay.Value.GetNewIntegerValue(), 1);
    // The relay's own change is the third. It doesn't count as another change in the question: the
    // sentence appears here because two were waiting before the click, and is left out when the
    // relay's is the sole one.
    EXPECT_EQ(PendingCount(), 3);
}

TEST_F(PontalGroupPage, LabelsAreRefusedByTheirDevicesRulesAndStoredOtherwise)
{
    auto& kemba = Add<TFakeDigitalInput>(6, 1, 2, QStringLiteral("Door"));
    Member->Register();
    TPontalGroupForm& page = OpenGroupPage(2);
    page.ShowTab(TPontalGroupForm::kConfigurationTab);
    QLineEdit* edit = PanelAt(0).AlphaLabelEdit;
    ASSERT_TRUE(edit->isEnabled());

    // A Kemba label holds 16 characters.
    TypeInto(edit, QStringLiteral("ABCDEFGHIJKLMNOPQ"), QStringLiteral("OK"));
    ASSERT_EQ(BoxTexts.size(), 1);
    EXPECT_TRUE(BoxTexts[0].contains(QStringLiteral("The maximum length for this label is 16 characters.")));
    EXPECT_EQ(kemba.Label.GetState(), TEditableItemState::pcsNormal);
    TypeInto(edit, QStringLiteral("Back door"));
    EXPECT_EQ(kemba.Label.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(kemba.Label.GetNewValueAsString(), QStringLiteral("Back door"));
    EXPECT_EQ(PendingCount(), 1);

    // The same item held as UTF-16 in 16 bytes: 8 characters.
    auto* type = dynamic_cast<TMibPrimitiveType*>(Spec->FindMibType(QStringLiteral("Text")));
    ASSERT_TRUE(type);
    // The limit is in bytes, and UTF-16 takes two for each of these characters: 16 / 2 = 8. The
    // nine letters typed next are therefore refused, and eight are accepted.
    type->SetUnicodeString(true);
    TypeInto(edit, QStringLiteral("ABCDEFGHI"), QStringLiteral("OK"));
    ASSERT_EQ(BoxTexts.size(), 2);
    EXPECT_TRUE(BoxTexts[1].contains(QStringLiteral("The maximum length for this label is 8 characters.")));
    TypeInto(edit, QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(kemba.Label.GetNewValueAsString(), QStringLiteral("ABCDEFGH"));
    // The type is put back before the next device's rule is tried, so that the Fyrna check doesn't
    // run on a label still held as UTF-16.
    type->SetUnicodeString(false);

    // A Fyrna's label: printable ASCII, 20 characters.
    Member->Identity->MonitorType = TMonitorType::Fyrna;
    TypeInto(edit, QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"), QStringLiteral("OK"));
    ASSERT_EQ(BoxTexts.size(), 3);
    EXPECT_TRUE(BoxTexts[2].contains(QStringLiteral("This label is too long. The maximum length is 20 characters.")));
    // A refusal also leaves an earlier pending value alone: the last accepted text is still the
    // one waiting.
    EXPECT_EQ(kemba.Label.GetNewValueAsString(), QStringLiteral("ABCDEFGH"));
}

TEST_F(PontalGroupPage, InMapEditModeTheRealtimeRowsSortByDragAndDrop)
{
    for (int i = 1; i <= 3; ++i)
        Add<TFakeDigitalInput>(6, i, 2, QStringLiteral("ch%1").arg(i));
    Member->Register();
    TPontalGroupForm& page = OpenGroupPage(2, true);
    ASSERT_EQ(page.DragHandles().size(), 3U);
    for (QFrame* handle : page.DragHandles())
        EXPECT_TRUE(handle->isVisible());
    // The second row's handle starts at y = 35 and fills the row's height; it is 33 pixels wide
    // and ends 200 pixels short of the view's right edge.
    EXPECT_EQ(page.DragHandles()[1]->geometry(),
              QRect(page.ChannelViewPanel->width() - 33 - 200, 35, 33, 35));
    EXPECT_EQ(page.DragHandles()[0]->toolTip(), QStringLiteral("Drag to sort"));

    // The first row dropped on the lower half of the third goes after it; on the upper half, before.
    QWidget* first = page.DragImage(0);
    QWidget* third = page.DragImage(2);
    // The handlers are called directly, in the order a drag would call them: over, drop, end. The
    // arguments are the target, the dragged image and a position within the target; y = 30 is in
    // the lower half of a 35-pixel row.
    EXPECT_TRUE(page.DragDropPanelDragOver(third, first, 5, 30));
    EXPECT_TRUE(page.DropIndicatorPanel->isVisible());
    // The mark stands 3 pixels above the lower edge of the third row: 70 + 35 - 3 = 102.
    EXPECT_EQ(page.DropIndicatorPanel->y(), 70 + 35 - 3);
    // The drop is given no position, so whether the row goes before or after the target depends on
    // the last DragDropPanelDragOver, which has to come first.
    page.DragDropPanelDragDrop(third, first);
    page.DragDropPanelEndDrag();
    EXPECT_FALSE(page.DropIndicatorPanel->isVisible());
    EXPECT_EQ(Order(), (QStringList{"ch2", "ch3", "ch1"}));
    EXPECT_EQ(Browser.Modified, 1);
    // PanelAt keeps its numbering when rows are sorted: panel 1 (ch2) is now at the top and panel
    // 0 (ch1) is in the third row.
    EXPECT_EQ(PanelAt(1).y(), 0);
    EXPECT_EQ(PanelAt(0).y(), 70);
    // The drag images belong to rows, not to panels. After the first drop image 0 stands for ch2
    // and image 2 for ch1, so dropping on the upper half (y = 3) puts ch2 before ch1 and gives
    // ch3, ch2, ch1.
    EXPECT_TRUE(page.DragDropPanelDragOver(page.DragImage(2), page.DragImage(0), 5, 3));
    EXPECT_EQ(page.DropIndicatorPanel->y(), 70 - 3);
    page.DragDropPanelDragDrop(page.DragImage(2), page.DragImage(0));
    EXPECT_EQ(Order(), (QStringList{"ch3", "ch2", "ch1"}));
    // Only handle images are taken.
    EXPECT_FALSE(page.DragDropPanelDragOver(page.DragImage(1), PanelAt(0).DisplayLabel, 5, 3));

    page.ShowTab(TPontalGroupForm::kConfigurationTab);
    for (QFrame* handle : page.DragHandles())
        EXPECT_FALSE(handle->isVisible());
    // The realtime tab is brought back before edit mode ends; the configuration tab hides the
    // handles anyway and would prove nothing about SetEditMode.
    page.ShowTab(TPontalGroupForm::kRealtimeTab);
    page.SetEditMode(false);
    for (QFrame* handle : page.DragHandles())
        EXPECT_FALSE(handle->isVisible());
}

TEST_F(PontalGroupPage, PollsUpdateThePanelsInPlaceGroupChangesRebuildThemAndTheViewStateIsKept)
{
    auto& door = Add<TFakeDigitalInput>(6, 1, 2, QStringLiteral("Door"));
    Add<TFakeDigitalInput>(6, 2, 2, QStringLiteral("Gate"));
    Member->Register();
    TPontalGroupForm& page = OpenGroupPage(2);
    // A copy of the pointers, so the comparison after the poll shows that the same panel objects
    // are still in use. Once the group change below has rebuilt the panels, these pointers must
    // not be followed.
    const std::vector<TChannelPanel*> before = page.Panels();
    PollText(door.Label, QStringLiteral("Front"));
    Pontal->NotifyValuesChanged();
    EXPECT_EQ(page.Panels(), before);
    EXPECT_EQ(PanelAt(0).DisplayLabel->text(), QStringLiteral("Front"));

    // Moving Door to group 5 takes it off the page of group 2. A change of configuration is
    // announced by Config2Changed, and the panels are then built anew with Gate as the first.
    TFakeMember::SetGroup(door, 5);
    Member->Config2Changed();
    ASSERT_EQ(page.Panels().size(), 1U);
    EXPECT_EQ(PanelAt(0).DisplayLabel->text(), QStringLiteral("Gate"));
    EXPECT_TRUE(page.ChannelViewPanel->isVisible());

    page.ShowTab(TPontalGroupForm::kConfigurationTab);
    const std::unique_ptr<TRpsFormState> state = page.CreateFormState();
    QByteArray bytes;
    TWriter writer(bytes);
    state->SaveToWriter(writer);
    TReader reader(bytes);
    // The class name is written ahead of the state's own data. It has to be read off first, since
    // CreateRpsFormState is given the name separately and goes on from where the reader stands.
    ASSERT_EQ(reader.ReadIdent(), QStringLiteral("TPontalGroupFormState"));
    const std::unique_ptr<TRpsFormState> read = CreateRpsFormState(reader, QStringLiteral("TPontalGroupFormState"));
    ASSERT_TRUE(read);
    EXPECT_FALSE(dynamic_cast<const TPontalGroupFormState&>(*read).RealtimeTabShown);
    // The page is put on the other tab first, so that applying the saved state has something to
    // change.
    page.ShowTab(TPontalGroupForm::kRealtimeTab);
    page.ApplyFormState(*read);
    EXPECT_FALSE(page.RealtimeTabShown());
    // The key joins the Pontal's id and the group number with a G, so an id of 12 and group 2
    // would give "12G2".
    EXPECT_EQ(BrowserModelServices().PageKeySuffix(page), QStringLiteral("%1G2").arg(Pontal->RpsId));
}

// An analogue state a member keeps as a flag (a Belko's alarm entries are Booleans).
class TFakeFlagState : public TFakeAnalogState {
public:
    using TFakeAnalogState::TFakeAnalogState;
    TMibObject* GetValueObject() const override { return Flag.get(); }
    std::unique_ptr<TMibObject> Flag;
};

// The group page names such a state in the words its data log gives it, not as a flag.
TEST_F(PontalGroupPage, AStateKeptAsAFlagReadsInTheDataLogsWords)
{
    TMibSpecCatalogue built(BuiltFixturesPath("interfaces/"));
    built.SetFileReader(std::make_unique<TMibSpecFileReader>());
    const TMibSpec& belko = built.LoadInterface(TMonitorType::Belko, 6, false);
    auto& state = Add<TFakeFlagState>(4, 1, 2, QStringLiteral("Room High"));
    state.Flag = belko.CreateTableCell(QStringLiteral("rat-Active"), {1});
    // The test is worth running only on a Boolean item; any other kind would not show that a flag
    // is put into words.
    ASSERT_EQ(state.Flag->GetSpec()->GetSysType(), TSysType::stBoolean);
    state.Flag->SetBooleanValue(false);
    Member->Register();
    TPontalGroupForm& page = OpenGroupPage(2);
    auto& panel = PanelNamed<TAnalogStatePanel>(QStringLiteral("Room High"));
    EXPECT_EQ(panel.StateText->text(), QStringLiteral("Inactive"));
    if (const QString dir = qEnvironmentVariable("OVD_RENDER_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(page.grab().save(dir + QStringLiteral("/pontal-group-flag-state.png")));
    }
    // The panel must turn the flag into a word on later polls too, not just when it is first
    // filled.
    state.Flag->SetBooleanValue(true);
    Pontal->NotifyValuesChanged();
    EXPECT_EQ(panel.StateText->text(), QStringLiteral("Active"));
}

TEST_F(PontalGroupPage, BothTabsDraw)
{
    const QString dir = qEnvironmentVariable("OVD_RENDER_DIR");
    auto& input = Add<TFakeAnalogInput>(0, 1, 2, QStringLiteral("Fuel"));
    PollInteger(input.Value, 42);
    PollText(input.Units, QStringLiteral("%"));
    auto& units = Add<TFakeUnitsAnalogInput>(1, 1, 2, QStringLiteral("Aux temp"));
    PollInteger(units.Value, 71);
    auto& output = Add<TFakeAnalogOutput>(3, 1, 2, QStringLiteral("Fan speed"));
    PollReal(output.Value, 12.5F);
    PollText(output.Units, QStringLiteral("V"));
    auto& state = Add<TFakeAnalogState>(4, 1, 2, QStringLiteral("Bus high"));
    PollInteger(state.Value, 1);
    PollInteger(state.Threshold, 54);
    auto& mini = Add<TFakeMiniAnalogState>(4, 2, 2, QStringLiteral("Temp high"));
    PollInteger(mini.Value, 1);
    auto& digitalState = Add<TFakeDigitalState>(5, 1, 2, QStringLiteral("Breaker"));
    PollInteger(digitalState.Value, 0);
    PollInteger(digitalState.InputState, 1);
    auto& door = Add<TFakeMiniDigitalInput>(6, 1, 2, QStringLiteral("Door"));
    PollInteger(door.Value, 1);
    door.Severity = 4;
    auto& plain = Add<TFakeDigitalInput>(7, 1, 2, QStringLiteral("Smoke"));
    PollInteger(plain.Value, 0);
    auto& frequency = Add<TFakeFrequencyInput>(8, 1, 2, QStringLiteral("Mains"));
    PollInteger(frequency.Value, 50);
    auto& relay = Add<TFakeTwoStateOutput>(9, 1, 2, QStringLiteral("Relay"));
    PollInteger(relay.Value, 0);
    auto& lvd = Add<TFakeMultiStateOutput>(10, 1, 2, QStringLiteral("Lvd"));
    PollInteger(lvd.Value, 1);
    auto& alarm = Add<TFakeAlarmChannel>(11, 1, 2, QStringLiteral("Rect fail"));
    PollText(alarm.Value, QStringLiteral("alarm-active"));
    Member->Register();
    // A second member whose channel is away.
    TMapHotSpotDef* def = PontalNode->AddNewNode(*FindNodeClass(TKembaNode::ClassName()), &Browser.Items);
    // From here Member is the second node's RPS, so Add and Register act on that one, while the
    // references taken above still lead to the first member's channels. The cast to a reference
    // throws std::bad_cast if the node holds another kind of RPS.
    Member = &dynamic_cast<TFakeMember&>(const_cast<TRps&>(*def->Node->GetNodeRps()));
    Add<TFakeMiniDigitalInput>(6, 2, 2, QStringLiteral("Away"));
    Member->Register();
    // Register() comes first so that the Pontal gets to know the channel; only then is the member
    // taken away. The page can thus still show a row for it.
    Member->Registered = false;
    relay.Value.BeginEdit();
    // The relay goes into the pictures with a change waiting, made before the page is opened.
    relay.Value.SetNewIntegerValue(1);
    TPontalGroupForm& page = OpenGroupPage(2, true, {760, 560});
    // Twelve channels of the first member and the one that is away, which stands last.
    EXPECT_EQ(page.Panels().size(), 13U);
    EXPECT_FALSE(page.Panels().back()->Channel().IsAvailable());
    // These severities give bell images 0, 1, 2 and 3 in turn, and each must look different from
    // image 4, the inactive one.
    for (int severity : {0, 4, 6, 8}) {
        alarm.Severity = severity;
        EXPECT_TRUE(page.BellImage(BellImageIndex(true, severity)).toImage() != page.BellImage(4).toImage());
    }
    alarm.Severity = 8;
    Pontal->NotifyValuesChanged();
    // The checks above run in any case; without a directory the test ends here, before anything is
    // written.
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    EXPECT_TRUE(page.grab().save(dir + QStringLiteral("/pontal-group-realtime.png")));
    page.ShowTab(TPontalGroupForm::kConfigurationTab);
    EXPECT_TRUE(page.grab().save(dir + QStringLiteral("/pontal-group-configuration.png")));
}

}  // namespace
}  // namespace ovd::test
