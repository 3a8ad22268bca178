// The Caspe's system page: the battery drawn as trays or as a string by the device's flag, the
// totals, arrow and temperatures, the AC values following the metering, "?" before registration,
// the trays moving down as the rack grows, and pictures of the page to look at.

#include "CaspePagesWorld.h"

#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/caspe/CaspeAlarmElement.h"
#include "devices/caspe/pages/CaspeRackLayoutFrm.h"
#include "devices/caspe/pages/CaspeSystemFrm.h"
#include "i18n/forms/HelpContext.h"
#include "../../../i18n/forms/LongTexts.h"
#include "mib/MibObjectSpec.h"

#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScopeGuard>
#include <cmath>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Works on one open Caspe system page, which the tests steer from the device side. They set values
// on the device's MIB objects, send the change notification, then read the page's widgets back.
// SetFlag and SetCurrents bundle those two steps; a test that sets other values has to notify
// itself or let one of these helpers do it. The device must be brought up with Online before
// OpenSystem, because the page is opened on that device.
class CaspeSystemPageTest : public CaspePagesWorld {
protected:
    TCaspeSystemForm& OpenSystem(TTestCaspe& rps) { return Open<TCaspeSystemForm>(rps); }
    // 20 selects the string layout and 0 the tray layout. The notification at the end also carries
    // any value set just before the call, which is how the tray count reaches the page in several
    // tests.
    void SetFlag(int value)
    {
        Rps->System->BatteryKindFlag->SetIntegerValue(value);
        Rps->NotifyValuesChanged();
    }
    // Both currents are set before the single notification, so the page never works out a total
    // from one new and one old current.
    void SetCurrents(float load, float battery)
    {
        Rps->Load->LoadCurrent->SetRealValue(load);
        Rps->Batteries->BatteryCurrent->SetRealValue(battery);
        Rps->NotifyValuesChanged();
    }
};

TEST_F(CaspeSystemPageTest, TheBatteryIsDrawnAsTraysOrAsAString)
{
    // The string layout comes first, so the loop further down also proves that going back to trays
    // on the same page hides the string, room and DC panels again.
    TTestCaspe& rps = Online();
    TCaspeSystemForm& page = OpenSystem(rps);
    // Three trays are present and must still stay hidden: under flag 20 the flag decides, not the
    // tray count.
    rps.Batteries->NumberOfTrays->SetIntegerValue(3);
    SetFlag(20);
    EXPECT_FALSE(page.StringPanel->isHidden());
    EXPECT_FALSE(page.RoomPanel->isHidden());
    EXPECT_FALSE(page.PanelDC->isHidden());
    for (QWidget* w : std::initializer_list<QWidget*>{page.TrayPanel, page.TrayImage, page.BlankTray, page.DistributionImage,
                                                      page.XWireTrayLower, page.XWireTrayUpper})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(HelpContextOf(page.CaspeSystemPanel), 7002);

    struct Case {
        int Trays;
        bool TrayShown;
        const char* Capacity;
    };
    // Capacity counts 16 for a tray, so 3 trays give 48 and none gives 0. With no trays the tray
    // panel stays and only the picture changes, the blank tray standing in for the tray image.
    for (const Case& c : {Case{3, true, "48"}, Case{0, false, "0"}}) {
        SCOPED_TRACE(c.Trays);
        rps.Batteries->NumberOfTrays->SetIntegerValue(c.Trays);
        SetFlag(0);
        EXPECT_FALSE(page.TrayPanel->isHidden());
        EXPECT_TRUE(page.StringPanel->isHidden());
        EXPECT_TRUE(page.RoomPanel->isHidden());
        EXPECT_TRUE(page.PanelDC->isHidden());
        EXPECT_FALSE(page.DistributionImage->isHidden());
        EXPECT_EQ(page.TrayImage->isHidden(), !c.TrayShown);
        EXPECT_EQ(page.BlankTray->isHidden(), c.TrayShown);
        EXPECT_EQ(page.BatteryCapacityValue->text(), c.Capacity);
        EXPECT_EQ(page.NumberOfTraysValue->text(), QString::number(c.Trays));
        EXPECT_EQ(HelpContextOf(page.CaspeSystemPanel), 7001);
        // No tray alarm read: both lamps dark.
        EXPECT_TRUE(page.TrayUrgent->isHidden());
        EXPECT_TRUE(page.TrayNonUrgent->isHidden());
    }

    // The tray lamps follow the two tray entries of the alarm table, each on its own.
    TCaspeAlarmCollection& table = *rps.AlarmElement->Collection;
    // An ASSERT, not an EXPECT, since the test must stop here if the table is too short for the
    // entries fetched below.
    ASSERT_GE(table.GetCount(), TCaspeAlarmElement::kTrayNonUrgentEntry);
    for (int entry : {TCaspeAlarmElement::kTrayUrgentEntry, TCaspeAlarmElement::kTrayNonUrgentEntry}) {
        // Both entries get the same LED mapping, so only the entry number and its Active value can
        // decide which lamp lights.
        table.GetEntry(entry).LedMapping->SetIntegerValue(53);
        table.GetEntry(entry).Active->SetBooleanValue(entry == TCaspeAlarmElement::kTrayUrgentEntry);
    }
    rps.NotifyValuesChanged();
    EXPECT_FALSE(page.TrayUrgent->isHidden());
    EXPECT_TRUE(page.TrayNonUrgent->isHidden());
    // The mappings stay as they were and only the Active values are swapped, which shows that one
    // lamp goes dark as the other lights.
    table.GetEntry(TCaspeAlarmElement::kTrayUrgentEntry).Active->SetBooleanValue(false);
    table.GetEntry(TCaspeAlarmElement::kTrayNonUrgentEntry).Active->SetBooleanValue(true);
    rps.NotifyValuesChanged();
    EXPECT_TRUE(page.TrayUrgent->isHidden());
    EXPECT_FALSE(page.TrayNonUrgent->isHidden());
}

TEST_F(CaspeSystemPageTest, TotalsArrowAndTemperatures)
{
    TTestCaspe& rps = Online();
    TCaspeSystemForm& page = OpenSystem(rps);
    // Expected totals are formatted by the load current's own spec, so the cases don't depend on
    // how many decimals that spec shows.
    const TMibObjectSpec& loadSpec = *rps.Load->LoadCurrent->GetSpec();
    struct Case {
        float Load;
        float Battery;
        QString Total;
        bool Arrow;
        bool Negative;
    };
    // The total is load plus battery current, for example 40 + 2.5 = 42.5, while 12.3 - 15 = -2.7
    // is shown as 0. The rows run in order on one page: after the discharge row, 0 and NaN hide
    // the arrow while ArrowNegative stays true. The direction therefore means something only while
    // the arrow is visible.
    const Case cases[] = {
        {40.0f, 2.5f, loadSpec.FormatReal(42.5f), true, false},
        // More discharged than drawn: never below 0.
        {12.3f, -15.0f, loadSpec.FormatReal(0.0f), true, true},
        {12.3f, 0.0f, loadSpec.FormatReal(12.3f), false, true},
        {12.3f, NAN, TranslateText(QStringLiteral("N/A")), false, true},
        {12.3f, 1.0f, loadSpec.FormatReal(13.3f), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Battery);
        SetCurrents(c.Load, c.Battery);
        EXPECT_EQ(page.TotalRectifierCurrentValue->text(), c.Total);
        EXPECT_EQ(page.BatteryCurrentArrowImage->isHidden(), !c.Arrow);
        EXPECT_EQ(page.ArrowNegative(), c.Negative);
        // The picture is compared even when the arrow is hidden, so it has to agree with
        // ArrowNegative in that state too.
        const QImage shown = page.BatteryCurrentArrowImage->pixmap().toImage();
        EXPECT_EQ(shown, page.ArrowImages[c.Negative ? TCaspeSystemForm::apDischarge : TCaspeSystemForm::apCharge].toImage());
    }

    // With one decimal shown, a current that reads 0.0 has no direction.
    auto& spec = const_cast<TMibObjectSpec&>(*rps.Batteries->BatteryCurrent->GetSpec());
    spec.Precision = std::make_unique<TPrecision>(TPrecision{1});
    // At one decimal 0.04 rounds to 0.0 and the arrow goes, while -0.05 below rounds to -0.1 and
    // brings it back as a discharge.
    SetCurrents(12.3f, 0.04f);
    EXPECT_TRUE(page.BatteryCurrentArrowImage->isHidden());
    SetCurrents(12.3f, -0.05f);
    EXPECT_FALSE(page.BatteryCurrentArrowImage->isHidden());
    EXPECT_TRUE(page.ArrowNegative());
    spec.Precision.reset();

    // NaN stands for a reading out of range. The tray and string labels both show the battery
    // temperature and are both filled, whichever layout is visible; the valid room temperature
    // beside them must carry no tooltip.
    rps.Batteries->BatteryTemperature->SetRealValue(NAN);
    rps.System->AuxTemperature->SetRealValue(21.5f);
    rps.NotifyValuesChanged();
    for (QLabel* text : {page.TrayTemperatureValue, page.StringTemperatureValue}) {
        EXPECT_EQ(text->text(), "O/R");
        EXPECT_EQ(text->toolTip(), "Out of range.");
    }
    EXPECT_EQ(page.RoomTempValue->text(), rps.System->AuxTemperature->GetValueAsString());
    EXPECT_TRUE(page.RoomTempValue->toolTip().isEmpty());
}

TEST_F(CaspeSystemPageTest, InFahrenheitTheTemperaturesAndTheirUnitsAreInFahrenheit)
{
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    // The scale is global, so the guard puts it back however the test ends; otherwise later tests
    // would read Fahrenheit.
    const auto reset = qScopeGuard([] { ResetTemperatureScale(); });
    TTestCaspe& rps = Online();
    TCaspeSystemForm& page = OpenSystem(rps);
    // 25 × 9/5 + 32 = 77 and 20 × 9/5 + 32 = 68, the texts expected below.
    rps.Batteries->BatteryTemperature->SetRealValue(25);
    rps.System->AuxTemperature->SetRealValue(20);
    rps.NotifyValuesChanged();
    for (QLabel* text : {page.TrayTemperatureValue, page.StringTemperatureValue})
        EXPECT_EQ(text->text(), "77") << text->objectName().toStdString();
    EXPECT_EQ(page.RoomTempValue->text(), "68");
    // Every unit beside a temperature is the user's degree sign, never the stored "dC".
    for (QLabel* unit : {page.dCLabel1, page.BatteryPaneldCLabel, page.XUnitAuxTemp})
        EXPECT_EQ(unit->text(), QStringLiteral("°F")) << unit->objectName().toStdString();
}

TEST_F(CaspeSystemPageTest, ACValuesFollowTheMeteringAndUnknownBeforeRegistration)
{
    TTestCaspe& rps = Online();
    TCaspeSystemForm& page = OpenSystem(rps);
    rps.ACMetering->ACVoltage->SetRealValue(230);
    // Going 20, 0, 20 checks that the AC values come back after being hidden, not only that they
    // disappear.
    for (int metering : {20, 0, 20}) {
        SCOPED_TRACE(metering);
        rps.ACMetering->MeteringFlag->SetIntegerValue(metering);
        rps.NotifyValuesChanged();
        EXPECT_EQ(page.ACValuesShown(), metering == 20);
        EXPECT_EQ(page.ACVoltageValue->isHidden(), metering != 20);
        EXPECT_EQ(page.XUnitACA->isHidden(), metering != 20);
    }
    EXPECT_EQ(page.ACVoltageValue->text(), rps.ACMetering->ACVoltage->GetValueAsString());

    // Set without a notification of its own; SetCurrents sends it while the device is still
    // registered, so the page has already shown 2 trays and 32 when registration is dropped.
    rps.Batteries->NumberOfTrays->SetIntegerValue(2);
    SetCurrents(10, -1);
    rps.Registered = false;
    rps.NotifyValuesChanged();
    for (QLabel* text : {page.BusVoltageValue, page.LoadCurrentValue, page.BatteryCurrentValue,
                         page.TotalRectifierCurrentValue, page.TrayTemperatureValue, page.StringTemperatureValue,
                         page.RoomTempValue, page.BatteryDischargeConditionValue, page.BatteryCellsPerStringValue,
                         page.C10CapacityValue, page.ACVoltageValue, page.ACCurrentValue})
        EXPECT_EQ(text->text(), "?") << text->objectName().toStdString();
    EXPECT_TRUE(page.BatteryCurrentArrowImage->isHidden());
    // The tray values keep what they showed.
    EXPECT_EQ(page.NumberOfTraysValue->text(), "2");
    EXPECT_EQ(page.BatteryCapacityValue->text(), "32");
}

TEST_F(CaspeSystemPageTest, AGrowingRackMovesTheTraysDown)
{
    TTestCaspe& rps = Online();
    TCaspeSystemForm& page = OpenSystem(rps);
    // Positions are noted on the one-shelf page first, so the checks below measure shifts and
    // don't depend on absolute coordinates.
    const int trayTop = page.TrayImage->y(), blankTop = page.BlankTray->y(), panelTop = page.TrayPanel->y();
    const int wireTop = page.XWireTrayLower->y(), height = page.CaspeSystemPanel->height();
    const int dcWire = page.XWireDCVertical->height();
    // The rack's first shelf stands on the DC bus.
    EXPECT_EQ(page.RackLayout()->XBlockRack->parentWidget(), page.CaspeSystemPanel);
    const QRect rack = page.RackLayout()->XBlockRack->geometry();
    EXPECT_EQ(rack.x() + rack.width() / 2, page.XWireDCHorizontal->x());
    EXPECT_EQ(rack.y() + 25, page.XWireDCHorizontal->y());

    // The second shelf adds 51 pixels. What lies below the rack moves by that much, while the
    // vertical DC wire keeps its job by growing longer, and the content and scroll panels grow
    // with it.
    PollLayout(TwoShelves());
    EXPECT_EQ(page.RackLayout()->ExtraHeight(), 51);
    EXPECT_EQ(page.TrayImage->y(), trayTop + 51);
    EXPECT_EQ(page.BlankTray->y(), blankTop + 51);
    EXPECT_EQ(page.TrayPanel->y(), panelTop + 51);
    EXPECT_EQ(page.XWireTrayLower->y(), wireTop + 51);
    EXPECT_EQ(page.XWireDCVertical->height(), dcWire + 51);
    EXPECT_EQ(page.CaspeSystemPanel->height(), height + 51);
    EXPECT_EQ(page.ScrollPanel->height(), height + 51);

    // Back to one shelf, with everything in position on shelf 1. Tray image and panel height must
    // return exactly to their starting values, so shifts may not add up over repeated layout
    // changes.
    PollLayout(Record({Pos(7, 1), Pos(1, 1), Pos(2, 1), Pos(3, 1), Pos(4, 1), Pos(5, 1), Pos(6, 1)}));
    EXPECT_EQ(page.TrayImage->y(), trayTop);
    EXPECT_EQ(page.CaspeSystemPanel->height(), height);
}

// Pictures to look at: trays with one and two shelves and the load shown, the string layout, and
// the page under the test dictionary of longer texts.
TEST_F(CaspeSystemPageTest, Renders)
{
    TTestCaspe& rps = Online();
    for (int n : {1, 2, 3})
        Rectifier(n).Present->SetBooleanValue(true);
    rps.Monitor->Rectifiers->OutputPower->SetIntegerValue(1000);
    rps.Monitor->Rectifiers->RatedCurrent->SetIntegerValue(50);
    LaterPoll();
    rps.Batteries->NumberOfTrays->SetIntegerValue(2);
    rps.ACMetering->MeteringFlag->SetIntegerValue(20);
    SetCurrents(40, -2.5f);
    TCaspeSystemForm& page = OpenSystem(rps);
    page.RackLayout()->MRShowLoadClick();
    const QString dir = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    // The page is grabbed and checked for a non-null image on any run; only the writing to disk
    // depends on OVD_RENDER_DIR.
    const auto save = [&](const char* name) {
        const QImage image = page.grab().toImage();
        EXPECT_FALSE(image.isNull());
        if (!dir.isEmpty())
            image.save(dir + QStringLiteral("/CaspeSystem-") + QString::fromLatin1(name));
    };
    save("trays-one-shelf.png");
    PollLayout(TwoShelves());
    save("trays-two-shelves.png");
    // The rack still has two shelves here, so the string picture and the bounds check after it
    // cover the string layout at its taller size.
    SetFlag(20);
    save("string.png");
    // Every control stays inside the content panel.
    for (QWidget* w : page.CaspeSystemPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Hidden controls are skipped. Child geometry is in the panel's coordinates, hence the
        // comparison with a rectangle that starts at 0,0.
        if (!w->isHidden()) {
            EXPECT_TRUE(QRect(QPoint(), page.CaspeSystemPanel->size()).contains(w->geometry()))
                << w->objectName().toStdString();
        }
    }
}

TEST_F(CaspeSystemPageTest, LongerTextsAreShownWholeWithoutOverlaps)
{
    TTestCaspe& rps = Online();
    rps.ACMetering->MeteringFlag->SetIntegerValue(20);
    // Texts are gathered under both layouts, as a panel hidden by one flag value adds its texts
    // only under the other.
    QStringList natives = ShownTexts(Open<TCaspeSystemForm>(rps));
    SetFlag(20);
    natives += ShownTexts(*Panels.back());
    // The old pages, nodes and main form go before the new form is built. Assigning to Main alone
    // would construct the new form while the old one still existed.
    Panels.clear();
    Nodes.clear();
    Main.reset();
    Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
    for (int flag : {0, 20}) {
        SCOPED_TRACE(flag);
        TCaspeSystemForm& page = OpenSystem(rps);
        SetFlag(flag);
        // Geometry is measured below, so the layouts must first have settled around the longer
        // texts.
        SettleLayouts();
        // Proves the longer dictionary is really in use; with the short texts the clipping and
        // overlap checks could pass without testing anything.
        EXPECT_TRUE(ShownTexts(page).join(QLatin1Char('|')).contains(kLongerText));
        EXPECT_EQ(ClippedTexts(page), QStringList{});
        // The panels and value groups stand clear of each other and of the rack.
        std::vector<QWidget*> blocks{page.RackLayout()->XBlockRack};
        // Only visible blocks are collected, since the tray and string layouts replace each other
        // and their hidden panels don't count as overlaps.
        for (QWidget* w : std::initializer_list<QWidget*>{page.PanelAC, page.BusPanel, page.PanelDC, page.LoadPanel,
                                                          page.BatteryCurrentPanel, page.TrayPanel, page.BlankTray,
                                                          page.TrayUrgent, page.StringPanel, page.RoomPanel})
            if (!w->isHidden())
                blocks.push_back(w);
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_TRUE(QRect(QPoint(), page.CaspeSystemPanel->size()).contains(blocks[i]->geometry()))
                << blocks[i]->objectName().toStdString();
            // Starting at i + 1 compares a pair once and keeps a block from being tested against
            // itself, which would count as an overlap.
            for (size_t j = i + 1; j < blocks.size(); ++j)
                EXPECT_FALSE(blocks[i]->geometry().intersects(blocks[j]->geometry()))
                    << blocks[i]->objectName().toStdString() << " " << blocks[j]->objectName().toStdString();
        }
        const QString dir = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!dir.isEmpty())
            page.grab().save(dir + QStringLiteral("/CaspeSystem-longer-%1.png").arg(flag));
    }
}

}  // namespace
}  // namespace ovd::test
