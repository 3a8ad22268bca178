// The Abrin system page: what it shows before and after registration, the process LEDs, the AC
// values by the metering switch and its pending value, the total rectifier current and arrow,
// temperatures out of range, the discharge condition by fast charge, the capacity edit, the
// buttons' way to their pages, help, degree signs, the saved view state, the rack's place and
// longer texts. With OVD_RENDER_DIR set the page is also saved there as pictures to look at.

#include "AbrinPagesWorld.h"
#include "../../../i18n/forms/LongTexts.h"

#include "app/controls/DeviceImage.h"
#include "app/controls/OurSpeedButton.h"
#include "app/pages/SystemFrm.h"
#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Writer.h"
#include "devices/abrin/pages/AbrinRackLayoutFrm.h"
#include "devices/abrin/pages/AbrinSystemFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObjectSpec.h"
#include "mib/Range.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <limits>

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using S = TAbrinSystemForm;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class AbrinSystemPageTest : public AbrinPagesWorld {
protected:
    TAbrinSystemForm& OpenPage(TNode* node = nullptr)
    {
        Panels.push_back(std::make_unique<QWidget>());
        Panels.back()->resize(900, 420);
        auto* page = CreatePage<TAbrinSystemForm>(nullptr, node ? *node : NodeOf(*Rps), Panels.back().get());
        Panels.back()->show();
        return *page;
    }
    static void SetDecimals(const TMibObject* obj, int decimals)
    {
        auto& spec = const_cast<TMibObjectSpec&>(*obj->GetSpec());
        spec.Precision = decimals < 0 ? nullptr : std::make_unique<TPrecision>(TPrecision{decimals});
    }
    TMibObject& LoadCurrent() { return *Rps->Load->LoadCurrent; }
    TMibObject& BatteryCurrent() { return *Rps->Batteries->BatteryCurrent; }
    TEditableMibObject& Switch(TAbrinControlElement& process)
    {
        return dynamic_cast<TEditableMibObject&>(*process.EnableObject);
    }
    static bool Shown(const QWidget* w) { return !w->isHidden(); }
    static QString RenderDir() { return QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR")); }
    void Render(TAbrinSystemForm& page, const QString& name)
    {
        if (RenderDir().isEmpty())
            return;
        QCoreApplication::processEvents();
        page.grab().save(RenderDir() + QStringLiteral("/AbrinSystem-") + name + QStringLiteral(".png"));
    }
};

TEST_F(AbrinSystemPageTest, BeforeRegistrationEveryValueIsUnknownAndEveryLedDark)
{
    TTestAbrin& rps = Make();
    Register();
    rps.Registered = false;
    Switch(*rps.TemperatureCompensation).SetIntegerValue(kEnabled);
    BatteryCurrent().SetRealValue(-5);
    LoadCurrent().SetRealValue(10);
    TAbrinSystemForm& page = OpenPage();
    for (QLabel* text : {page.ACVoltageValue, page.ACCurrentValue, page.BusVoltageValue,
                         page.TotalRectifierCurrentValue, page.LoadCurrentValue, page.BatteryCurrentValue,
                         page.RoomTempValue, page.BatteryTemperatureValue, page.BatteryCellsPerStringValue,
                         page.BatteryDischargeConditionValue})
        EXPECT_EQ(text->text(), "?") << text->objectName().toStdString();
    EXPECT_EQ(page.BatteryCapacityValue->text(), "?");
    // The AC values keep their design visibility until registration.
    EXPECT_TRUE(Shown(page.ACVoltageValue));
    EXPECT_FALSE(Shown(page.BatteryCurrentArrowImage));
    for (int b = 0; b < S::cbCount; ++b)
        EXPECT_EQ(page.LedState(static_cast<S::TControlButton>(b)), 0) << b;
    Render(page, "Unregistered");

    rps.Registered = true;
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.LedState(S::cbTC), rps.GetTempCompState());
    EXPECT_EQ(page.LedState(S::cbTC), apsEnabled);
    EXPECT_EQ(page.LedState(S::cbME), rps.GetManualEqualiseState());
    EXPECT_EQ(page.LedState(S::cbLVD), rps.GetLowVoltsDisconnectState());
    EXPECT_EQ(page.LedState(S::cbControlSummary), 0);
    EXPECT_TRUE(Shown(page.BatteryCurrentArrowImage));
    rps.Registered = false;
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.LedState(S::cbTC), 0);
    EXPECT_FALSE(Shown(page.BatteryCurrentArrowImage));
}

TEST_F(AbrinSystemPageTest, ACValuesFollowTheMeteringSwitchAndItsPendingValue)
{
    TTestAbrin& rps = Online();
    TEditableMibObject& metering = Switch(*rps.ACMetering);
    metering.SetIntegerValue(kEnabled);
    LaterPoll(true);  // the AC values are polled once metering is enabled
    ASSERT_NE(rps.ACMetering->ACVoltage, nullptr);
    rps.ACMetering->ACVoltage->SetRealValue(231.5f);
    rps.ACMetering->ACCurrent->SetRealValue(4.25f);
    TAbrinSystemForm& page = OpenPage();
    const auto acShown = [&page] {
        int shown = 0;
        for (QWidget* w : {static_cast<QWidget*>(page.ACVoltageValue), static_cast<QWidget*>(page.ACCurrentValue),
                           static_cast<QWidget*>(page.XUnitACV), static_cast<QWidget*>(page.XUnitACA)})
            shown += Shown(w);
        return shown;
    };
    EXPECT_EQ(acShown(), 4);
    EXPECT_EQ(page.ACVoltageValue->text(), rps.ACMetering->ACVoltage->GetValueAsString());
    EXPECT_EQ(page.ACCurrentValue->text(), rps.ACMetering->ACCurrent->GetValueAsString());
    metering.SetIntegerValue(kDisabled);
    rps.NotifyValuesChanged();
    EXPECT_EQ(acShown(), 0);
    // A pending enable shows them before the device has it.
    metering.BeginEdit();
    metering.SetNewIntegerValue(kEnabled);
    rps.NotifyValuesChanged();
    EXPECT_EQ(acShown(), 4);
}

TEST_F(AbrinSystemPageTest, TotalRectifierCurrentAndTheBatteryArrow)
{
    TTestAbrin& rps = Online();
    TAbrinSystemForm& page = OpenPage();
    const struct {
        float Load;
        float Battery;
        int Decimals;
        const char* Total;
        bool Arrow;
        int Picture;
    } cases[] = {
        // The sum is negative: 0 with the load current's decimals; the battery discharges.
        {12.3f, -15.0f, 1, "0.0", true, S::kArrowNegative},
        {20.0f, 2.5f, 1, "22.5", true, S::kArrowPositive},
        // Below half the last decimal: no direction.
        {20.0f, 0.04f, 1, "20.0", false, S::kArrowPositive},
        {kNaN, 1.0f, 1, "N/A", false, S::kArrowPositive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Total);
        SetDecimals(&LoadCurrent(), c.Decimals);
        SetDecimals(&BatteryCurrent(), c.Decimals);
        LoadCurrent().SetRealValue(c.Load);
        BatteryCurrent().SetRealValue(c.Battery);
        rps.NotifyValuesChanged();
        EXPECT_EQ(page.TotalRectifierCurrentValue->text(), c.Total);
        EXPECT_EQ(Shown(page.BatteryCurrentArrowImage), c.Arrow);
        if (c.Arrow) {
            EXPECT_EQ(page.ArrowPicture(), c.Picture);
            EXPECT_EQ(page.BatteryCurrentArrowImage->pixmap().cacheKey(),
                      page.ArrowImages[static_cast<size_t>(c.Picture)].cacheKey());
        }
    }
    SetDecimals(&LoadCurrent(), -1);
    SetDecimals(&BatteryCurrent(), -1);
}

TEST_F(AbrinSystemPageTest, TemperaturesOutOfRangeAndTheDischargeConditionByFastCharge)
{
    TTestAbrin& rps = Online();
    rps.Batteries->BatteryTemperature->SetRealValue(kNaN);
    rps.System->RoomTemp->SetRealValue(21.0f);
    rps.Batteries->DischargeCondition->SetRealValue(12.0f);
    Switch(*rps.FastCharge).SetIntegerValue(kDisabled);
    TAbrinSystemForm& page = OpenPage();
    EXPECT_EQ(page.BatteryTemperatureValue->text(), "O/R");
    EXPECT_EQ(page.BatteryTemperatureValue->toolTip(), "Out of range.");
    EXPECT_EQ(page.RoomTempValue->text(), rps.System->RoomTemp->GetValueAsString());
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), "N/A");
    Switch(*rps.FastCharge).SetIntegerValue(kEnabled);
    rps.NotifyValuesChanged();
    EXPECT_EQ(page.BatteryDischargeConditionValue->text(), rps.Batteries->DischargeCondition->GetValueAsString());
}

TEST_F(AbrinSystemPageTest, TheCapacityIsEditedThroughThePage)
{
    TTestAbrin& rps = Online();
    auto& capacity = dynamic_cast<TEditableMibObject&>(*rps.Batteries->TotalBatteryCapacity);
    capacity.SetIntegerValue(100);
    TAbrinSystemForm& page = OpenPage();
    EXPECT_TRUE(page.BatteryCapacityValue->isEnabled());
    EXPECT_EQ(page.BatteryCapacityValue->text(), capacity.GetValueAsString());
    page.BatteryCapacityValue->setFocus();
    QApplication::processEvents();
    page.BatteryCapacityValue->selectAll();
    QTest::keyClicks(page.BatteryCapacityValue, QStringLiteral("250"));
    QTest::keyClick(page.BatteryCapacityValue, Qt::Key_Return);
    EXPECT_EQ(capacity.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(capacity.GetIntegerValue(), 250);
}

TEST_F(AbrinSystemPageTest, ButtonsGoToTheProcessPagesByPath)
{
    TTestAbrin& rps = Online();
    TMapNode& root = *GetNodeList().GetRoot();
    auto placed = std::make_unique<ovd::TAbrinNode>(QStringLiteral("Plant"), rps, &root);
    placed->CreateChildNodes();
    ovd::TAbrinNode& node = *placed;
    root.AddChild(std::move(placed));
    TAbrinSystemForm& page = OpenPage(&node);
    TVisitingBrowser browser;
    page.SetBrowser(&browser);
    const QString base = node.GetPath() + QStringLiteral("\\Control Processes");
    const struct {
        S::TControlButton Button;
        const char* Below;
    } cases[] = {
        {S::cbControlSummary, ""},
        {S::cbME, "\\Manual Equalise"},
        {S::cbFC, "\\Fast Charge"},
        {S::cbTC, "\\Temperature Compensation"},
        {S::cbBCL, "\\Battery Current Limit"},
        {S::cbAVC, "\\Active Voltage Control"},
        {S::cbLVD, "\\LVD"},
    };
    for (const auto& c : cases) {
        browser.Visited.clear();
        QTest::mouseClick(page.Button(c.Button), Qt::LeftButton);
        EXPECT_EQ(browser.Visited, base + QLatin1String(c.Below)) << c.Button;
    }
    page.SetBrowser(nullptr);
}

TEST_F(AbrinSystemPageTest, HelpDegreeSignsTheRacksPlaceAndTheSavedViewState)
{
    Online();
    TAbrinSystemForm& page = OpenPage();
    const std::pair<QWidget*, int> contexts[] = {
        {page.AbrinSystemPanel, 2130}, {page.ControlPanel, 2133}, {page.ACVoltageValue, 2153},
        {page.ACCurrentValue, 2154},   {page.RoomTempValue, 2140}, {page.BusVoltageValue, 2159},
        {page.TotalRectifierCurrentValue, 2160}, {page.LoadCurrentValue, 2161}, {page.BatteryCurrentValue, 2139},
        {page.BatteryTemperatureValue, 2145}, {page.BatteryCellsPerStringValue, 2146},
        {page.BatteryCapacityValue, 2147}, {page.BatteryDischargeConditionValue, 2148},
    };
    for (const auto& [widget, context] : contexts)
        EXPECT_EQ(HelpContextOf(widget), context) << widget->objectName().toStdString();
    EXPECT_EQ(page.XUnitAuxTemp->text(), TemperatureUnitText());
    EXPECT_EQ(page.XBatteryPanelUnitsTemp->text(), TemperatureUnitText());

    // The rack on the bus wire's left end, on the page's content panel.
    EXPECT_EQ(page.XWireDCHorizontal->pos(), QPoint(219, 108));
    TAbrinRackLayoutForm& rack = *page.RackLayout();
    EXPECT_EQ(rack.XBlockRack->parentWidget(), page.AbrinSystemPanel);
    EXPECT_EQ(rack.XBlockRack->geometry(), QRect(129, 83, 181, 56));
    EXPECT_EQ(rack.XRecBase->geometry(), QRect(137, 139, 165, 7));
    EXPECT_EQ(rack.Images().size(), 6u);

    // The rack panel's show-load choice, as the window-layout file writes and reads it.
    RegisterAbrinSystemForm();
    rack.SetShowLoad(true);
    std::unique_ptr<TRpsFormState> state = page.CreateFormState();
    ASSERT_TRUE(state);
    QByteArray bytes;
    {
        TWriter writer(bytes);
        state->SaveToWriter(writer);
    }
    TReader reader(bytes);
    EXPECT_EQ(reader.ReadIdent(), "TAbrinSystemFormState");
    EXPECT_TRUE(reader.ReadBoolean());
    TReader again(bytes);
    std::unique_ptr<TRpsFormState> read = CreateRpsFormState(again, again.ReadIdent());
    auto* own = dynamic_cast<TAbrinSystemFormState*>(read.get());
    ASSERT_TRUE(own);
    EXPECT_TRUE(dynamic_cast<TAbrinSystemFormState&>(*own->Clone()).ShowLoad);
    TAbrinSystemForm& next = OpenPage();
    EXPECT_FALSE(next.RackLayout()->GetShowLoad());
    next.ApplyFormState(*own);
    EXPECT_TRUE(next.RackLayout()->GetShowLoad());
    RegisterRpsFormState(TAbrinSystemFormState::kClassName, {});
}

TEST_F(AbrinSystemPageTest, RenderedWithTheRackAndLongerTextsShownWhole)
{
    TTestAbrin& rps = Online();
    Switch(*rps.ACMetering).SetIntegerValue(kEnabled);
    rps.Rectifiers->OutputPower->SetIntegerValue(1200);
    rps.Rectifiers->RatedCurrent->SetIntegerValue(50);
    for (int n : {1, 2, 4, 5})
        Rectifier(n).Present->SetBooleanValue(true);
    Rectifier(3).Present->SetBooleanValue(false);
    Rectifier(2).ShutdownObject->SetBooleanValue(true);
    Rectifier(4).Failed->SetBooleanValue(true);
    LaterPoll();
    auto* alarm = new TSystemAlarm(rps, 12);
    alarm->SetUrgent(true);
    alarm->Activate(false, -1, true);
    for (int n = 1; n <= 5; ++n)
        if (Rectifier(n).OutputCurrent)
            Rectifier(n).OutputCurrent->SetRealValue(static_cast<float>(n * 8));
    LoadCurrent().SetRealValue(30);
    BatteryCurrent().SetRealValue(-4);
    TAbrinSystemForm& page = OpenPage();
    page.RackLayout()->SetShowLoad(true);
    EXPECT_EQ(page.RackLayout()->Images()[4]->DrawnLayers() & rlUrgent, rlUrgent);
    Render(page, "Registered");

    const QStringList natives = ShownTexts(page);
    Panels.clear();
    Main.reset();
    Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
    TAbrinSystemForm& longer = OpenPage();
    Panels.back()->resize(1500, 700);
    SettleLayouts();
    EXPECT_TRUE(ShownTexts(longer).join(QLatin1Char('|')).contains(kLongerText));
    EXPECT_EQ(ClippedTexts(longer), QStringList{});
    // Nothing runs into the rack or into another column.
    const QRect rack = longer.RackLayout()->XBlockRack->geometry().united(longer.RackLayout()->XRecBase->geometry());
    for (QWidget* panel : {static_cast<QWidget*>(longer.ACPanel), static_cast<QWidget*>(longer.RoomPanel),
                           static_cast<QWidget*>(longer.DCPanel), static_cast<QWidget*>(longer.BatteryPanel),
                           longer.ControlPanel})
        EXPECT_FALSE(panel->geometry().intersects(rack)) << panel->objectName().toStdString();
    const int left = std::max(longer.ACPanel->geometry().right(), longer.RoomPanel->geometry().right());
    EXPECT_LT(left, longer.XWireDCVertical->x());
    EXPECT_LT(longer.XWireDCVertical->x(), std::min(longer.DCPanel->x(), longer.BatteryPanel->x()));
    EXPECT_LT(std::max(longer.DCPanel->geometry().right(), longer.BatteryPanel->geometry().right()),
              longer.ControlPanel->geometry().left());
    EXPECT_FALSE(longer.ACPanel->geometry().intersects(longer.RoomPanel->geometry()));
    Render(longer, "LongerTexts");
}

}  // namespace
}  // namespace ovd::test
