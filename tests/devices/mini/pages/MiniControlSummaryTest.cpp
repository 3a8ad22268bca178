// The "Control Processes" page the Abrin and the Belko share, one test over both models: "?" and
// dark LEDs until the device is registered, then its values and each process's state; the float
// voltage edited through the edit flow and locked without the configuration right; the process
// buttons' way to their pages and back to the schematic; help and the degree sign. With
// OVD_RENDER_DIR set the pages are also saved there as pictures.

#include "MiniProcessPagesFixture.h"
#include "../../abrin/pages/AbrinPagesWorld.h"
#include "../../belko/pages/BelkoPagesWorld.h"

#include "app/controls/LedSpeedButtonState.h"
#include "app/controls/OurSpeedButton.h"
#include "devices/abrin/pages/AbrinControlSummaryFrm.h"
#include "devices/belko/pages/BelkoControlSummaryFrm.h"
#include "i18n/forms/HelpContext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace ovd::test {
namespace {

// Checks the control summary page through typed tests that take all their model differences from a
// description struct: the fixture and page types, the expected buttons and the process states.
// Buttons(), States() and the page's ProcessButtons have to keep one common order, because names,
// LEDs, target pages and help topics are compared by index. A test first brings the device online,
// then opens the page with OpenSummary() in the fixture's Panel, and either polls values or
// changes the registration flag and calls NotifyValuesChanged(). Clicks end in the fixture's
// Browser, whose Visited path shows where they led.
struct TSummaryButton {
    const char* Name;
    const char* Caption;
    // The caption of its page below "Control Processes".
    const char* Page;
    // The help topic of the panel it stands on.
    int Help;
};

struct AbrinSummary {
    using TFixture = MiniProcessPagesFixture<AbrinPagesWorld, ovd::TAbrinNode>;
    using TPage = TAbrinControlSummaryForm;
    static constexpr const char* kRenderPrefix = "AbrinControlSummary";
    // The order is that of the page's ProcessButtons. Caption and Page are separate because they
    // can differ: "Temp Comp" opens the page named "Temperature Compensation".
    static std::vector<TSummaryButton> Buttons()
    {
        return {
            {"MEButton", "Manual Equalise", "Manual Equalise", 2423},
            {"TCButton", "Temp Comp", "Temperature Compensation", 2424},
            {"FCButton", "Fast Charge", "Fast Charge", 2431},
            {"BCLButton", "Battery Current Limit", "Battery Current Limit", 2429},
            {"AVCButton", "Active Voltage Control", "Active Voltage Control", 2426},
        };
    }
    // Each button's process state as the device gives it.
    static std::vector<int> States(const TAbrin& a)
    {
        // One state per entry of Buttons(), in the same order; swapping two here would compare an
        // LED with another process.
        return {a.GetManualEqualiseState(), a.GetTempCompState(), a.GetFastChargeState(),
                a.GetBatteryCurrentLimitState(), a.GetActiveVoltageControlState()};
    }
};

// The Belko has seven processes, and its order isn't the Abrin's with two added: Fast Charge comes
// before Temp Comp here. States() takes the IBelkoControlStates interface, to which the test's
// device object converts.
struct BelkoSummary {
    using TFixture = MiniProcessPagesFixture<BelkoPagesWorld, ovd::TBelkoNode>;
    using TPage = TBelkoControlSummaryForm;
    static constexpr const char* kRenderPrefix = "BelkoControlSummary";
    static std::vector<TSummaryButton> Buttons()
    {
        return {
            {"MEButton", "Manual Equalise", "Manual Equalise", 2423},
            {"PEButton", "Periodic Equalise", "Periodic Equalise", 2437},
            {"BTButton", "Battery Test", "Battery Test", 2438},
            {"FCButton", "Fast Charge", "Fast Charge", 2431},
            {"TCButton", "Temp Comp", "Temperature Compensation", 2424},
            {"BCLButton", "Battery Current Limit", "Battery Current Limit", 2429},
            {"AVCButton", "Active Voltage Control", "Active Voltage Control", 2426},
        };
    }
    static std::vector<int> States(const IBelkoControlStates& b)
    {
        // Follows Buttons() entry by entry, from Manual Equalise to Active Voltage Control.
        return {b.GetManualEqualiseState(), b.GetPeriodicEqualiseState(),   b.GetBatteryTestState(),
                b.GetFastChargeState(),     b.GetTempCompState(),           b.GetBatteryCurrentLimitState(),
                b.GetActiveVoltageControlState()};
    }
};

// The base class depends on TModel, so its members are reached through this-> here and in the
// tests; without it the compiler wouldn't look them up there.
template <class TModel>
class MiniControlSummaryTest : public TModel::TFixture {
protected:
    using TPage = typename TModel::TPage;

    MiniControlSummaryTest() : TModel::TFixture(TModel::kRenderPrefix) {}

    TNode& Processes() { return *this->DeviceNode().FindChild(QStringLiteral("Control Processes")); }
    // Opens the "Control Processes" node itself; the fixture's Open() can't do this, since it
    // looks for a caption one level below that node.
    TPage& OpenSummary()
    {
        auto& node = dynamic_cast<TRpsNode&>(Processes());
        // Replacing Panel destroys the page opened before, so a reference from an earlier call is
        // dead after this line.
        this->Panel = std::make_unique<QWidget>();
        this->Panel->resize(900, 500);
        EXPECT_TRUE(node.PageFormClass);
        // The page is built as a child of the panel and then fetched from it with PageIn(), which
        // also lets the cast check that the node opens this model's page class.
        node.PageFormClass(nullptr, node, this->Panel.get());
        auto* page = dynamic_cast<TPage*>(TSystemForm::PageIn(this->Panel.get()));
        EXPECT_NE(page, nullptr);
        // Has to come before any click, so that the test browser records where the page navigates.
        page->SetBrowser(&this->Browser);
        this->Panel->show();
        this->Panel->activateWindow();
        // Keyboard focus needs an active window, and the edit test types into this page.
        EXPECT_TRUE(QTest::qWaitForWindowActive(this->Panel.get()));
        return *page;
    }
    // Processes in states that tell the buttons apart.
    void SetDistinctStates()
    {
        // Codes exists in the Belko's world and not in the Abrin's. The branch not taken isn't
        // instantiated, so each may use members the other model lacks.
        if constexpr (requires { this->Rps->Codes; }) {
            const TBelkoSystemForm::TControlButton order[] = {
                TBelkoSystemForm::cbME, TBelkoSystemForm::cbPE,  TBelkoSystemForm::cbBT, TBelkoSystemForm::cbFC,
                TBelkoSystemForm::cbTC, TBelkoSystemForm::cbBCL, TBelkoSystemForm::cbAVC};
            // Codes 1 to 7 in button order. Manual Equalise gets 1, which has to read as
            // apsDisabled for the first test. This branch doesn't notify the page; the caller
            // does.
            for (std::size_t i = 0; i < std::size(order); ++i)
                this->Rps->Codes[order[i]] = static_cast<std::uint8_t>(i + 1);
        } else {
            // One process on and one off is enough for two different states. Poll() also notifies
            // the page.
            this->Poll({{this->Rps->TemperatureCompensation->EnableObject, QString::number(kEnabled)},
                        {this->Rps->ManualEqualise->EnableObject, QString::number(kDisabled)}});
        }
    }
    // Reads the LEDs in ProcessButtons order, so that the result compares directly with States().
    std::vector<int> Leds(const TPage& page) const
    {
        std::vector<int> leds;
        for (std::size_t i = 0; i < page.ProcessButtons.size(); ++i)
            leds.push_back(page.Led(static_cast<int>(i)).State());
        return leds;
    }
};

using SummaryModels = ::testing::Types<AbrinSummary, BelkoSummary>;
TYPED_TEST_SUITE(MiniControlSummaryTest, SummaryModels);

TYPED_TEST(MiniControlSummaryTest, UnknownAndDarkUntilRegisteredThenValuesAndEachProcesssState)
{
    auto& rps = this->Online();
    // Gives every Belko process a code before registration is dropped, so that dark LEDs come from
    // the missing registration and not from codes never set.
    if constexpr (requires { rps.Codes; })
        rps.Codes.fill(8);
    auto& v = *rps.Voltages;
    auto& b = *rps.Batteries;
    // The values are in place before registration is dropped, so a "?" can't be explained by an
    // object without a value.
    this->Poll({{v.FloatVoltage, "54"}, {v.MaxSystemVoltage, "58"}, {v.MinSystemVoltage, "44"}, {v.BusVoltage, "53.5"},
                {v.ControlVoltage, "53"}, {v.TargetVoltage, "54.2"}, {v.OperatingVoltage, "54.1"},
                {b.BatteryCurrent, "-3"}, {b.BatteryTemperature, "25"}});
    rps.Registered = false;
    auto& page = this->OpenSummary();
    rps.NotifyValuesChanged();
    // The list holds plain QWidget pointers because it mixes value texts and edits; TextOf() reads
    // either.
    const std::vector<std::pair<QWidget*, TMibObject*>> values = {
        {page.FloatVoltageValue, v.FloatVoltage},        {page.MaxVoltageValue, v.MaxSystemVoltage},
        {page.MinVoltageValue, v.MinSystemVoltage},      {page.BatteryTempValue, b.BatteryTemperature},
        {page.BatteryCurrentValue, b.BatteryCurrent},    {page.BusVoltageValue, v.BusVoltage},
        {page.ControlVoltageValue, v.ControlVoltage},    {page.TargetVoltageValue, v.TargetVoltage},
        {page.OperatingVoltageValue, v.OperatingVoltage},
    };
    for (const auto& [control, obj] : values)
        EXPECT_EQ(TextOf(control), "?") << control->objectName().toStdString();
    // A dark LED has state 0, so this expects five zeros for the Abrin and seven for the Belko.
    EXPECT_EQ(this->Leds(page), std::vector<int>(TypeParam::Buttons().size(), 0));
    this->Render(page, QStringLiteral("Unregistered"));

    // States and the flag change first and the notification follows, so the page refreshes once
    // everything is in place.
    this->SetDistinctStates();
    rps.Registered = true;
    rps.NotifyValuesChanged();
    for (const auto& [control, obj] : values)
        EXPECT_EQ(TextOf(control), obj->GetValueAsString()) << control->objectName().toStdString();
    const std::vector<int> states = TypeParam::States(rps);
    EXPECT_EQ(this->Leds(page), states);
    // Manual equalise, the first, is switched off.
    EXPECT_EQ(page.Led(0).State(), apsDisabled);
    // If all states were equal, the LED comparison would pass even with LEDs tied to the wrong
    // processes.
    EXPECT_GT(std::set<int>(states.begin(), states.end()).size(), 1u) << "states that tell buttons apart";
    EXPECT_TRUE(page.FloatVoltageValue->isEnabled());
    this->Render(page, QStringLiteral("Registered"));

    // Without the configuration right the float voltage is not editable.
    this->Main->User.SetRight(ar_ConfigChanges, false);
    // The edit was enabled just before and only the right has changed since, so the lock can come
    // from nothing else.
    rps.NotifyValuesChanged();
    EXPECT_FALSE(page.FloatVoltageValue->isEnabled());
}

TYPED_TEST(MiniControlSummaryTest, FloatVoltageIsEditedThroughTheEditFlow)
{
    auto& rps = this->Online();
    // The polled 54 differs from the 53.5 typed later, so the edit is a real change.
    this->Poll({{rps.Voltages->FloatVoltage, "54"}});
    auto& page = this->OpenSummary();
    auto* floatVoltage = dynamic_cast<TEditableMibObject*>(rps.Voltages->FloatVoltage);
    ASSERT_NE(floatVoltage, nullptr);
    this->Type(page.FloatVoltageValue, QStringLiteral("53.5"));
    EXPECT_EQ(floatVoltage->GetState(), TEditableItemState::pcsPending);
    // The expected text is formatted by the float voltage's own spec, so the test doesn't fix a
    // number of decimals.
    EXPECT_EQ(floatVoltage->GetNewValueAsString(), this->FloatFormat(53.5f));
}

TYPED_TEST(MiniControlSummaryTest, ButtonsLeadToThePagesOfTheirCaptionsAndBack)
{
    this->Online();
    auto& page = this->OpenSummary();
    const std::vector<TSummaryButton> buttons = TypeParam::Buttons();
    // Stops the test on a mismatch, because the loop indexes ProcessButtons by the size of the
    // expected list.
    ASSERT_EQ(page.ProcessButtons.size(), buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        TOurSpeedButton* button = page.ProcessButtons[i];
        EXPECT_EQ(button->objectName(), buttons[i].Name);
        EXPECT_EQ(button->text(), buttons[i].Caption);
        // Without clearing, a button that leads nowhere could pass on the path left by an earlier
        // click.
        this->Browser.Visited.clear();
        button->click();
        // The target is looked up by Page and not by Caption, and its own path is the expected
        // one, so no path is written out here.
        TNode* target = this->Processes().FindChild(QString::fromLatin1(buttons[i].Page));
        ASSERT_NE(target, nullptr) << buttons[i].Page;
        EXPECT_EQ(this->Browser.Visited, target->GetPath()) << buttons[i].Name;
    }
    this->Browser.Visited.clear();
    page.GoToSystemSummary->click();
    EXPECT_EQ(this->Browser.Visited, this->DeviceNode().GetPath());
}

TYPED_TEST(MiniControlSummaryTest, HelpAndDegreeSign)
{
    this->Online();
    auto& page = this->OpenSummary();
    const std::pair<QWidget*, int> contexts[] = {
        {&page, 2420},
        {page.FloatVoltageValue, 2425},
        {page.MaxVoltageValue, 2435},
        {page.MinVoltageValue, 2436},
        {page.BatteryTempValue, 2434},
        {page.BatteryCurrentValue, 2428},
        {page.BusVoltageValue, 2159},
        {page.ControlVoltageValue, 2432},
        {page.TargetVoltageValue, 2430},
        {page.OperatingVoltageValue, 2427},
        {page.GoToSystemSummary, 2131},
    };
    for (const auto& [widget, context] : contexts)
        EXPECT_EQ(HelpContextOf(widget), context) << widget->objectName().toStdString();
    const std::vector<TSummaryButton> buttons = TypeParam::Buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(HelpContextOf(page.ProcessButtons[i]->parentWidget()), buttons[i].Help) << buttons[i].Name;
    QStringList captions;
    for (const QLabel* label : page.template findChildren<QLabel*>())
        captions << label->text();
    // The degree sign is more than one byte in a UTF-8 literal; fromUtf8() makes it one character,
    // where fromLatin1() would give stray ones and never match.
    EXPECT_TRUE(captions.contains(QString::fromUtf8("Battery Temp (\u00B0C)"))) << captions.join('|').toStdString();
}

}  // namespace
}  // namespace ovd::test
