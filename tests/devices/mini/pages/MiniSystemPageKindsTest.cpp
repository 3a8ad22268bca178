// The schematic system page the Abrin and the Belko share, one test over both models: what it
// shows before and after registration and the process LEDs, the AC values by the metering switch
// and its pending value, the total rectifier current and the battery-current arrow over the values
// as shown, temperatures out of range and the discharge condition by fast charge, the capacity
// edit, the buttons' way to their pages, help, degree signs and the saved view state. With
// OVD_RENDER_DIR set the pages are also saved there as pictures.

#include "../../abrin/pages/AbrinPagesWorld.h"
#include "../../belko/pages/BelkoPagesWorld.h"

#include "app/controls/OurSpeedButton.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Writer.h"
#include "devices/abrin/pages/AbrinSystemFrm.h"
#include "devices/belko/BelkoMonitorElements.h"
#include "devices/belko/pages/BelkoSystemFrm.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageFrm.h"
#include "i18n/forms/ModalSafety.h"
#include "mib/MibObjectSpec.h"
#include "mib/Range.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace ovd::test {
namespace {

// The tests below are written once against names that both worlds offer, such as ACMetering,
// FastCharge, ExpectedLeds and Navigation, while AbrinSystem and BelkoSystem map those names to
// the objects of their own device. MiniSystemPageKindsTest derives from the world it is given and
// opens the model's page on a node. A test puts the device into a state, opens the page, changes
// objects and calls NotifyValuesChanged before it reads the page again. The display precision of a
// value lives in its spec, not in the page, so tests that change it put it back.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A button and the captions, below the device's node, of the page it leads to.
using TNavigation = std::vector<std::pair<int, const char*>>;

// The Abrin's process objects hang on the device itself, so this world reaches them through Rps
// and needs no lookup by name.
struct AbrinSystem : AbrinPagesWorld {
    using TPage = TAbrinSystemForm;
    using TState = TAbrinSystemFormState;
    static constexpr const char* kName = "Abrin";
    // While the device is not registered the AC values read "?" where they stand.
    static constexpr bool kHidesACUnregistered = false;
    // The code that switches a process or the metering off.
    static constexpr int kOff = kDisabled;
    // The button whose process SetDistinctStates leaves enabled.
    static constexpr int kEnabledButton = TPage::cbTC;
    // The class name has to be registered before CreateRpsFormState can turn saved bytes back into
    // this model's state, which the last test does.
    static void RegisterState() { RegisterAbrinSystemForm(); }

    // The cast is to a reference, so a process whose enable object is not editable ends the test
    // with std::bad_cast instead of handing on a null pointer.
    TEditableMibObject& Switch(TAbrinControlElement& process)
    {
        return dynamic_cast<TEditableMibObject&>(*process.EnableObject);
    }
    // Process states that differ between buttons, and each button's as the device gives it.
    void SetDistinctStates() { Switch(*Rps->TemperatureCompensation).SetIntegerValue(kEnabled); }
    // The entries stand in the page's button order, beginning with 0 for the control summary. The
    // vector is compared whole with Leds(), so its length has to be cbCount and a new button needs
    // its entry at the same position.
    std::vector<int> ExpectedLeds() const
    {
        const TAbrin& a = *Rps;
        return {0,
                a.GetManualEqualiseState(),
                a.GetFastChargeState(),
                a.GetTempCompState(),
                a.GetBatteryCurrentLimitState(),
                a.GetActiveVoltageControlState(),
                a.GetLowVoltsDisconnectState()};
    }
    // The AC metering switch with the AC values polled.
    TEditableMibObject& ACMetering()
    {
        TEditableMibObject& metering = Switch(*Rps->ACMetering);
        // The switch has to be on before the poll on the next line, or that poll would bring no AC
        // values.
        metering.SetIntegerValue(kEnabled);
        LaterPoll(true);  // the AC values are polled once metering is enabled
        return metering;
    }
    TMibObject& ACVoltage() { return *Rps->ACMetering->ACVoltage; }
    TMibObject& ACCurrent() { return *Rps->ACMetering->ACCurrent; }
    TMibObject& RoomTemp() { return *Rps->System->RoomTemp; }
    // This sets the value itself, with no edit begun, so nothing is left pending and a later test
    // step can make its own pending change.
    void FastChargeOff() { Switch(*Rps->FastCharge).SetIntegerValue(kOff); }
    TEditableMibObject& FastCharge() { return Switch(*Rps->FastCharge); }
    // The device's root node on the node list's root map.
    TNode& PlacedNode()
    {
        TMapNode& root = *GetNodeList().GetRoot();
        auto placed = std::make_unique<ovd::TAbrinNode>(QStringLiteral("Plant"), *Rps, &root);
        // The child nodes are the pages that Navigation() names, so they have to exist before a
        // button can lead to one of them.
        placed->CreateChildNodes();
        // The reference is taken before the move, because placed is null afterwards. The node
        // itself stays at its address, now under the root.
        TNode& node = *placed;
        root.AddChild(std::move(placed));
        return node;
    }
    // The second half of a pair is appended to the path of the placed node, so "\\Control
    // Processes\\LVD" is two levels below the device wherever the device stands in the tree.
    TNavigation Navigation()
    {
        return {
            {TPage::cbControlSummary, "\\Control Processes"},
            {TPage::cbME, "\\Control Processes\\Manual Equalise"},
            {TPage::cbFC, "\\Control Processes\\Fast Charge"},
            {TPage::cbTC, "\\Control Processes\\Temperature Compensation"},
            {TPage::cbBCL, "\\Control Processes\\Battery Current Limit"},
            {TPage::cbAVC, "\\Control Processes\\Active Voltage Control"},
            {TPage::cbLVD, "\\Control Processes\\LVD"},
        };
    }
};

// The Belko keeps its process codes in one array indexed by button, and its switches and AC values
// are bound by name when a test asks for them. A switch that no test has bound is therefore a case
// of its own here.
struct BelkoSystem : BelkoPagesWorld {
    using TPage = TBelkoSystemForm;
    using TState = TBelkoSystemFormState;
    static constexpr const char* kName = "Belko";
    // This picks the branch in the registration test: here the four AC widgets are hidden until
    // registration, where the Abrin's stay and read "?".
    static constexpr bool kHidesACUnregistered = true;
    // The tests switch off through kOff, since the two models do not name the same constant for
    // it.
    static constexpr int kOff = 0;
    // ExpectedLeds puts one 0 before the code of cbAVC and has to end up with cbCount entries, so
    // cbAVC is button 1. SetDistinctStates gives it 1 % 10 + 1 = 2, and the registration test
    // requires that code to equal apsEnabled.
    static constexpr int kEnabledButton = TPage::cbAVC;
    static void RegisterState() { RegisterBelkoSystemForm(); }

    void SetDistinctStates()
    {
        // The codes run from 1 to 10 and then start again: button 0 gets 1, button 9 gets 10,
        // button 10 gets 1. Neighbours differ and no code is 0, so a lit LED cannot be taken for a
        // dark one. Button 0 gets a code too, which the page must ignore.
        for (int b = 0; b < TPage::cbCount; ++b)
            Rps->Codes[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b % 10 + 1);
    }
    std::vector<int> ExpectedLeds() const
    {
        // The leading 0 is the control summary, which has no LED state even though Codes holds a
        // value for it.
        std::vector<int> codes{0};
        for (int b = TPage::cbAVC; b < TPage::cbCount; ++b)
            codes.push_back(Rps->Codes[static_cast<std::size_t>(b)]);
        return codes;
    }
    TEditableMibObject& ACMetering()
    {
        auto& metering = Bound<TEditableMibObject>("cacm-AC-Metering");
        // The switch is bound by name, apart from the device, so it is tied to the device here
        // before it gets its value.
        metering.SetRps(Rps.get());
        metering.SetIntegerValue(kEnabled);
        // ACVoltage() and ACCurrent() look up these same two names, so a test calls ACMetering()
        // before it uses either of them.
        Bound("rana-AC-Voltage");
        Bound("rana-AC-Current");
        return metering;
    }
    TMibObject& ACVoltage() { return Object(QStringLiteral("rana-AC-Voltage")); }
    TMibObject& ACCurrent() { return Object(QStringLiteral("rana-AC-Current")); }
    // The page's room temperature field shows the auxiliary temperature on this model, so that is
    // the object a test has to change.
    TMibObject& RoomTemp() { return *Rps->System->AuxTemperature; }
    // Without the fast-charge switch bound it is not on either.
    void FastChargeOff() {}
    // The switch is bound at this call and not before, so a test can first look at the page
    // without it. The tests call this once and keep the reference.
    TEditableMibObject& FastCharge()
    {
        auto& fastCharge = Bound<TEditableMibObject>("cfc-Fast-Charge");
        fastCharge.SetRps(Rps.get());
        return fastCharge;
    }
    TNode& PlacedNode()
    {
        // A slave page to go to, and one that is not there.
        Rps->Monitors->GetMonitor(3).PresentObject->SetIntegerValue(kEnabled);
        Rps->Slave2Fitted = true;
        return PlaceNode(*Rps);
    }
    // The slave pages lie below Master LVD, one level deeper than the other processes. Two buttons
    // expect the same Master LVD path: cbLVD as its own page, and cbLVDS1 because the way to its
    // page ends there.
    TNavigation Navigation()
    {
        return {
            {TPage::cbControlSummary, "\\Control Processes"},
            {TPage::cbAVC, "\\Control Processes\\Active Voltage Control"},
            {TPage::cbFC, "\\Control Processes\\Fast Charge"},
            {TPage::cbBT, "\\Control Processes\\Battery Test"},
            {TPage::cbLVD, "\\Control Processes\\Master LVD"},
            {TPage::cbLVD2, "\\Control Processes\\Master LVD 2"},
            {TPage::cbLVDS2, "\\Control Processes\\Master LVD\\Slave 2 LVD"},
            // A slave page that is not there: the deepest page on the way.
            {TPage::cbLVDS1, "\\Control Processes\\Master LVD"},
        };
    }
};

// The base class is a template parameter, so its members are not found by plain name: they are
// reached through this-> or TypeParam:: here and in every test.
template <class TModel>
class MiniSystemPageKindsTest : public TModel {
protected:
    using TPage = typename TModel::TPage;

    // Without a node the page gets a plain test node over the device, which is enough for showing
    // values but has no place in a tree; navigation needs PlacedNode() instead. Nodes keeps the
    // node alive after this call. A second call replaces Panel and destroys the old one, so a page
    // from an earlier call must not be used any more.
    TPage& Open(TNode* node = nullptr)
    {
        if (!node) {
            this->Nodes.push_back(std::make_unique<TBelkoTestNode>(*this->Rps));
            node = this->Nodes.back().get();
        }
        this->Panel = std::make_unique<QWidget>();
        this->Panel->resize(1000, 560);
        auto* page = CreatePage<TPage>(nullptr, *node, this->Panel.get());
        this->Panel->show();
        return *page;
    }
    // The item shows that many decimals; none gives the general format.
    static void SetDecimals(const TMibObject& obj, int decimals)
    {
        // The spec is changed in place behind a const pointer, so the new precision lasts beyond
        // this call. The tests that use this end by setting -1 again, which removes the precision.
        auto& spec = const_cast<TMibObjectSpec&>(*obj.GetSpec());
        spec.Precision = decimals < 0 ? nullptr : std::make_unique<TPrecision>(TPrecision{decimals});
    }
    TMibObject& LoadCurrent() { return *this->Rps->Load->LoadCurrent; }
    TMibObject& BatteryCurrent() { return *this->Rps->Batteries->BatteryCurrent; }
    // isHidden() tells whether the widget itself was hidden. isVisible() would also be false when
    // a parent is not on the screen, which is not what the tests ask.
    static bool Shown(const QWidget* w) { return !w->isHidden(); }
    // The two values and their two units have to appear and go together, so the tests expect 4 or
    // 0; a number between would mean a unit left without its value or the reverse. The casts give
    // the list one element type.
    static int ACShown(TPage& page)
    {
        int shown = 0;
        for (QWidget* w : {static_cast<QWidget*>(page.ACVoltageValue), static_cast<QWidget*>(page.ACCurrentValue),
                           static_cast<QWidget*>(page.XUnitACV), static_cast<QWidget*>(page.XUnitACA)})
            shown += Shown(w);
        return shown;
    }
    // LEDs are read in button order, the control summary first, so the result can be compared
    // entry by entry with ExpectedLeds().
    std::vector<int> Leds(TPage& page) const
    {
        std::vector<int> leds;
        for (int b = 0; b < TPage::cbCount; ++b)
            leds.push_back(page.LedState(b));
        return leds;
    }
    // Without the environment variable this returns at once. Otherwise waiting events are handled
    // first, so that layout changes are in the picture, which is named like
    // "AbrinSystem-ACShown.png". Whether the picture could be written does not decide a test.
    void Render(TPage& page, const char* name)
    {
        const QString dir = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (dir.isEmpty())
            return;
        QCoreApplication::processEvents();
        page.grab().save(QStringLiteral("%1/%2System-%3.png").arg(dir, TModel::kName, name));
    }
};

using SystemPageModels = ::testing::Types<AbrinSystem, BelkoSystem>;
// Each test below runs once for each listed world. A further model needs a world with the same
// constants and methods, and an entry in SystemPageModels.
TYPED_TEST_SUITE(MiniSystemPageKindsTest, SystemPageModels);

// The device already holds real values, process states and a battery current of -5 when the page
// opens, so question marks, dark LEDs and the missing arrow can come only from the registration
// flag.
TYPED_TEST(MiniSystemPageKindsTest, BeforeRegistrationEveryValueIsUnknownAndEveryLedDark)
{
    auto& rps = this->Make();
    this->Register();
    this->SetDistinctStates();
    this->ACMetering();
    // The flag is cleared after Register() and the polling of the AC values, so that those run as
    // on a registered device.
    rps.Registered = false;
    this->BatteryCurrent().SetRealValue(-5);
    this->LoadCurrent().SetRealValue(10);
    auto& page = this->Open();
    for (QLabel* text : {page.BusVoltageValue, page.TotalRectifierCurrentValue, page.LoadCurrentValue,
                         page.BatteryCurrentValue, page.RoomTempValue, page.BatteryTemperatureValue,
                         page.BatteryCellsPerStringValue, page.BatteryDischargeConditionValue})
        EXPECT_EQ(text->text(), "?") << text->objectName().toStdString();
    // The capacity is an edit and not a label, so it is checked apart from the loop, together with
    // being locked against input.
    EXPECT_EQ(page.BatteryCapacityValue->text(), "?");
    EXPECT_FALSE(page.BatteryCapacityValue->isEnabled());
    if (TypeParam::kHidesACUnregistered) {
        EXPECT_FALSE(page.ACValuesShown());
        EXPECT_EQ(this->ACShown(page), 0);
    } else {
        // The AC values keep their design visibility until registration.
        EXPECT_EQ(this->ACShown(page), 4);
        EXPECT_EQ(page.ACVoltageValue->text(), "?");
        EXPECT_EQ(page.ACCurrentValue->text(), "?");
    }
    EXPECT_FALSE(this->Shown(page.BatteryCurrentArrowImage));
    EXPECT_EQ(this->Leds(page), std::vector<int>(TypeParam::TPage::cbCount, 0));
    this->Render(page, "Unregistered");

    // Registered, each LED takes its process's code; the control summary has none.
    rps.Registered = true;
    // The page takes up the changed flag at this refresh; the LEDs are read after it.
    rps.NotifyValuesChanged();
    const std::vector<int> expected = this->ExpectedLeds();
    EXPECT_EQ(this->Leds(page), expected);
    EXPECT_EQ(page.LedState(TypeParam::kEnabledButton), apsEnabled);
    // The first entry is skipped because it is the summary's fixed 0. If the remaining codes were
    // all equal, a page that mixed up its buttons would pass the comparison above.
    EXPECT_GT(std::set<int>(expected.begin() + 1, expected.end()).size(), 1u) << "states that tell buttons apart";
    EXPECT_EQ(this->ACShown(page), 4);
    EXPECT_TRUE(this->Shown(page.BatteryCurrentArrowImage));

    // Going back has to darken a page that has already shown values, which is a different path
    // from opening it unregistered.
    rps.Registered = false;
    rps.NotifyValuesChanged();
    EXPECT_EQ(this->Leds(page), std::vector<int>(TypeParam::TPage::cbCount, 0));
    EXPECT_FALSE(this->Shown(page.BatteryCurrentArrowImage));
}

// The page is opened with metering on, then sees it off, then sees it off at the device but on in
// a pending edit. That last step tells a page that reads the pending value from one that reads the
// polled value.
TYPED_TEST(MiniSystemPageKindsTest, ACValuesFollowTheMeteringSwitchAndItsPendingValue)
{
    auto& rps = this->Online();
    TEditableMibObject& metering = this->ACMetering();
    this->ACVoltage().SetRealValue(231.5f);
    this->ACCurrent().SetRealValue(4.25f);
    auto& page = this->Open();
    EXPECT_TRUE(page.ACValuesShown());
    EXPECT_EQ(this->ACShown(page), 4);
    EXPECT_EQ(page.ACVoltageValue->text(), this->ACVoltage().GetValueAsString());
    EXPECT_EQ(page.ACCurrentValue->text(), this->ACCurrent().GetValueAsString());
    // The literal guards the comparison above, in which the page and the expected text both come
    // from the object's own formatting. 231.5 has an exact float value, so no rounding enters.
    EXPECT_EQ(page.ACVoltageValue->text(), "231.5");
    this->Render(page, "ACShown");

    metering.SetIntegerValue(TypeParam::kOff);
    // This tells the item that its value has come in from the device, as after a poll, before the
    // page is refreshed.
    metering.PolledValueChanged();
    rps.NotifyValuesChanged();
    EXPECT_FALSE(page.ACValuesShown());
    EXPECT_EQ(this->ACShown(page), 0);
    this->Render(page, "ACHidden");

    // Switched on by a pending change: shown at the next refresh, before it is written.
    metering.BeginEdit();
    metering.SetNewIntegerValue(kEnabled);
    // If the edit had already become the current value, the checks below would pass without the
    // pending value being used at all.
    ASSERT_EQ(metering.GetState(), TEditableItemState::pcsPending);
    rps.NotifyValuesChanged();
    EXPECT_TRUE(page.ACValuesShown());
    EXPECT_EQ(this->ACShown(page), 4);
}

// The expected total is load plus battery current, each rounded first to the decimals it is shown
// with, so that the figures on the page add up. For 12.3 and -15.0 the sum is -2.7, which is below
// zero and becomes "0.0". A NaN or infinite part on either side gives "N/A" and not a number.
TYPED_TEST(MiniSystemPageKindsTest, TotalRectifierCurrentAddsTheCurrentsAsShownAndIsNeverNegative)
{
    auto& rps = this->Online();
    auto& page = this->Open();
    const struct {
        float Load;
        float Battery;
        int Decimals;
        const char* Total;
    } cases[] = {
        // The sum is negative: 0 in the load current's format.
        {12.5f, -20.0f, -1, "0"},
        {12.3f, -15.0f, 1, "0.0"},
        {20.0f, -2.0f, -1, "18"},
        {20.0f, 2.5f, -1, "22.5"},
        {20.0f, 2.5f, 1, "22.5"},
        {20.0f, 0.04f, 1, "20.0"},
        // 10.0 and 0.0 as shown: 10.0, where the values themselves would give 10.1.
        {10.04f, 0.04f, 1, "10.0"},
        {kNaN, 1.0f, -1, "N/A"},
        {kNaN, 1.0f, 1, "N/A"},
        {1.0f, kInf, -1, "N/A"},
    };
    for (const auto& c : cases) {
        // Both currents get the same precision, since each is rounded by its own. With 20.0 and
        // 0.04 at one decimal the battery part counts as 0.0 and the total stays "20.0".
        this->SetDecimals(this->LoadCurrent(), c.Decimals);
        this->SetDecimals(this->BatteryCurrent(), c.Decimals);
        this->LoadCurrent().SetRealValue(c.Load);
        this->BatteryCurrent().SetRealValue(c.Battery);
        rps.NotifyValuesChanged();
        EXPECT_EQ(page.TotalRectifierCurrentValue->text(), c.Total) << c.Load << " + " << c.Battery;
    }
    // The specs were changed in place, so they are put back to the general format for whoever uses
    // them next.
    this->SetDecimals(this->LoadCurrent(), -1);
    this->SetDecimals(this->BatteryCurrent(), -1);
}

// The arrow is hidden while the current would read as zero: at one decimal half the last digit is
// 0.05, so -0.04 hides it and -0.06 shows it. Without a set precision even -0.001 shows it.
TYPED_TEST(MiniSystemPageKindsTest, BatteryArrowShowsTheDirectionFromHalfTheLastDecimalShown)
{
    using TPage = typename TypeParam::TPage;
    auto& rps = this->Online();
    auto& page = this->Open();
    // A pixmap's cache key stays the same in its copies, so the label's picture can be matched to
    // the page's images without comparing pixels.
    const qint64 negative = page.ArrowImages[TPage::kArrowNegative].cacheKey();
    const qint64 positive = page.ArrowImages[TPage::kArrowPositive].cacheKey();
    // If both directions had the same picture, the comparison in the loop would prove nothing.
    EXPECT_NE(negative, positive);
    // In order, the direction kept while the arrow is hidden: one decimal (threshold 0.05), none
    // (any current but 0), then loads that are not finite.
    const struct {
        float Load;
        float Current;
        int Decimals;
        bool Visible;
        bool Negative;
    } steps[] = {
        {10.0f, -0.04f, 1, false, false}, {10.0f, -0.06f, 1, true, true},    {10.0f, 0.3f, 1, true, false},
        {10.0f, 0.04f, 1, false, false},  {12.3f, -15.0f, 1, true, true},    {20.0f, 2.5f, 1, true, false},
        {10.0f, -0.001f, -1, true, true}, {10.0f, 0.0f, -1, false, true},    {10.0f, 0.002f, -1, true, false},
        {kNaN, -1.0f, -1, false, false},  {kInf, -1.0f, -1, false, false},
    };
    for (const auto& s : steps) {
        // Only the battery current's precision is set, as the threshold depends on that item and
        // not on the load.
        this->SetDecimals(this->BatteryCurrent(), s.Decimals);
        this->LoadCurrent().SetRealValue(s.Load);
        this->BatteryCurrent().SetRealValue(s.Current);
        rps.NotifyValuesChanged();
        EXPECT_EQ(this->Shown(page.BatteryCurrentArrowImage), s.Visible) << s.Current;
        EXPECT_EQ(page.ArrowNegative(), s.Negative) << s.Current;
        EXPECT_EQ(page.ArrowPicture(), s.Negative ? TPage::kArrowNegative : TPage::kArrowPositive) << s.Current;
        // The label's picture is checked only while it can be seen; for a hidden arrow the kept
        // direction is checked through ArrowNegative() and ArrowPicture().
        if (s.Visible) {
            EXPECT_EQ(page.BatteryCurrentArrowImage->pixmap().cacheKey(), s.Negative ? negative : positive)
                << s.Current;
        }
        // Comparing floats for equality works here because both sides are the same literal. It
        // picks one step for the picture.
        if (s.Visible && s.Current == -0.06f)
            this->Render(page, "Discharging");
        if (s.Visible && s.Current == 0.3f)
            this->Render(page, "Charging");
    }
    this->SetDecimals(this->BatteryCurrent(), -1);
}

// Each temperature goes through both states, in opposite order: the battery's from NaN to 25 and
// the room's from 21 to infinity. So both the setting and the clearing of the "O/R" text and its
// hint are seen.
TYPED_TEST(MiniSystemPageKindsTest, TemperaturesOutOfRangeAndTheDischargeConditionByFastCharge)
{
    auto& rps = this->Online();
    rps.Batteries->BatteryTemperature->SetRealValue(kNaN);
    this->RoomTemp().SetRealValue(21);
    // The condition has its value from the start, so the "N/A" below comes from fast charge being
    // off and not from a missing value.
    rps.Batteries->DischargeCondition->SetRealValue(3);
    rps.Voltages->BusVoltage->SetRealValue(53.5f);
    rps.Batteries->CellsPerString->SetIntegerValue(24);
    this->FastChargeOff();
    auto& page = this->Open();
    // A temperature as the page shows it: its text, then its hint.
    const auto shown = [](const QLabel* text) { return text->text() + QLatin1Char('|') + text->toolTip(); };
    const QString outOfRange = QStringLiteral("O/R|Out of range.");
    EXPECT_EQ(shown(page.BatteryTemperatureValue), outOfRange);
    EXPECT_EQ(shown(page.RoomTempValue), this->RoomTemp().GetValueAsString() + QLatin1Char('|'));
    EXPECT_EQ(page.BusVoltageValue->text(), "53.5");
    EXPECT_EQ(page.BatteryCellsPerStringValue->text(), "24");
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), "N/A");

    // On the Belko the switch is bound only here, so the checks above also covered a device
    // without it.
    TEditableMibObject& fastCharge = this->FastCharge();
    fastCharge.SetIntegerValue(kEnabled);
    rps.Batteries->BatteryTemperature->SetRealValue(25);
    this->RoomTemp().SetRealValue(kInf);
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), rps.Batteries->DischargeCondition->GetValueAsString());
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), "3");
    EXPECT_EQ(shown(page.BatteryTemperatureValue),
              rps.Batteries->BatteryTemperature->GetValueAsString() + QLatin1Char('|'));
    EXPECT_EQ(shown(page.RoomTempValue), outOfRange);

    // Switched off by a pending change: its pending value counts.
    fastCharge.BeginEdit();
    // The device's own value is still on at this point; only the new value is off, and the
    // condition has to go back to "N/A" at the refresh.
    fastCharge.SetNewIntegerValue(TypeParam::kOff);
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), "N/A");
}

// The edit is driven with real key presses, so the whole way from the field to the item's pending
// value is covered, and then the same way with text that is no number.
TYPED_TEST(MiniSystemPageKindsTest, TheCapacityIsEditedThroughThePageBaseUnlessInMapEditMode)
{
    auto& rps = this->Online();
    auto& capacity = dynamic_cast<TEditableMibObject&>(*rps.Batteries->TotalBatteryCapacity);
    capacity.SetIntegerValue(200);
    capacity.PolledValueChanged();
    auto& page = this->Open();
    QLineEdit* edit = page.BatteryCapacityValue;
    ASSERT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->text(), capacity.GetValueAsString());

    this->Panel->activateWindow();
    // Keyboard focus needs an active window. The test stops here if the panel does not get it,
    // because the key presses below would say nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(this->Panel.get()));
    edit->setFocus(Qt::MouseFocusReason);
    // The old text is selected so that the typed digits replace it; otherwise 350 would be added
    // to the 200 already there.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("350"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(capacity.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(capacity.GetNewIntegerValue(), 350);
    EXPECT_EQ(edit->text(), "350");
    EXPECT_EQ(rps.GetPendingChangeList()->GetCount(), 1);

    // A value the item cannot hold is refused by the page base, which says why.
    QStringList warnings;
    // The answer is set up before the keys are sent, because a modal box runs its own event loop
    // and the Return key press would not come back until it is closed. A box of another kind is
    // noted in the list as well, so a wrong one shows up in the messages.
    AnswerModal([&warnings](QWidget* box) {
        auto* warning = qobject_cast<TIvMessageForm*>(box);
        warnings << (warning ? warning->Message()->text() : QStringLiteral("not a message box"));
        if (warning)
            warning->Button(TMsgDlgBtn::mbOK)->click();
    });
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(warnings.size(), 1);
    // The refused text must leave the earlier pending change of 350 as it was.
    EXPECT_EQ(capacity.GetNewIntegerValue(), 350);

    // Map edit mode locks the edit.
    page.SetEditMode(true);
    EXPECT_FALSE(edit->isEnabled());
    page.SetEditMode(false);
    EXPECT_TRUE(edit->isEnabled());
}

// The page has to stand on a node with a real path and real children, so this test opens it on
// PlacedNode() and compares full paths.
TYPED_TEST(MiniSystemPageKindsTest, ButtonsGoToTheirPagesByPath)
{
    this->Online();
    TNode& node = this->PlacedNode();
    auto& page = this->Open(&node);
    TVisitingBrowser browser;
    page.SetBrowser(&browser);
    for (const auto& [button, below] : this->Navigation()) {
        // Clearing first makes sure that a button which goes nowhere does not pass with the path
        // of the one before it.
        browser.Visited.clear();
        TOurSpeedButton* control = page.Button(button);
        // A hidden button cannot be clicked with the mouse, so its handler is called directly; the
        // way to its page is checked all the same.
        if (this->Shown(control))
            QTest::mouseClick(control, Qt::LeftButton);
        else
            page.ControlButtonClick(button);
        EXPECT_EQ(browser.Visited, node.GetPath() + QLatin1String(below)) << button;
    }
    // The browser is a local that goes at the end of this body, while the page lives on in Panel,
    // so the page must let go of it here.
    page.SetBrowser(nullptr);
}

// The three subjects share one opened page. The view state is followed all the way: taken from a
// page, written, read by the registered reader, cloned and applied to a new page.
TYPED_TEST(MiniSystemPageKindsTest, HelpDegreeSignsAndTheSavedViewState)
{
    using TState = typename TypeParam::TState;
    this->Online();
    auto& page = this->Open();
    EXPECT_EQ(page.SchematicPanel->objectName(), QStringLiteral("%1SystemPanel").arg(TypeParam::kName));
    // Both models use the same help numbers, so one table serves for the two of them.
    const std::pair<QWidget*, int> contexts[] = {
        {page.SchematicPanel, 2130}, {page.ControlPanel, 2133}, {page.ACVoltageValue, 2153},
        {page.ACCurrentValue, 2154}, {page.RoomTempValue, 2140}, {page.BusVoltageValue, 2159},
        {page.TotalRectifierCurrentValue, 2160}, {page.LoadCurrentValue, 2161}, {page.BatteryCurrentValue, 2139},
        {page.BatteryTemperatureValue, 2145}, {page.BatteryCellsPerStringValue, 2146},
        {page.BatteryCapacityValue, 2147}, {page.BatteryDischargeConditionValue, 2148},
    };
    for (const auto& [widget, context] : contexts)
        EXPECT_EQ(HelpContextOf(widget), context) << widget->objectName().toStdString();
    EXPECT_EQ(page.XUnitAuxTemp->text(), TemperatureUnitText());
    EXPECT_EQ(page.XBatteryPanelUnitsTemp->text(), TemperatureUnitText());
    EXPECT_TRUE(TemperatureUnitText().startsWith(QChar(0x00B0)));

    // The rack panel's show-load choice, as the window-layout file writes and reads it.
    TypeParam::RegisterState();
    // True is the value that differs from a fresh page, as the check on the next page shows, so a
    // choice lost on the way would be noticed.
    page.RackLayout()->SetShowLoad(true);
    std::unique_ptr<TRpsFormState> state = page.CreateFormState();
    ASSERT_TRUE(state);
    QByteArray bytes;
    {
        // The writer lives in a block of its own so that it is finished before the bytes are read.
        TWriter writer(bytes);
        state->SaveToWriter(writer);
    }
    TReader reader(bytes);
    // The saved form is the class name followed by the boolean; reading it piece by piece pins
    // down the order that stored layouts rely on.
    EXPECT_EQ(reader.ReadIdent(), TState::kClassName);
    EXPECT_EQ(TState::kClassName, QStringLiteral("T%1SystemFormState").arg(TypeParam::kName));
    EXPECT_TRUE(reader.ReadBoolean());
    // A second reader starts again at the first byte, since the one above has already gone past
    // the name. ReadIdent() takes the name off, so the registered function starts at the state's
    // own data.
    TReader again(bytes);
    std::unique_ptr<TRpsFormState> read = CreateRpsFormState(again, again.ReadIdent());
    auto* own = dynamic_cast<TState*>(read.get());
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->ShowLoad);
    EXPECT_TRUE(dynamic_cast<TState&>(*own->Clone()).ShowLoad);

    // This replaces the panel of the first page, which is not used after this point; the state
    // read back stands on its own.
    auto& next = this->Open();
    EXPECT_FALSE(next.RackLayout()->GetShowLoad());
    next.ApplyFormState(*own);
    EXPECT_TRUE(next.RackLayout()->GetShowLoad());
    // An empty entry takes the place of the one registered above, so that it does not stay in
    // force for tests that run afterwards.
    RegisterRpsFormState(TState::kClassName, {});
}

}  // namespace
}  // namespace ovd::test
