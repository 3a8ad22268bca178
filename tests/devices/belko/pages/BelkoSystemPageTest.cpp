// The Belko system page over a Belko of the program's own class: what it shows before and after
// registration, the process LEDs, the AC values by the metering switch, the slave LVD buttons,
// the total rectifier current and the battery-current arrow over the values as shown, the
// temperatures out of range, the discharge condition, the capacity edit, the buttons' way to their
// pages, the map edit mode, help, degree signs, the saved view state and longer texts. With
// OVD_RENDER_DIR set the page is also saved there as pictures to look at.

#include "BelkoPagesWorld.h"
#include "../../../i18n/forms/LongTexts.h"

#include "app/controls/OurSpeedButton.h"
#include "app/pages/SystemFrm.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Writer.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoMonitorElements.h"
#include "devices/belko/BelkoSystemElement.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageFrm.h"
#include "mib/MibObjectSpec.h"
#include "mib/Range.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <limits>

namespace ovd::test {
namespace {

using B = TBelkoSystemForm;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class BelkoSystemPageTest : public BelkoPagesWorld {
protected:
    TBelkoSystemForm& Open(TNode* node = nullptr)
    {
        if (!node) {
            Nodes.push_back(std::make_unique<TBelkoTestNode>(*Rps));
            node = Nodes.back().get();
        }
        Panel = std::make_unique<QWidget>();
        Panel->resize(1000, 560);
        auto* page = CreatePage<TBelkoSystemForm>(nullptr, *node, Panel.get());
        Panel->show();
        return *page;
    }
    // The item shows that many decimals; none gives the general format.
    static void SetDecimals(const TMibObject* obj, int decimals)
    {
        auto& spec = const_cast<TMibObjectSpec&>(*obj->GetSpec());
        spec.Precision = decimals < 0 ? nullptr : std::make_unique<TPrecision>(TPrecision{decimals});
    }
    TMibObject& LoadCurrent() { return *Rps->Load->LoadCurrent; }
    TMibObject& BatteryCurrent() { return *Rps->Batteries->BatteryCurrent; }
    static bool Shown(const QWidget* w) { return !w->isHidden(); }
    static QString RenderDir() { return QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR")); }
    void Render(TBelkoSystemForm& page, const QString& name)
    {
        if (RenderDir().isEmpty())
            return;
        QCoreApplication::processEvents();
        page.grab().save(RenderDir() + QStringLiteral("/BelkoSystem-") + name + QStringLiteral(".png"));
    }
};

TEST_F(BelkoSystemPageTest, BeforeRegistrationEveryValueIsUnknownAndEveryLedDark)
{
    TStatedBelko& rps = Make();
    rps.Codes.fill(8);
    Bound<TEditableMibObject>("cacm-AC-Metering").SetIntegerValue(20);
    Rps->Batteries->BatteryCurrent->SetRealValue(-5);
    TBelkoSystemForm& page = Open();
    for (QLabel* text : {page.BusVoltageValue, page.TotalRectifierCurrentValue, page.LoadCurrentValue,
                         page.BatteryCurrentValue, page.RoomTempValue, page.BatteryTemperatureValue,
                         page.BatteryCellsPerStringValue, page.BatteryDischargeConditionValue})
        EXPECT_EQ(text->text(), "?") << text->objectName().toStdString();
    EXPECT_EQ(page.BatteryCapacityValue->text(), "?");
    EXPECT_FALSE(page.BatteryCapacityValue->isEnabled());
    EXPECT_FALSE(page.ACValuesShown());
    EXPECT_FALSE(Shown(page.ACVoltageValue));
    EXPECT_FALSE(Shown(page.BatteryCurrentArrowImage));
    for (int b = 0; b < B::cbCount; ++b)
        EXPECT_EQ(page.LedState(static_cast<B::TControlButton>(b)), 0) << b;
    Render(page, "Unregistered");

    // Registered, each LED takes its process's code; the control summary has none.
    for (int b = 0; b < B::cbCount; ++b)
        rps.Codes[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b % 10 + 1);
    rps.Registered = true;
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.LedState(B::cbControlSummary), 0);
    for (int b = B::cbAVC; b < B::cbCount; ++b)
        EXPECT_EQ(page.LedState(static_cast<B::TControlButton>(b)), b % 10 + 1) << b;
    rps.Registered = false;
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.LedState(B::cbME), 0);
}

TEST_F(BelkoSystemPageTest, ACValuesFollowTheMeteringSwitchAndItsPendingValue)
{
    TStatedBelko& rps = Online();
    auto& metering = Bound<TEditableMibObject>("cacm-AC-Metering");
    metering.SetRps(&rps);
    Bound("rana-AC-Voltage").SetRealValue(231.5f);
    Bound("rana-AC-Current").SetRealValue(4.25f);
    metering.SetIntegerValue(20);
    TBelkoSystemForm& page = Open();
    EXPECT_TRUE(page.ACValuesShown());
    for (QWidget* w : {static_cast<QWidget*>(page.ACVoltageValue), static_cast<QWidget*>(page.ACCurrentValue),
                       static_cast<QWidget*>(page.XUnitACV), static_cast<QWidget*>(page.XUnitACA)})
        EXPECT_TRUE(Shown(w)) << w->objectName().toStdString();
    EXPECT_EQ(page.ACVoltageValue->text(), "231.5");
    EXPECT_EQ(page.ACCurrentValue->text(), "4.25");
    Render(page, "ACShown");

    metering.SetIntegerValue(0);
    metering.PolledValueChanged();
    rps.NotifyValuesChanged();
    EXPECT_FALSE(page.ACValuesShown());
    EXPECT_FALSE(Shown(page.ACVoltageValue) || Shown(page.XUnitACA));
    Render(page, "ACHidden");

    // Switched on by a pending change: shown at the next refresh, before it is written.
    metering.BeginEdit();
    metering.SetNewIntegerValue(20);
    ASSERT_EQ(metering.GetState(), TEditableItemState::pcsPending);
    rps.NotifyValuesChanged();
    EXPECT_TRUE(page.ACValuesShown());
    EXPECT_TRUE(Shown(page.ACCurrentValue));
}

TEST_F(BelkoSystemPageTest, SlaveButtonsStandInSlaveOrderWithoutGaps)
{
    TStatedBelko& rps = Online();
    rps.Slave1Fitted = true;
    rps.Slave3Fitted = true;
    TBelkoSystemForm& page = Open();
    const TOurSpeedButton* s1 = page.Button(B::cbLVDS1);
    const TOurSpeedButton* s2 = page.Button(B::cbLVDS2);
    const TOurSpeedButton* s3 = page.Button(B::cbLVDS3);
    const int top = s1->y();
    EXPECT_EQ(top, page.Button(B::cbLVD2)->geometry().bottom() + 1);
    EXPECT_TRUE(Shown(s1));
    EXPECT_FALSE(Shown(s2));
    EXPECT_TRUE(Shown(s3));
    EXPECT_EQ(s3->y(), top + s1->height());
    Render(page, "TwoSlaves");

    rps.Slave2Fitted = true;
    rps.NotifyValuesChanged();
    EXPECT_TRUE(Shown(s2));
    EXPECT_EQ(std::vector<int>({s1->y(), s2->y(), s3->y()}), std::vector<int>({top, top + s1->height(), top + 2 * s1->height()}));
    Render(page, "ThreeSlaves");

    rps.Slave1Fitted = rps.Slave3Fitted = false;
    rps.NotifyValuesChanged();
    EXPECT_FALSE(Shown(s1) || Shown(s3));
    EXPECT_EQ(s2->y(), top);
    Render(page, "OneSlave");
}

TEST_F(BelkoSystemPageTest, TotalRectifierCurrentAddsTheCurrentsAsShownAndIsNeverNegative)
{
    TStatedBelko& rps = Online();
    TBelkoSystemForm& page = Open();
    const struct {
        float Load;
        float Battery;
        int Decimals;
        const char* Total;
    } cases[] = {
        {12.5f, -20.0f, -1, "0"},
        {20.0f, -2.0f, -1, "18"},
        {20.0f, 2.5f, -1, "22.5"},
        // 10.0 and 0.0 as shown: 10.0, where the values themselves would give 10.1.
        {10.04f, 0.04f, 1, "10.0"},
        {kNaN, 1.0f, -1, "N/A"},
        {1.0f, std::numeric_limits<float>::infinity(), -1, "N/A"},
    };
    for (const auto& c : cases) {
        SetDecimals(&LoadCurrent(), c.Decimals);
        SetDecimals(&BatteryCurrent(), c.Decimals);
        LoadCurrent().SetRealValue(c.Load);
        BatteryCurrent().SetRealValue(c.Battery);
        rps.NotifyValuesChanged();
        EXPECT_EQ(page.TotalRectifierCurrentValue->text(), c.Total) << c.Load << " + " << c.Battery;
    }
    SetDecimals(&LoadCurrent(), -1);
    SetDecimals(&BatteryCurrent(), -1);
}

TEST_F(BelkoSystemPageTest, BatteryArrowShowsTheDirectionFromHalfTheLastDecimalShown)
{
    TStatedBelko& rps = Online();
    LoadCurrent().SetRealValue(10);
    TBelkoSystemForm& page = Open();
    const qint64 discharge = page.ArrowImages[B::apDischarge].cacheKey();
    const qint64 charge = page.ArrowImages[B::apCharge].cacheKey();
    EXPECT_NE(discharge, charge);
    // In order: one decimal (threshold 0.05), then none (any current but 0).
    const struct {
        float Current;
        int Decimals;
        bool Visible;
        bool Discharging;
    } steps[] = {
        {-0.04f, 1, false, false}, {-0.06f, 1, true, true}, {0.3f, 1, true, false},  {0.04f, 1, false, false},
        {-0.001f, -1, true, true}, {0.0f, -1, false, true}, {0.002f, -1, true, false},
    };
    for (const auto& s : steps) {
        SetDecimals(&BatteryCurrent(), s.Decimals);
        BatteryCurrent().SetRealValue(s.Current);
        rps.NotifyValuesChanged();
        EXPECT_EQ(Shown(page.BatteryCurrentArrowImage), s.Visible) << s.Current;
        EXPECT_EQ(page.DischargeArrowShown(), s.Discharging) << s.Current;
        if (s.Visible)
            EXPECT_EQ(page.BatteryCurrentArrowImage->pixmap().cacheKey(), s.Discharging ? discharge : charge) << s.Current;
        if (s.Visible && s.Current == -0.06f)
            Render(page, "Discharging");
        if (s.Visible && s.Current == 0.3f)
            Render(page, "Charging");
    }
    // Without a finite load current there is no arrow.
    LoadCurrent().SetRealValue(kNaN);
    rps.NotifyValuesChanged();
    EXPECT_FALSE(Shown(page.BatteryCurrentArrowImage));
    SetDecimals(&BatteryCurrent(), -1);
}

TEST_F(BelkoSystemPageTest, TemperaturesOutOfRangeAndTheDischargeConditionByFastCharge)
{
    TStatedBelko& rps = Online();
    rps.Batteries->BatteryTemperature->SetRealValue(kNaN);
    rps.System->AuxTemperature->SetRealValue(21);
    rps.Batteries->DischargeCondition->SetRealValue(3);
    rps.Voltages->BusVoltage->SetRealValue(53.5f);
    rps.Batteries->CellsPerString->SetIntegerValue(24);
    TBelkoSystemForm& page = Open();
    // A temperature as the page shows it: its text, then its hint.
    const auto shown = [](const QLabel* text) { return text->text() + QLatin1Char('|') + text->toolTip(); };
    const QString outOfRange = QStringLiteral("O/R|Out of range.");
    EXPECT_EQ(shown(page.BatteryTemperatureValue), outOfRange);
    EXPECT_EQ(shown(page.RoomTempValue), rps.System->AuxTemperature->GetValueAsString() + QLatin1Char('|'));
    EXPECT_EQ(page.BusVoltageValue->text(), "53.5");
    EXPECT_EQ(page.BatteryCellsPerStringValue->text(), "24");
    // Without the fast-charge switch bound, and with it off, the condition does not apply.
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), "N/A");

    auto& fastCharge = Bound<TEditableMibObject>("cfc-Fast-Charge");
    fastCharge.SetRps(&rps);
    fastCharge.SetIntegerValue(20);
    rps.Batteries->BatteryTemperature->SetRealValue(25);
    rps.System->AuxTemperature->SetRealValue(std::numeric_limits<float>::infinity());
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), "3");
    EXPECT_EQ(shown(page.BatteryTemperatureValue), rps.Batteries->BatteryTemperature->GetValueAsString() + QLatin1Char('|'));
    EXPECT_EQ(shown(page.RoomTempValue), outOfRange);

    // Switched off by a pending change: its pending value counts.
    fastCharge.BeginEdit();
    fastCharge.SetNewIntegerValue(0);
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), "N/A");
}

TEST_F(BelkoSystemPageTest, TheCapacityIsEditedThroughThePageBaseUnlessInMapEditMode)
{
    TStatedBelko& rps = Online();
    auto& capacity = dynamic_cast<TEditableMibObject&>(*rps.Batteries->TotalBatteryCapacity);
    capacity.SetIntegerValue(200);
    capacity.PolledValueChanged();
    TBelkoSystemForm& page = Open();
    QLineEdit* edit = page.BatteryCapacityValue;
    ASSERT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->text(), "200");

    Panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("350"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(capacity.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(capacity.GetNewIntegerValue(), 350);
    EXPECT_EQ(edit->text(), "350");
    EXPECT_EQ(rps.GetPendingChangeList()->GetCount(), 1);

    // A value the item cannot hold is refused by the page base, which says why.
    QStringList warnings;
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
    EXPECT_EQ(capacity.GetNewIntegerValue(), 350);

    // Map edit mode reaches the racks and locks the edit.
    page.SetEditMode(true);
    EXPECT_TRUE(page.RackLayout()->EditMode());
    EXPECT_FALSE(edit->isEnabled());
    page.SetEditMode(false);
    EXPECT_FALSE(page.RackLayout()->EditMode());
    EXPECT_TRUE(edit->isEnabled());
}

TEST_F(BelkoSystemPageTest, ButtonsGoToTheirPagesByPathWithTheSlaveLvdsBelowMasterLvd)
{
    TStatedBelko& rps = Online();
    rps.Monitors->GetMonitor(3).PresentObject->SetIntegerValue(20);
    rps.Slave2Fitted = true;
    ovd::TBelkoNode& node = PlaceNode(rps);
    TBelkoSystemForm& page = Open(&node);
    TVisitingBrowser browser;
    page.SetBrowser(&browser);
    const QString base = node.GetPath();
    const struct {
        B::TControlButton Button;
        const char* Below;
    } cases[] = {
        {B::cbControlSummary, "\\Control Processes"},
        {B::cbAVC, "\\Control Processes\\Active Voltage Control"},
        {B::cbFC, "\\Control Processes\\Fast Charge"},
        {B::cbBT, "\\Control Processes\\Battery Test"},
        {B::cbLVD, "\\Control Processes\\Master LVD"},
        {B::cbLVD2, "\\Control Processes\\Master LVD 2"},
        {B::cbLVDS2, "\\Control Processes\\Master LVD\\Slave 2 LVD"},
        // A slave page that is not there: the deepest page on the way.
        {B::cbLVDS1, "\\Control Processes\\Master LVD"},
    };
    for (const auto& c : cases) {
        browser.Visited.clear();
        TOurSpeedButton* button = page.Button(c.Button);
        if (Shown(button))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            page.ControlButtonClick(c.Button);
        EXPECT_EQ(browser.Visited, base + QLatin1String(c.Below)) << c.Button;
    }
    page.SetBrowser(nullptr);
}

TEST_F(BelkoSystemPageTest, HelpDegreeSignsAndTheSavedViewState)
{
    Online();
    TBelkoSystemForm& page = Open();
    const std::pair<QWidget*, int> contexts[] = {
        {page.BelkoSystemPanel, 2130}, {page.ControlPanel, 2133}, {page.ACVoltageValue, 2153},
        {page.ACCurrentValue, 2154},   {page.RoomTempValue, 2140}, {page.BusVoltageValue, 2159},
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
    RegisterBelkoSystemForm();
    page.RackLayout()->SetShowLoad(true);
    std::unique_ptr<TRpsFormState> state = page.CreateFormState();
    ASSERT_TRUE(state);
    QByteArray bytes;
    {
        TWriter writer(bytes);
        state->SaveToWriter(writer);
    }
    TReader reader(bytes);
    const QString ident = reader.ReadIdent();
    EXPECT_EQ(ident, "TBelkoSystemFormState");
    EXPECT_TRUE(reader.ReadBoolean());
    TReader again(bytes);
    std::unique_ptr<TRpsFormState> read = CreateRpsFormState(again, again.ReadIdent());
    auto* own = dynamic_cast<TBelkoSystemFormState*>(read.get());
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->ShowLoad);
    EXPECT_TRUE(dynamic_cast<TBelkoSystemFormState&>(*own->Clone()).ShowLoad);

    TBelkoSystemForm& next = Open();
    EXPECT_FALSE(next.RackLayout()->GetShowLoad());
    next.ApplyFormState(*own);
    EXPECT_TRUE(next.RackLayout()->GetShowLoad());
    RegisterRpsFormState(TBelkoSystemFormState::kClassName, {});
}

TEST_F(BelkoSystemPageTest, LongerTextsAreShownWhole)
{
    TStatedBelko& rps = Online();
    rps.Slave1Fitted = rps.Slave2Fitted = rps.Slave3Fitted = true;
    Bound<TEditableMibObject>("cacm-AC-Metering").SetIntegerValue(20);
    const QStringList natives = ShownTexts(Open());
    Panel.reset();
    Main.reset();
    Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
    Main->User.SetRight(ar_ConfigChanges, true);
    TBelkoSystemForm& page = Open();
    Panel->resize(1500, 700);
    SettleLayouts();
    EXPECT_TRUE(ShownTexts(page).join(QLatin1Char('|')).contains(kLongerText));
    EXPECT_EQ(ClippedTexts(page), QStringList{});
    // The columns do not run into each other.
    const QRect ac = page.ACPanel->geometry();
    const QRect dc = page.DCPanel->geometry();
    const QRect buttons = page.ControlPanel->geometry();
    EXPECT_LT(ac.right(), page.RackHolder->geometry().left());
    EXPECT_LT(page.RackHolder->geometry().right(), dc.left());
    EXPECT_LT(std::max(dc.right(), page.BatteryPanel->geometry().right()), buttons.left());
    Render(page, "LongerTexts");
}

}  // namespace
}  // namespace ovd::test
