// The Morra's system page: its values before and after registration, the schematic of strings and
// blocs with their alarm pictures and the lowest-voltage marker, the table of the strings, the way
// down to a string or bloc, the saved tab, and the pictures of the page.

#include "MorraPagesWorld.h"

#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Writer.h"
#include "devices/morra/MorraSystemElements.h"
#include "devices/morra/pages/MorraImages.h"
#include "devices/morra/pages/MorraSystemFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <tuple>

namespace ovd::test {
namespace {

// Tests build the Morra either with Make, which leaves it unregistered, or with Online, then open
// the page and read its widgets directly. Strings, blocs and their widgets are indexed from 0,
// while captions count from 1: string 1, bloc 6 in code is "String 2", "Bloc 7" on the page.
class MorraSystemPage : public MorraPagesWorld {
protected:
    void TearDown() override
    {
        // The temperature scale is global. Without this reset, the Fahrenheit set by one test
        // would carry over to later tests in the same process, which expect "°C" in the table.
        ResetTemperatureScale();
        MorraPagesWorld::TearDown();
    }
    // Values at the unit for the summary and the strings.
    void FillValues()
    {
        TMorraSummary& summary = *Rps->Summary;
        summary.ReserveTime->SetIntegerValue(240);
        summary.ReserveCharge->SetIntegerValue(180);
        summary.PreciseCapacity->SetIntegerValue(190);
        summary.EstimatedCapacity->SetIntegerValue(195);
        summary.StateOfHealth->SetIntegerValue(93);
        summary.AmbientTemperature->SetRealValue(20.0f);
        // This is the rating of one bloc. The page shows the battery's rated capacity, so two
        // strings of such blocs give 2 × 100 = 200, however many blocs a string has.
        Rps->SystemParameters->RatedBlocCapacity->SetIntegerValue(100);
        for (int s = 0; s < Rps->Strings->GetCount(); ++s) {
            // The currents differ by string, 1.5 for the first and 2.5 for the second, so a value
            // shown for the wrong string fails the comparison.
            Rps->Strings->GetString(s).Current->SetRealValue(1.5f + s);
            // With ten blocs to a string no two blocs share a voltage: the first string has 2200
            // to 2209, the second 2210 to 2219. The second string's sum is 10 × 2210 + 45 = 22145,
            // which the table test expects.
            for (int b = 0; b < Rps->Strings->GetString(s).GetBlocCount(); ++b)
                SetVoltage(s, b, 2200 + 10 * s + b);
        }
        // The poll comes last, after all the values have been set.
        LaterPoll();
    }
    static QString Cell(const QTableWidget& table, int row, int column)
    {
        // QTableWidget gives null for a cell that has no item. The empty text returned then makes
        // a comparison fail instead of crashing the test.
        const QTableWidgetItem* item = table.item(row, column);
        return item ? item->text() : QString();
    }
};

TEST_F(MorraSystemPage, BeforeRegistrationEveryValueIsUnknown)
{
    Make(2, 10);
    auto& page = Open<TMorraSystemForm>();
    for (QLabel* value : {page.ReserveTimeValue, page.RatedCapacityValue, page.AmbientTemperatureValue, page.BlocTypeValue})
        EXPECT_EQ(value->text(), "?");
    // Before registration all the current texts read "N/A". Once the unit is online, the text of a
    // string that is not installed is empty instead.
    for (QLabel* current : page.StringCurrentTexts)
        EXPECT_EQ(current->text(), "N/A");
    EXPECT_TRUE(page.LowestVoltageMarker->isHidden());
    EXPECT_EQ(HelpContextOf(page.ContentPanel), 9001);
    EXPECT_EQ(HelpContextOf(page.PageControl), 9002);
    EXPECT_EQ(HelpContextOf(page.StringTable), 9003);
    // Each value beside its caption and before its units.
    for (QLabel* label : page.ContentPanel->findChildren<QLabel*>()) {
        // The caption is found through its buddy, the value label it belongs to.
        if (label->buddy() == page.AmbientTemperatureValue) {
            EXPECT_EQ(label->text(), "Ambient Temperature");
            EXPECT_LT(label->geometry().right(), page.AmbientTemperatureValue->x());
        }
    }
    EXPECT_GT(page.AmbientTemperatureUnits->x(), page.AmbientTemperatureValue->geometry().right());
    EXPECT_EQ(page.AmbientTemperatureUnits->y(), page.AmbientTemperatureValue->y());
}

TEST_F(MorraSystemPage, TwoStringsOfTenBlocsShowTheirValuesSchematicAndTable)
{
    Online(2, 10);
    // The values are set before the page opens, so the page must show what is already there and
    // not only later changes.
    FillValues();
    auto& page = Open<TMorraSystemForm>();
    EXPECT_EQ(page.ReserveTimeValue->text(), "240");
    EXPECT_EQ(page.RatedCapacityValue->text(), "200");
    EXPECT_EQ(page.NumberOfStringsValue->text(), "2");
    EXPECT_EQ(page.BlocsPerStringValue->text(), "10");
    // The expected text comes from the value object itself, so the test checks that the page shows
    // that value and does not fix its number format.
    EXPECT_EQ(page.AmbientTemperatureValue->text(), Rps->Summary->AmbientTemperature->GetValueAsString());
    EXPECT_EQ(page.StringCurrentTexts[1]->text(), Rps->Strings->GetString(1).Current->GetValueAsString());
    EXPECT_EQ(page.StringCurrentTexts[2]->text(), "");

    // The loops run over 4 strings of 25 blocs, beyond the installed 2 by 10, because the buttons
    // of absent blocs also exist and must be disabled.
    for (int s = 0; s < 4; ++s) {
        for (int b = 0; b < 25; ++b) {
            QToolButton* button = page.BlocInfos[s][b].Button;
            EXPECT_EQ(button->isEnabled(), s < 2 && b < 10) << s << " " << b;
            EXPECT_EQ(button->toolTip(), QStringLiteral("Bloc %1").arg(b + 1));
            // Buttons stand 16 pixels apart, so the tenth bloc (b = 9) starts 144 pixels to the
            // right of the first.
            EXPECT_EQ(button->x(), page.BlocInfos[s][0].Button->x() + 16 * b);
            EXPECT_TRUE(button->autoRaise());
        }
        EXPECT_EQ(page.StringButtons[s]->isEnabled(), s < 2);
        EXPECT_EQ(page.StringButtons[s]->toolTip(), s < 2 ? QStringLiteral("String %1").arg(s + 1) : "Not Installed");
    }

    const QTableWidget& table = *page.StringTable;
    // Strings are columns and quantities are rows. Column 0 holds the captions, so two strings
    // make three columns, and string index s is in column s + 1.
    ASSERT_EQ(table.columnCount(), 3);
    ASSERT_EQ(table.rowCount(), 10);
    EXPECT_EQ(Cell(table, 0, 0), "String No.");
    EXPECT_EQ(Cell(table, 0, 2), "String 2");
    EXPECT_EQ(Cell(table, 1, 1), "/NI");
    EXPECT_EQ(Cell(table, 2, 1), Rps->Strings->GetString(0).Current->GetValueAsString());
    // The sum of the blocs of string 2: 2210 .. 2219.
    EXPECT_EQ(Cell(table, 3, 2), "22145");
    EXPECT_EQ(Cell(table, 4, 0), "Temperature (°C)");
    const QFontMetrics metrics = table.fontMetrics();
    EXPECT_GE(table.columnWidth(0), metrics.horizontalAdvance(QStringLiteral("Estimated Capacity (Ah) ")));
    // The table is exactly 2 pixels wider than its columns together, which leaves no empty strip
    // after the last one.
    int width = 2;
    for (int c = 0; c < table.columnCount(); ++c)
        width += table.columnWidth(c);
    EXPECT_EQ(table.width(), width);
}

// A bloc alarm colours its button and its string's picture, and goes at the next update; the
// battery's worst alarm shows beside the strings.
TEST_F(MorraSystemPage, AlarmsColourTheirBlocsAndStrings)
{
    TTestMorra& rps = Online(2, 10);
    // The page is opened before any alarm is set, so the alarms below must reach a page that is
    // already showing.
    auto& page = Open<TMorraSystemForm>();
    TMorraString& second = rps.Strings->GetString(1);
    // The unit's bloc alarms are all non-urgent.
    SetFlag(*second.GetBloc(6).BlocAlarms, false, true);
    EXPECT_EQ(page.BlocInfos[1][6].ImageIndex, kMorraNonUrgentImage);
    // The bloc with the same number in the other string stays plain, so the alarm is placed by
    // string and bloc together.
    EXPECT_EQ(page.BlocInfos[0][6].ImageIndex, kMorraBlocImage);
    // AlarmStates holds blocs and strings in one sequence, indexed through BlocEntry and
    // StringEntry. A non-urgent alarm is 1 and an urgent one 2.
    EXPECT_EQ(page.AlarmStates[TMorraSystemForm::BlocEntry(1, 6)], 1);
    SetFlag(*second.StringAlarms, true, true);
    EXPECT_EQ(page.AlarmStates[TMorraSystemForm::StringEntry(1)], 2);
    EXPECT_FALSE(page.StringAlarmImages[1]->pixmap().isNull());
    EXPECT_TRUE(page.StringAlarmImages[0]->pixmap().isNull());
    EXPECT_EQ(page.StringTable->item(1, 2)->text(), "/UA");
    EXPECT_EQ(page.StringTable->item(1, 1)->text(), "/NI");
    SetFlag(*rps.BatteryAlarms, true, true);
    EXPECT_FALSE(page.BatteryAlarmImage->pixmap().isNull());

    SetFlag(*second.GetBloc(6).BlocAlarms, false, false);
    // The urgent alarm of string 2 is still set here, so a bloc's picture depends on the bloc's
    // own alarm.
    EXPECT_EQ(page.BlocInfos[1][6].ImageIndex, kMorraBlocImage);
    SetFlag(*rps.BatteryAlarms, true, false);
    // The battery picture goes although string 2 still has its alarm: it follows BatteryAlarms
    // alone.
    EXPECT_TRUE(page.BatteryAlarmImage->pixmap().isNull());
}

TEST_F(MorraSystemPage, TheMarkerStandsUnderTheFirstBlocOfLowestVoltage)
{
    struct TCase {
        const char* Name;
        std::vector<std::tuple<int, int, int>> Voltages;  // string, bloc, mV; the others 2300
        std::pair<int, int> Marked;
        const char* Hint;
    };
    // Ties go to the lower string first and then to the lower bloc, so string 0, bloc 8 wins over
    // string 1, bloc 2. The third case lists bloc 7 before bloc 3 to show that the order of
    // setting does not matter. In the last case 65535 counts as unmeasured, and 2290 wins against
    // the others' 2300.
    const TCase cases[] = {
        {"lowest in the second string", {{1, 4, 2100}}, {1, 4}, "The lowest bloc voltage in the battery is 2100 (mV)."},
        {"a tie across strings: the first", {{0, 8, 2100}, {1, 2, 2100}}, {0, 8}, nullptr},
        {"a tie within a string: the first bloc", {{1, 7, 2050}, {1, 3, 2050}}, {1, 3}, nullptr},
        {"unmeasured blocs are no voltage", {{0, 0, 65535}, {1, 9, 2290}}, {1, 9}, nullptr},
    };
    Online(2, 10);
    auto& page = Open<TMorraSystemForm>();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // One page serves all the cases, so the voltages must start level each time. Otherwise the
        // 2050 of the third case would still be the lowest in the fourth.
        for (int s = 0; s < 2; ++s)
            for (int b = 0; b < 10; ++b)
                SetVoltage(s, b, 2300);
        for (const auto& [s, b, mv] : c.Voltages)
            SetVoltage(s, b, mv);
        LaterPoll();
        EXPECT_EQ(page.MarkedBloc(), c.Marked);
        // The position checks below mean something only for a marker that is shown, so a hidden
        // one ends the test here.
        ASSERT_FALSE(page.LowestVoltageMarker->isHidden());
        const QToolButton* button = page.BlocInfos[c.Marked.first][c.Marked.second].Button;
        // Together with the next check this puts the marker's top edge 1 to 3 pixels below the
        // button's last row.
        EXPECT_GT(page.LowestVoltageMarker->y(), button->geometry().bottom());
        EXPECT_LT(page.LowestVoltageMarker->y(), button->geometry().bottom() + 4);
        // The point takes its y from the button itself, so only the horizontal position is tested:
        // the marker's centre must lie within the button's width.
        EXPECT_TRUE(button->geometry().contains(page.LowestVoltageMarker->geometry().center().x(), button->y()));
        if (c.Hint) {
            EXPECT_EQ(page.LowestVoltageMarker->toolTip(), c.Hint);
        }
    }
    for (int s = 0; s < 2; ++s)
        for (int b = 0; b < 10; ++b)
            SetVoltage(s, b, 65535);
    // With no bloc measured there is no lowest voltage to mark, and the string's voltage sum has
    // no value either.
    LaterPoll();
    EXPECT_TRUE(page.LowestVoltageMarker->isHidden());
    EXPECT_EQ(page.StringTable->item(3, 1)->text(), "N/A");
}

TEST_F(MorraSystemPage, ButtonsLeadToTheirStringAndBlocNodes)
{
    Online(2, 10);
    auto& page = Open<TMorraSystemForm>();
    page.BlocInfos[1][6].Button->click();
    page.StringButtons[0]->click();
    // The alarm picture is no button with a click() of its own, so it gets a mouse event.
    QTest::mouseClick(page.StringAlarmImages[1], Qt::LeftButton);
    EXPECT_EQ(Browser.Visited,
              (QStringList{"\\Batteries\\String 2\\Bloc 7", "\\Batteries\\String 1", "\\Batteries\\String 2"}));
}

TEST_F(MorraSystemPage, TheSavedTabIsTheOneShownAgain)
{
    Online(2, 10);
    auto& page = Open<TMorraSystemForm>();
    page.PageControl->setCurrentWidget(page.TableTab);
    QByteArray bytes;
    TWriter writer(bytes);
    page.CreateFormState()->SaveToWriter(writer);

    auto& again = Open<TMorraSystemForm>();
    // A new page starts on the schematic, so the table tab seen at the end can only come from the
    // restored state.
    EXPECT_EQ(again.PageControl->currentWidget(), again.SchematicTab);
    TReader reader(bytes);
    // The class name stands before the state's data in the stream. It must be read first, as it
    // selects the class of state to create.
    std::unique_ptr<TRpsFormState> state = CreateRpsFormState(reader, reader.ReadIdent());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->ClassName(), "TMorraSystemFormState");
    // Applying a clone also checks that a copy of the state carries the tab.
    again.ApplyFormState(*state->Clone());
    EXPECT_EQ(again.PageControl->currentWidget(), again.TableTab);
}

TEST_F(MorraSystemPage, TemperaturesShowInTheUsersScale)
{
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    Online(2, 10);
    FillValues();
    auto& page = Open<TMorraSystemForm>();
    EXPECT_EQ(page.AmbientTemperatureUnits->text(), "°F");
    EXPECT_EQ(page.StringTable->item(4, 0)->text(), "Temperature (°F)");
    // 20 °C × 9 / 5 + 32 = 68 °F. The tolerance allows for rounding in the float and in the text.
    EXPECT_NEAR(page.AmbientTemperatureValue->text().toDouble(), 68.0, 0.05);
    SaveRender(page, "System-Fahrenheit");
}

// Pictures to look at: unregistered, and 2 strings of 10 blocs with alarms and the marker on both
// tabs.
TEST_F(MorraSystemPage, Renders)
{
    // The colours of the drawings: a bloc's case, its non-urgent (yellow) and urgent (red) alarm, the marker.
    const QColor blocBody(0x9A, 0xB8, 0xD8);
    const QColor yellow(Qt::yellow);
    const QColor red(Qt::red);
    const QColor marker(0x00, 0x40, 0xC0);

    Make(2, 10);
    auto& unregistered = Open<TMorraSystemForm>();
    const QImage before = SaveRender(unregistered, "System-Unregistered");
    // Blocs without alarms and no marker.
    EXPECT_GT(Pixels(before, unregistered, unregistered.BlocInfos[0][0].Button, blocBody), 50);
    // With nullptr for the widget, Pixels counts over the whole page.
    EXPECT_EQ(Pixels(before, unregistered, nullptr, yellow) + Pixels(before, unregistered, nullptr, red), 0);
    EXPECT_EQ(Pixels(before, unregistered, nullptr, marker), 0);
    // The unregistered unit's panels go first and its node after them, before a second Morra is
    // made in the same test. The reference to the first page must not be used from here on.
    Panels.clear();
    Node.reset();
    TTestMorra& rps = Online(2, 10);
    FillValues();
    // This must follow FillValues, which gives this bloc 2213. At 2050 it lies below all the
    // others, so the marker stands here and not under the very first bloc.
    SetVoltage(1, 3, 2050);
    SetFlag(*rps.Strings->GetString(1).GetBloc(6).BlocAlarms, false, true);
    SetFlag(*rps.Strings->GetString(0).GetBloc(2).BlocAlarms, false, true);
    SetFlag(*rps.Strings->GetString(1).StringAlarms, true, true);
    // The battery's alarm is non-urgent while string 2's is urgent, so yellow beside red shows
    // that each picture has its own source.
    SetFlag(*rps.BatteryAlarms, false, true);
    auto& page = Open<TMorraSystemForm>();
    const QImage schematic = SaveRender(page, "System-Schematic");
    // Each bloc in its alarm's colour, the others plain; the string's and the battery's pictures;
    // the marker under the lowest bloc.
    for (const auto& [s, b, colour] : {std::tuple{1, 6, yellow}, std::tuple{0, 2, yellow}, std::tuple{0, 0, blocBody},
                                       std::tuple{1, 5, blocBody}}) {
        EXPECT_GT(Pixels(schematic, page, page.BlocInfos[s][b].Button, colour), 50) << s << " " << b;
        if (colour == blocBody) {
            EXPECT_EQ(Pixels(schematic, page, page.BlocInfos[s][b].Button, yellow), 0) << s << " " << b;
        }
    }
    EXPECT_GT(Pixels(schematic, page, page.StringAlarmImages[1], red), 20);
    EXPECT_EQ(Pixels(schematic, page, page.StringAlarmImages[0], red), 0);
    EXPECT_GT(Pixels(schematic, page, page.BatteryAlarmImage, yellow), 20);
    EXPECT_GT(Pixels(schematic, page, page.LowestVoltageMarker, marker), 10);
    // Equal counts mean that no pixel of the marker's colour lies outside the marker.
    EXPECT_EQ(Pixels(schematic, page, nullptr, marker), Pixels(schematic, page, page.LowestVoltageMarker, marker));

    page.PageControl->setCurrentWidget(page.TableTab);
    const QImage table = SaveRender(page, "System-Table");
    // The table's alarm row: string 2's urgent mark in its column, none in string 1's.
    const QRect string1 = page.StringTable->visualItemRect(page.StringTable->item(1, 1));
    const QRect string2 = page.StringTable->visualItemRect(page.StringTable->item(1, 2));
    // Item rectangles are relative to the table's viewport, while the picture is of the whole
    // page. This offset converts one to the other.
    const QPoint at = page.StringTable->viewport()->mapTo(&page, QPoint(0, 0));
    auto cellPixels = [&](const QRect& cell, const QColor& colour) {
        const QRect area = cell.translated(at);
        int count = 0;
        // QRect's bottom and right are the last row and column inside the rectangle, hence the
        // inclusive bounds.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += table.pixelColor(x, y) == colour;
        return count;
    };
    EXPECT_GT(cellPixels(string2, red), 20);
    EXPECT_EQ(cellPixels(string1, red) + cellPixels(string1, yellow), 0);
    // The marker belongs to the schematic and must not show through on the table tab.
    EXPECT_EQ(Pixels(table, page, nullptr, marker), 0);
}

}  // namespace
}  // namespace ovd::test
