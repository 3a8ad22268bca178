// The pages below a Morra's root node: a string's values, chart, bloc buttons, table, alarms and
// lifetime dates; a bloc's values, alarms and the way to its neighbours; the identification; the
// saved tab of each; and their pictures.

#include "MorraPagesWorld.h"

#include "core/Reader.h"
#include "core/TemperatureScale.h"
#include "core/Writer.h"
#include "devices/morra/MorraSystemElements.h"
#include "devices/morra/pages/MorraBlocFrm.h"
#include "devices/morra/pages/MorraIdentificationFrm.h"
#include "devices/morra/pages/MorraImages.h"
#include "devices/morra/pages/MorraMarkTable.h"
#include "devices/morra/pages/MorraStringFrm.h"
#include "devices/morra/pages/MorraSystemFrm.h"
#include "i18n/forms/HelpContext.h"
#include "../../../i18n/forms/LongTexts.h"
#include "mib/MibObject.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Opens the string, bloc and identification pages of a Morra in panels and compares their widgets
// with values set on the device. Start registers a unit, gives string 2 its values, polls and
// builds the nodes; StringNode and BlocNode then pick the node whose page Open creates. Later
// changes reach an open page through another poll, which SetFlag runs itself. The device counts
// strings and blocs from 0, while nodes and captions count from 1, so GetString(1).GetBloc(2) is
// Bloc 3 of String 2. Navigation is only recorded by the browser, so a page stays on its node
// after a click.
class MorraStringPages : public MorraPagesWorld {
protected:
    void TearDown() override
    {
        // The scale is shared by the whole program, and one test switches it to Fahrenheit.
        ResetTemperatureScale();
        MorraPagesWorld::TearDown();
    }
    // Two strings of that many blocs with values; bloc 5 of string 2 is not measured.
    TTestMorra& Start(int blocs)
    {
        // Every alarm type is set to raise alarms by Online, so the tests only need to set a flag.
        TTestMorra& rps = Online(2, blocs);
        TMorraString& string = rps.Strings->GetString(1);
        string.AverageReserveTime->SetIntegerValue(280);
        string.Current->SetRealValue(-2.5f);
        string.Temperature->SetRealValue(25.0f);
        rps.SystemParameters->RatedBlocCapacity->SetIntegerValue(200);
        for (int b = 0; b < blocs; ++b) {
            // The value depends on the index, so a mixed-up bloc shows: Bloc 1 has 2200 and Bloc
            // 12 has 2211. Index 4 gets 65535, which the pages show as "N/A" and the chart as 0.
            SetVoltage(1, b, b == 4 ? 65535 : 2200 + b);
            string.GetBloc(b).StateOfHealth->SetIntegerValue(80 + b);
        }
        LaterPoll();
        MakeNode();
        return rps;
    }
    // The identification is child 0, so the string's number is also its child index.
    TNode& StringNode(int n) { return *Node->GetChild(n); }
    // Blocs have no node before them, hence the index one below the number.
    TNode& BlocNode(int n, int b) { return *StringNode(n).GetChild(b - 1); }
    // A cell without an item reads as empty text, so comparing with "" does not tell the two
    // apart.
    static QString Cell(const QTableWidget& table, int row, int column)
    {
        const QTableWidgetItem* item = table.item(row, column);
        return item ? item->text() : QString();
    }
};

TEST_F(MorraStringPages, AStringOfTwelveBlocsShowsItsValuesChartButtonsAndTable)
{
    TTestMorra& rps = Start(12);
    auto& page = Open<TMorraStringForm>(&StringNode(2));
    EXPECT_EQ(page.StringIndex, 1);
    EXPECT_EQ(page.ReserveTimeValue->text(), "280");
    // Taken from the device's own formatting, so the test does not depend on how the number is
    // written.
    EXPECT_EQ(page.CurrentValue->text(), rps.Strings->GetString(1).Current->GetValueAsString());
    EXPECT_EQ(page.RatedCapacityValue->text(), "200");

    // The chart keeps 25 places though only 12 blocs are installed. Index 4 is the unmeasured bloc
    // and index 12 the first place without a bloc; both are drawn as 0.
    ASSERT_EQ(page.Voltages->count(), 25);
    EXPECT_EQ(page.Voltages->at(0), 2200);
    EXPECT_EQ(page.Voltages->at(4), 0);
    EXPECT_EQ(page.Voltages->at(11), 2211);
    EXPECT_EQ(page.Voltages->at(12), 0);
    const auto* axis = qobject_cast<QBarCategoryAxis*>(page.Chart->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(axis);
    EXPECT_EQ(axis->count(), 25);
    EXPECT_EQ(axis->at(24), "25");

    // The buttons also fill all 25 places, 16 pixels apart, but only those of installed blocs can
    // be clicked.
    for (int b = 0; b < 25; ++b) {
        EXPECT_EQ(page.BlocInfos[b].Button->isEnabled(), b < 12) << b;
        EXPECT_EQ(page.BlocInfos[b].Button->x(), 16 * b);
    }

    const QTableWidget& table = *page.BlocTable;
    // One caption row and 12 blocs, so the row number equals the bloc number.
    ASSERT_EQ(table.rowCount(), 13);
    EXPECT_EQ(Cell(table, 0, 0), "Bloc No.");
    EXPECT_EQ(Cell(table, 0, 5), "State Of Health");
    // The text between the slashes is a mark in front of the caption. It is "NI" here without an
    // alarm, and becomes "NA" for a non-urgent and "UA" for an urgent one in the alarm test.
    EXPECT_EQ(Cell(table, 3, 0), "/NI///Bloc 3");
    EXPECT_EQ(Cell(table, 5, 1), "N/A");
    EXPECT_EQ(Cell(table, 1, 1), "2200");
    EXPECT_EQ(Cell(table, 1, 2), "200");
    // Bloc 12 has index 11, and 80 + 11 = 91.
    EXPECT_EQ(Cell(table, 12, 5), "91");
    EXPECT_EQ(table.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Without alarms the alarm grid has one empty row; the lifetime dates are not measured yet.
    ASSERT_EQ(page.AlarmGrid->rowCount(), 2);
    EXPECT_EQ(Cell(*page.AlarmGrid, 1, 2), "");
    EXPECT_EQ(Cell(*page.LifetimeGrid, 1, 1), "?");
    EXPECT_EQ(HelpContextOf(page.ScrollPanel), 9100);
    EXPECT_EQ(HelpContextOf(page.ButtonPanel), 9110);
    EXPECT_EQ(HelpContextOf(page.ChartView), 9120);
    EXPECT_EQ(HelpContextOf(page.PageControl), 9140);
}

TEST_F(MorraStringPages, MoreThanFourteenBlocsScrollTheTable)
{
    Start(16);
    auto& page = Open<TMorraStringForm>(&StringNode(2));
    EXPECT_EQ(page.BlocTable->rowCount(), 17);
    EXPECT_EQ(page.BlocTable->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The height is 2 pixels more than rows 0 to 13 together, the caption row included. With 16
    // blocs the table has rows up to 16, so the last three are reached by scrolling.
    int fourteen = 2;
    for (int r = 0; r < 14; ++r)
        fourteen += page.BlocTable->rowHeight(r);
    EXPECT_EQ(page.BlocTable->height(), fourteen);
}

TEST_F(MorraStringPages, AlarmsMarkTheStringPageAndListItsActiveAlarms)
{
    TTestMorra& rps = Start(12);
    auto& page = Open<TMorraStringForm>(&StringNode(2));
    // The bloc's alarm shows in two places on the string page, in its table row and in the image
    // of its button.
    SetFlag(*rps.Strings->GetString(1).GetBloc(2).BlocAlarms, false, true);
    EXPECT_EQ(Cell(*page.BlocTable, 3, 0), "/NA///Bloc 3");
    EXPECT_EQ(page.BlocInfos[2].ImageIndex, kMorraNonUrgentImage);
    // Measured while the grid still has its single empty row, to compare with the height for two
    // alarms.
    const int emptyHeight = page.AlarmGrid->height();
    SetFlag(*rps.Strings->GetString(1).StringAlarms, true, true);
    // Still two rows: the string's alarm takes the place of the empty one, and the alarm of Bloc 3
    // raised above is not listed here.
    ASSERT_EQ(page.AlarmGrid->rowCount(), 2);
    EXPECT_TRUE(Cell(*page.AlarmGrid, 1, 0).startsWith("/UA///"));
    EXPECT_FALSE(Cell(*page.AlarmGrid, 1, 2).isEmpty());
    SetFlag(*rps.Strings->GetString(1).StringAlarms, false, true);
    EXPECT_EQ(page.AlarmGrid->rowCount(), 3);
    EXPECT_GT(page.AlarmGrid->height(), emptyHeight);
}

TEST_F(MorraStringPages, BarsAndButtonsLeadToTheirBlocs)
{
    Start(12);
    auto& page = Open<TMorraStringForm>(&StringNode(2));
    // Bars are counted from 0, so 3 leads to Bloc 4. Bar 20 lies beyond the 12 installed blocs and
    // must leave no visit behind.
    page.BarClicked(3);
    page.BarClicked(20);
    page.BlocInfos[11].Button->click();
    EXPECT_EQ(Browser.Visited, (QStringList{"\\Batteries\\String 2\\Bloc 4", "\\Batteries\\String 2\\Bloc 12"}));
}

TEST_F(MorraStringPages, BeforeRegistrationTheValuesAreUnknown)
{
    // Made with its strings and blocs but without Register, so the nodes exist while the values
    // have not been read.
    Make(2, 12);
    MakeNode();
    auto& string = Open<TMorraStringForm>(&StringNode(2));
    EXPECT_EQ(string.ReserveTimeValue->text(), "?");
    EXPECT_EQ(string.RatedCapacityValue->text(), "?");
    auto& bloc = Open<TMorraBlocForm>(&BlocNode(2, 3));
    EXPECT_EQ(bloc.VoltageValue->text(), "?");
    auto& identity = Open<TMorraIdentificationForm>(Node->GetChild(0));
    for (QLabel* value : identity.Panel().Values())
        EXPECT_EQ(value->text(), "?");
    EXPECT_EQ(identity.Panel().Memo(QStringLiteral("OperatorNotes"))->toPlainText(), "?");
}

TEST_F(MorraStringPages, ABlocPageShowsItsValuesAndLeadsToItsNeighbours)
{
    Start(12);
    struct TCase {
        int Bloc;
        bool PreviousEnabled;
        const char* PreviousHint;
        bool NextEnabled;
        const char* NextHint;
        const char* Voltage;
    };
    // The first bloc, the unmeasured one and the last. At either end the button is disabled and
    // its hint names no neighbour: "Previous Bloc" before the first, "Bloc Not Installed" after
    // the last.
    const TCase cases[] = {
        {1, false, "Previous Bloc", true, "Bloc 2", "2200"},
        {5, true, "Bloc 4", true, "Bloc 6", "N/A"},
        {12, true, "Bloc 11", false, "Bloc Not Installed", "2211"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Bloc);
        auto& page = Open<TMorraBlocForm>(&BlocNode(2, c.Bloc));
        EXPECT_EQ(page.VoltageValue->text(), c.Voltage);
        EXPECT_EQ(page.RatedCapacityValue->text(), "200");
        // Start gives 80 plus the index, which is 79 plus the number: 84 for Bloc 5.
        EXPECT_EQ(page.StateOfHealthValue->text(), QString::number(79 + c.Bloc));
        EXPECT_EQ(page.PreviousButton->isEnabled(), c.PreviousEnabled);
        EXPECT_EQ(page.PreviousButton->toolTip(), c.PreviousHint);
        EXPECT_EQ(page.NextButton->isEnabled(), c.NextEnabled);
        EXPECT_EQ(page.NextButton->toolTip(), c.NextHint);
        EXPECT_EQ(page.StringButton->toolTip(), "String 2");
        EXPECT_EQ(HelpContextOf(page.ScrollPanel), 9200);
    }
    // The clicks do not move this page, so both neighbours are counted from Bloc 5: 4 and then 6.
    auto& page = Open<TMorraBlocForm>(&BlocNode(2, 5));
    page.PreviousButton->click();
    page.NextButton->click();
    page.StringButton->click();
    EXPECT_EQ(Browser.Visited, (QStringList{"\\Batteries\\String 2\\Bloc 4", "\\Batteries\\String 2\\Bloc 6",
                                            "\\Batteries\\String 2"}));
    // Index 4 is the bloc of the page still open, whose grid has to follow the poll without being
    // reopened.
    SetFlag(*Rps->Strings->GetString(1).GetBloc(4).BlocAlarms, false, true);
    EXPECT_TRUE(Cell(*page.AlarmGrid, 1, 0).startsWith("/NA///"));
}

TEST_F(MorraStringPages, TheIdentificationShowsTheUnitsIdentityAndNotesReadOnly)
{
    TTestMorra& rps = Start(12);
    rps.SystemParameters->MorraSerialNumber->SetStringValue(QStringLiteral("MO-0005"));
    rps.SystemParameters->SystemLocation->SetStringValue(QStringLiteral("Depot"));
    rps.SystemParameters->OperatorNotes->SetStringValue(QStringLiteral("Checked in May"));
    // The texts are set after Start has polled, so they need a poll of their own before the page
    // opens.
    LaterPoll();
    auto& page = Open<TMorraIdentificationForm>(Node->GetChild(0));
    // The label goes by another name than the device's value: it shows MorraSerialNumber.
    EXPECT_EQ(page.Panel().Value(QStringLiteral("CpuSerialNumber"))->text(), "MO-0005");
    EXPECT_EQ(page.Panel().Value(QStringLiteral("SystemLocation"))->text(), "Depot");
    EXPECT_EQ(page.Panel().Value(QStringLiteral("InterfaceVersion"))->text(), "5");
    QPlainTextEdit* notes = page.Panel().Memo(QStringLiteral("OperatorNotes"));
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->toPlainText(), "Checked in May");
    EXPECT_TRUE(notes->isReadOnly());
    EXPECT_EQ(HelpContextOf(page.ScrollPanel), 9010);
}

TEST_F(MorraStringPages, EachPageReopensOnItsSavedTab)
{
    Start(12);
    // Writes the state to bytes and builds a new one from them. The class name comes first in the
    // data; ReadIdent takes it off and it selects the class to create, which works because the
    // fixture registered the form states.
    const auto roundTrip = [](const TRpsFormState& state) {
        QByteArray bytes;
        TWriter writer(bytes);
        state.SaveToWriter(writer);
        TReader reader(bytes);
        return CreateRpsFormState(reader, reader.ReadIdent());
    };
    auto& string = Open<TMorraStringForm>(&StringNode(2));
    string.PageControl->setCurrentIndex(3);
    std::unique_ptr<TRpsFormState> saved = roundTrip(*string.CreateFormState());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ClassName(), "TMorraStringFormState");
    // A second page on the same node, so the tab can only come from the saved state and not from
    // the page it was set on.
    auto& again = Open<TMorraStringForm>(&StringNode(2));
    again.ApplyFormState(*saved);
    EXPECT_EQ(again.PageControl->currentIndex(), 3);

    auto& bloc = Open<TMorraBlocForm>(&BlocNode(2, 2));
    bloc.PageControl->setCurrentIndex(1);
    saved = roundTrip(*bloc.CreateFormState());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ClassName(), "TMorraBlocFormState");
    auto& blocAgain = Open<TMorraBlocForm>(&BlocNode(2, 2));
    blocAgain.ApplyFormState(*saved);
    EXPECT_EQ(blocAgain.PageControl->currentIndex(), 1);
}

// Every page under the test dictionary of longer texts shows its texts whole.
TEST_F(MorraStringPages, LongerTextsAreShownWhole)
{
    Start(12);
    // One node for each kind of page: the root, a string, a bloc, the identification and, as the
    // last child, the log management.
    std::vector<TNode*> nodes{Node.get(), &StringNode(2), &BlocNode(2, 3), Node->GetChild(0),
                              Node->GetChild(Node->GetChildCount() - 1)};
    QStringList natives;
    // The first pass opens each page with the ordinary dictionary only to collect the texts that
    // need a longer translation.
    for (TNode* node : nodes) {
        Open<TMorraForm>(node);
        natives += ShownTexts(*Panels.back());
    }
    // The pages go before the form whose dictionary they translate through.
    Panels.clear();
    // Reset on its own, because assigning the new form directly would construct it while the old
    // one still exists.
    Main.reset();
    Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
    for (TNode* node : nodes) {
        SCOPED_TRACE(node->Caption.toStdString());
        auto& page = Open<TMorraForm>(node);
        SettleLayouts();
        // Shows that the longer texts really arrived; otherwise the check for clipped texts could
        // pass on the short ones.
        EXPECT_TRUE(ShownTexts(page).join(QLatin1Char('|')).contains(kLongerText));
        EXPECT_EQ(ClippedTexts(page), QStringList{});
        SaveRender(page, QStringLiteral("Longer-") + QString(node->Caption).remove(QLatin1Char(' ')));
    }
}

// The lifetime dates and their caption are shown whole, also in the larger font a page may get
// after it was made; the bloc table shows its captions before the device registered.
TEST_F(MorraStringPages, TheTablesFitTheirCaptionsAndDates)
{
    Make(2, 12);
    MakeNode();
    auto& unregistered = Open<TMorraStringForm>(&StringNode(2));
    EXPECT_EQ(Cell(*unregistered.BlocTable, 0, 1), "Voltage (mV)");
    // The page goes before its node, and both go before Start makes another device and its nodes.
    Panels.clear();
    Node.reset();

    TTestMorra& rps = Start(12);
    TMorraString& measured = rps.Strings->GetString(1);
    for (TMibObject* time : {measured.PreciseCapacityTime, measured.EstimatedCapacityTime, measured.StateOfHealthTime})
        time->SetIntegerValue(1780000000);
    auto& page = Open<TMorraStringForm>(&StringNode(2));
    // The font grows by half after the page was built, so widths worked out at creation would be
    // too small. The poll that follows updates the page before the columns are measured.
    QFont larger = page.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    page.setFont(larger);
    LaterPoll();
    for (const QTableWidget* table : {page.LifetimeGrid, page.BlocTable}) {
        SCOPED_TRACE(table->objectName().toStdString());
        const QFontMetrics metrics = table->fontMetrics();
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c) {
                // The mark is taken off first, so only the caption's own text is measured, with 4
                // pixels to spare in its column.
                const QString text = TMorraMarkDelegate::TextOf(Cell(*table, r, c));
                EXPECT_LE(metrics.horizontalAdvance(text) + 4, table->columnWidth(c)) << text.toStdString();
            }
    }
    // Makes sure that a real date was measured above and not the short "?" of a missing one.
    EXPECT_NE(Cell(*page.LifetimeGrid, 1, 1), "?");
    EXPECT_EQ(Cell(*page.LifetimeGrid, 0, 1), "Date Measured");
}

// Pictures to look at: the string page (12 blocs, one not measured, alarms) on each tab, in
// Fahrenheit too, the first and last bloc pages and the identification.
TEST_F(MorraStringPages, Renders)
{
    // Set before the device gets its values and the page opens, so the temperature is shown in
    // this scale from the start.
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    TTestMorra& rps = Start(12);
    SetFlag(*rps.Strings->GetString(1).GetBloc(2).BlocAlarms, false, true);
    SetFlag(*rps.Strings->GetString(1).StringAlarms, true, true);
    auto& string = Open<TMorraStringForm>(&StringNode(2));
    EXPECT_EQ(string.TemperatureValue->text(), rps.Strings->GetString(1).Temperature->GetValueAsString());
    // The 25 degrees Celsius from Start: 25 * 1.8 + 32 = 77.
    EXPECT_NEAR(string.TemperatureValue->text().toDouble(), 77.0, 0.05);
    // Each tab is drawn in turn, and SaveRender fails on an empty picture even when no folder for
    // the files is named.
    for (int tab = 0; tab < string.PageControl->count(); ++tab) {
        string.PageControl->setCurrentIndex(tab);
        SaveRender(string, QStringLiteral("String-Fahrenheit-%1").arg(tab));
    }
    SaveRender(Open<TMorraBlocForm>(&BlocNode(2, 1)), QStringLiteral("Bloc-First"));
    SaveRender(Open<TMorraBlocForm>(&BlocNode(2, 12)), QStringLiteral("Bloc-Last"));
    SaveRender(Open<TMorraIdentificationForm>(Node->GetChild(0)), QStringLiteral("Identification"));
}

}  // namespace
}  // namespace ovd::test
