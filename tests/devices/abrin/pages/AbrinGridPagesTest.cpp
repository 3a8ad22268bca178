// The Abrin digital-input, relay and alarm configuration grids: headers, titles read once when the
// device first has them, LEDs, "?" columns, and the alarm thresholds edited in place (a second
// click, a double click or Enter over a slot with a threshold; Escape leaves it, Enter stores it as
// a pending change drawn green). With OVD_RENDER_DIR set the pages are saved there as pictures.

#include "AbrinPagesWorld.h"
#include "../../../i18n/forms/LongTexts.h"

#include "devices/abrin/pages/AbrinGridFrm.h"
#include "i18n/forms/HelpContext.h"
#include "core/TemperatureScale.h"
#include "mib/MibObjectSpec.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Pages are opened on a test Abrin inside a plain panel, worked with simulated mouse and key
// events, and checked cell by cell for text, LED and colour. A test sets values on the device's
// own objects and calls NotifyValuesChanged, and the open page then shows them. Edits run the
// other way, from the edit box into the threshold object, where they wait as a pending change.
// Registered decides whether a cell shows device data or a placeholder, so the tests switch it
// directly.
class AbrinGridPagesTest : public AbrinPagesWorld {
protected:
    void TearDown() override
    {
        // The page was built over a device and a tree node of the world, so it has to go before
        // the base class takes the world down.
        Panel.reset();
        AbrinPagesWorld::TearDown();
    }
    // The page is made as the program's tree would make it: the node with that caption supplies
    // its form class, which builds the page inside the panel, and PageIn then finds it there. A
    // caption whose node builds another form fails the null check below.
    template <class TPage>
    TPage& OpenGrid(TTestAbrin& rps, const char* caption)
    {
        auto& node = dynamic_cast<TRpsNode&>(*NodeOf(rps).FindChild(QString::fromLatin1(caption)));
        Panel = std::make_unique<QWidget>();
        Panel->resize(800, 700);
        EXPECT_TRUE(node.PageFormClass);
        node.PageFormClass(nullptr, node, Panel.get());
        auto* page = dynamic_cast<TPage*>(TSystemForm::PageIn(Panel.get()));
        EXPECT_NE(page, nullptr);
        Panel->show();
        Panel->activateWindow();
        // Qt gives keyboard focus only to widgets of an active window, and the threshold tests
        // depend on setFocus and key events, so the wait comes before the page is handed out.
        EXPECT_TRUE(QTest::qWaitForWindowActive(Panel.get()));
        return *page;
    }
    static void Render(QWidget& page, const QString& name)
    {
        const QString dir = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (dir.isEmpty())
            return;
        // Pending layout work is finished first, since a grab taken earlier could show widgets at
        // stale sizes.
        SettleLayouts();
        page.grab().save(dir + QStringLiteral("/AbrinGrid-") + name + QStringLiteral(".png"));
    }
    static void Click(QTableWidget* table, const QRect& cell)
    {
        // A table's cells live in its viewport, which is the widget that receives mouse events, so
        // the click goes there with the cell's rectangle in viewport coordinates.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static void DoubleClick(QTableWidget* table, const QRect& cell)
    {
        // A real double click arrives as press, release, double-click event and release. Click
        // sends the first two, and the explicit release at the end keeps the button from staying
        // down.
        Click(table, cell);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Cell takes the column first and the row second, the reverse of this helper's order. Row 0 is
    // the header, so input, relay or alarm slot n is read from row n.
    static QStringList Row(const TAbrinGridForm& page, int row, int columns)
    {
        QStringList texts;
        for (int col = 0; col < columns; ++col)
            texts << page.Cell(col, row).Text;
        return texts;
    }

    // Holds the open page; a reference returned by OpenGrid is dead once this is reset or
    // replaced.
    std::unique_ptr<QWidget> Panel;
};

TEST_F(AbrinGridPagesTest, InputAndRelayTitlesComeAtTheFirstOnlineUpdateAndTheirLedsFollowTheState)
{
    TTestAbrin& rps = Make();
    Register();
    rps.CommsEnabled = true;
    rps.Enabled = true;
    // Only the flag is cleared after Register(), which leaves a device that is enabled and
    // communicating but counts as unregistered.
    rps.Registered = false;
    auto& inputs = OpenGrid<TAbrinDigitalInputsForm>(rps, "Digital Inputs");
    rps.NotifyValuesChanged();
    EXPECT_EQ(Row(inputs, 0, 4), (QStringList{"Digital Input", "Label", "LED Mapping", "Relay Mapping"}));
    EXPECT_EQ(Row(inputs, 3, 4), (QStringList{"", "?", "?", "?"}));
    EXPECT_EQ(inputs.Table->objectName(), "DigitalInputTable");
    EXPECT_EQ(inputs.Grid->RowCount(), 8);
    EXPECT_EQ(HelpContextOf(inputs.Table), 2460);
    Render(inputs, QStringLiteral("Inputs-Unregistered"));

    rps.Registered = true;
    rps.DigitalInputs->GetInput(3).State->SetBooleanValue(true);
    rps.DigitalInputs->GetInput(3).Label->SetValueAsString(QStringLiteral("Door"));
    rps.NotifyValuesChanged();
    EXPECT_EQ(inputs.Cell(0, 3).Text, "Digital Input 3");
    EXPECT_EQ(inputs.Cell(0, 3).Led, 1);
    // The neighbouring input was not set, which shows that each LED follows its own input.
    EXPECT_EQ(inputs.Cell(0, 2).Led, 0);
    EXPECT_EQ(inputs.Cell(1, 3).Text, rps.DigitalInputs->GetInput(3).Label->GetValueAsString());
    Render(inputs, QStringLiteral("Inputs-Registered"));
    // From here on the inputs reference must not be used.
    Panel.reset();

    auto& relays = OpenGrid<TAbrinRelaysForm>(rps, "Relays");
    rps.Relays->GetRelay(7).RelayState->SetBooleanValue(true);
    rps.NotifyValuesChanged();
    EXPECT_EQ(Row(relays, 0, 2), (QStringList{"Relay", "Active State"}));
    EXPECT_EQ(relays.Cell(0, 7).Text, "Relay 7");
    EXPECT_EQ(relays.Cell(0, 7).Led, 1);
    EXPECT_EQ(HelpContextOf(relays.Table), 2463);
    Render(relays, QStringLiteral("Relays"));
    rps.Registered = false;
    rps.NotifyValuesChanged();
    // The titles stay; the LED and the state wait for the device.
    EXPECT_EQ(Row(relays, 7, 2), (QStringList{"Relay 7", "?"}));
    // RelayState is still true; the LED is dark only because the device is no longer registered.
    EXPECT_EQ(relays.Cell(0, 7).Led, 0);
}

TEST_F(AbrinGridPagesTest, AlarmNamesAreReadOnceAfterRegistrationAndThresholdsCarryTheirUnits)
{
    TTestAbrin& rps = Make();
    Register();
    rps.CommsEnabled = true;
    rps.Enabled = true;
    rps.Registered = false;
    auto& page = OpenGrid<TAbrinAlarmConfigurationForm>(rps, "Alarm Configuration");
    rps.NotifyValuesChanged();
    EXPECT_EQ(Row(page, 0, 4), (QStringList{"Alarm Name", "Threshold", "LED State", "Relay Mapping"}));
    EXPECT_EQ(page.Grid->RowCount(), 28);
    EXPECT_EQ(Row(page, 1, 4), (QStringList{"", "?", "?", "?"}));
    EXPECT_FALSE(page.TitlesSet());

    rps.Registered = true;
    TAbrinAlarmState& slot1 = rps.AlarmElement->GetAlarmState(1);
    ASSERT_NE(slot1.Threshold, nullptr);
    slot1.Threshold->SetValueAsString(QStringLiteral("46.5"));
    slot1.Active->SetBooleanValue(true);
    rps.NotifyValuesChanged();
    EXPECT_TRUE(page.TitlesSet());
    EXPECT_EQ(page.Cell(0, 1).Text, rps.AlarmElement->GetAlarmName(1));
    EXPECT_EQ(page.Cell(0, 1).Led, 1);
    const QString units = slot1.Threshold->GetSpec()->GetUnitsText();
    // Units follow the value after one space, and a threshold without units gets no trailing
    // space.
    EXPECT_EQ(page.Cell(1, 1).Text,
              slot1.Threshold->GetValueAsString() + (units.isEmpty() ? QString() : QStringLiteral(" ") + units));
    // Slot 6 has no threshold: its cell stays empty.
    ASSERT_EQ(rps.AlarmElement->GetAlarmState(6).Threshold, nullptr);
    EXPECT_EQ(page.Cell(1, 6).Text, "");
    Render(page, QStringLiteral("Alarms"));
}

TEST_F(AbrinGridPagesTest, InFahrenheitATemperatureThresholdReadsAndIsTypedInFahrenheit)
{
    TTestAbrin& rps = Online();
    // Slot 21 holds the battery temperature's threshold, in the units the Abrin's interface writes
    // ("°C"; a source in the 8-bit code page keeps the sign as it is), which the test interface lacks.
    constexpr int kBatteryTemperatureSlot = 21;
    auto& threshold =
        dynamic_cast<TEditableMibObject&>(*rps.AlarmElement->GetAlarmState(kBatteryTemperatureSlot).Threshold);
    // The specification is changed in place through a const_cast, and the temperature scale is
    // global. The guard below is therefore set up before either changes, and restores both even
    // when an ASSERT leaves the test early.
    auto& spec = const_cast<TMibObjectSpec&>(*threshold.GetSpec());
    const QString units = spec.GetUnits();
    const auto restore = qScopeGuard([&] {
        spec.SetUnits(units);
        ResetTemperatureScale();
    });
    spec.SetUnits(QStringLiteral("\u00B0C"));
    threshold.SetRealValue(25);
    threshold.PolledValueChanged();
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    auto& page = OpenGrid<TAbrinAlarmConfigurationForm>(rps, "Alarm Configuration");
    rps.NotifyValuesChanged();
    // 25 °C is 25 × 9 / 5 + 32 = 77 °F; FormatReal gives it the number of decimals the
    // specification asks for.
    EXPECT_EQ(page.Cell(1, kBatteryTemperatureSlot).Text, spec.FormatReal(77.0f) + QStringLiteral(" °F"));
    Render(page, QStringLiteral("Alarms-Fahrenheit"));

    // Typed in °F, held for the device in °C: 86 °F is 30 °C.
    page.Table->setFocus();
    // The table widget counts its rows from 0 without the header, so slot 21 is table row 20,
    // while Cell and CellRect use 21.
    page.Table->setCurrentCell(kBatteryTemperatureSlot - 1, 1);
    QTest::keyClick(page.Table, Qt::Key_Return);
    ASSERT_TRUE(page.Grid->IsOpen());
    page.EditBox->selectAll();
    QTest::keyClicks(page.EditBox, "86");
    QTest::keyClick(page.EditBox, Qt::Key_Return);
    ASSERT_EQ(threshold.GetState(), TEditableItemState::pcsPending);
    EXPECT_FLOAT_EQ(threshold.GetNewRealValue(), 30);
    EXPECT_EQ(page.Cell(1, kBatteryTemperatureSlot).Text, threshold.GetValueAsString() + QStringLiteral(" °F"));
    // The new value has two faces: GetNewRealValue stays in the device's unit (30), while the text
    // follows the chosen scale (86).
    EXPECT_EQ(threshold.GetNewValueAsString(), spec.FormatReal(86.0f));
    Render(page, QStringLiteral("Alarms-Fahrenheit-Typed"));
    threshold.CancelChange();
}

TEST_F(AbrinGridPagesTest, ThresholdsOpenOnlyOverASlotWithOneEscapeLeavesAndEnterStoresPending)
{
    TTestAbrin& rps = Online();
    TAbrinAlarmState& slot1 = rps.AlarmElement->GetAlarmState(1);
    slot1.Threshold->SetValueAsString(QStringLiteral("47.5"));
    auto& threshold = dynamic_cast<TEditableMibObject&>(*slot1.Threshold);
    // The slot's threshold in volts, as the real controller describes it.
    const_cast<TMibObjectSpec&>(*threshold.GetSpec()).SetUnits(QStringLiteral("V"));
    auto& page = OpenGrid<TAbrinAlarmConfigurationForm>(rps, "Alarm Configuration");
    rps.NotifyValuesChanged();
    QTableWidget* table = page.Table;
    // Taken once and used for every later click on slot 1, which holds as long as the grid is
    // neither scrolled nor resized.
    const QRect cell = page.Grid->CellRect(1, 1);

    // Row 6 has no threshold: nothing opens.
    DoubleClick(table, page.Grid->CellRect(1, 6));
    EXPECT_FALSE(page.Grid->IsOpen());

    // A first click selects, the second opens over the cell; Escape leaves the threshold.
    Click(table, cell);
    // The clicks before this went to row 6, so this is the first on the threshold of slot 1 and
    // must not open it.
    EXPECT_FALSE(page.Grid->IsOpen());
    Click(table, cell);
    ASSERT_TRUE(page.Grid->IsOpen());
    EXPECT_EQ(page.EditBox->geometry(), cell);
    const QString before = threshold.GetValueAsString();
    page.EditBox->selectAll();
    QTest::keyClicks(page.EditBox, "46.5");
    Render(page, QStringLiteral("Alarms-Editor"));
    QTest::keyClick(page.EditBox, Qt::Key_Escape);
    EXPECT_FALSE(page.EditBox->isVisible());
    // 46.5 had been typed in full, so a normal state and the old text show that Escape discarded
    // it.
    EXPECT_EQ(threshold.GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(threshold.GetValueAsString(), before);

    // Enter in the grid opens; Enter in the box stores a pending change, drawn green.
    table->setFocus();
    // Table row 0 is slot 1, and column 1 holds the threshold.
    table->setCurrentCell(0, 1);
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_TRUE(page.Grid->IsOpen());
    page.EditBox->selectAll();
    QTest::keyClicks(page.EditBox, "46.5");
    QTest::keyClick(page.EditBox, Qt::Key_Return);
    EXPECT_FALSE(page.EditBox->isVisible());
    EXPECT_EQ(threshold.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(threshold.GetNewValueAsString(), threshold.GetSpec()->FormatReal(46.5f));
    EXPECT_EQ(page.Cell(1, 1).Color, page.GetStateColor(TEditableItemState::pcsPending));
    // While a change is pending, GetValueAsString is the text the cell shows, so the page displays
    // the new value before the device has it.
    EXPECT_EQ(page.Cell(1, 1).Text, threshold.GetValueAsString() + QStringLiteral(" V"));
    Render(page, QStringLiteral("Alarms-Pending"));
    // With the change withdrawn, the last check starts from an unedited threshold.
    threshold.CancelChange();

    // Without the configuration right nothing opens.
    Main->User.SetRight(ar_ConfigChanges, false);
    DoubleClick(table, cell);
    EXPECT_FALSE(page.Grid->IsOpen());
}

}  // namespace
}  // namespace ovd::test
