// The columns of a Pontal data-log page without a list: header clicks with Ctrl, Shift or neither
// and the sort images they leave, the saved layout streamed both ways, and the Date and Time
// widths and sort shared with the device data-log view's saved state; and a list's column measured
// over the rows in sight only.

#include "views/forms/ViewStateStream.h"

#include "core/TempConfigDir.h"

#include "devices/pontal/pages/PontalDataLogColumns.h"
#include "devices/pontal/pages/PontalDataLogFormState.h"
#include "devices/pontal/pages/PontalDataLogFrm.h"
#include "views/ColumnCatalogue.h"
#include "views/DataQuery.h"
#include "views/PontalDisplayRecord.h"
#include "views/forms/DatalogFrm.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QSet>
#include <QTableView>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Date, Time and two channels; each column's sort as "position direction" (a, d), "-" unsorted.
struct TClickCase {
    const char* Name;
    std::vector<const char*> Before;
    int Clicked;
    Qt::KeyboardModifiers Modifiers;
    std::vector<int> Images;
};

class ColumnSortClicks : public testing::TestWithParam<TClickCase> {};

std::vector<TColumnDef> ColumnsSortedAs(const std::vector<const char*>& sorts)
{
    const QStringList keys{kDateFieldKey, kTimeFieldKey, QStringLiteral("R150CT2CN3"), QStringLiteral("R151CT6CN1")};
    std::vector<TColumnDef> columns(sorts.size());
    for (std::size_t i = 0; i < sorts.size(); ++i) {
        columns[i].Key = keys[int(i)];
        const QString sort = QString::fromLatin1(sorts[i]);
        if (sort == QLatin1String("-"))
            continue;
        columns[i].State.SetSortPosition(sort.left(sort.size() - 1).toInt());
        columns[i].State.SetSortDirection(sort.endsWith(QLatin1Char('d')) ? TColumnState::sdDescending
                                                                          : TColumnState::sdAscending);
    }
    return columns;
}

TEST_P(ColumnSortClicks, LeaveTheSortImagesOfTheirRanks)
{
    const TClickCase& c = GetParam();
    std::vector<TColumnDef> columns = ColumnsSortedAs(c.Before);
    std::vector<TColumnDef*> list;
    for (TColumnDef& column : columns)
        list.push_back(&column);
    ClickColumnSort(list, columns[std::size_t(c.Clicked)], SortClickOf(c.Modifiers));
    EXPECT_EQ(SortHeaderImages(list), c.Images);
    // A column without a position has no direction and back.
    for (const TColumnDef& column : columns)
        EXPECT_EQ(column.State.GetSortPosition() == 0, column.State.GetSortDirection() == TColumnState::sdNotSorted);
}

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

INSTANTIATE_TEST_SUITE_P(
    Table, ColumnSortClicks,
    testing::Values(
        TClickCase{"ShiftAddsTimeBehindDate", {"1a", "-", "-", "-"}, 1, kShift, {2, 3, -1, -1}},
        // Date moves behind Time and turns: image 3 + 11.
        TClickCase{"ShiftOnDateMovesItLastDescending", {"1a", "2a", "-", "-"}, 0, kShift, {14, 2, -1, -1}},
        TClickCase{"CtrlOnTheOnlySortColumnLeavesNoImage", {"1a", "-", "-", "-"}, 0, kCtrl, {-1, -1, -1, -1}},
        TClickCase{"CtrlRemovesOneOfTwo", {"1a", "2d", "-", "-"}, 0, kCtrl, {-1, 12, -1, -1}},
        TClickCase{"APlainClickSortsByThatColumnAlone", {"1a", "2d", "3a", "-"}, 3, kNone, {-1, -1, -1, 1}},
        TClickCase{"APlainClickOnTheSortColumnTurnsIt", {"1a", "-", "-", "-"}, 0, kNone, {12, -1, -1, -1}},
        TClickCase{"APlainClickOnADescendingColumnTurnsItBack", {"-", "1d", "-", "-"}, 1, kNone, {-1, 1, -1, -1}},
        // Ctrl and Shift together count as neither.
        TClickCase{"CtrlShiftIsAPlainClick", {"1a", "2a", "-", "-"}, 2, kCtrl | kShift, {-1, -1, 1, -1}},
        TClickCase{"GapsInThePositionsRankInOrder", {"7a", "-", "3d", "-"}, 3, kShift, {3, -1, 13, 4}}),
    [](const testing::TestParamInfo<TClickCase>& info) { return std::string(info.param.Name); });

TEST(PontalDataLogColumns, BeyondNineSortColumnsTheImageIsThePlusOne)
{
    std::vector<TColumnDef> columns(11);
    std::vector<TColumnDef*> list;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        columns[i].State.SetSortPosition(int(i) + 1);
        columns[i].State.SetSortDirection(i == 10 ? TColumnState::sdDescending : TColumnState::sdAscending);
        list.push_back(&columns[i]);
    }
    const std::vector<int> images = SortHeaderImages(list);
    EXPECT_EQ(images[0], 2);
    EXPECT_EQ(images[8], 10);
    EXPECT_EQ(images[9], 11);
    EXPECT_EQ(images[10], 22);
}

// A long list whose every cell counts the rows asked for: a short text, a long one far down.
class TCountedRows : public QAbstractTableModel {
public:
    static constexpr int kRows = 10000;
    static constexpr int kLongRow = 9000;
    int rowCount(const QModelIndex& = {}) const override { return kRows; }
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        Asked.insert(index.row());
        return index.row() == kLongRow ? QString(80, QLatin1Char('W')) : QStringLiteral("1");
    }
    mutable QSet<int> Asked;
};

// A column is measured over the rows in sight, those a hidden list would show from the top: the
// page's values out of those held are read from the database.
TEST(PontalDataLogColumns, AColumnIsMeasuredOverTheRowsInSightShownOrHidden)
{
    TCountedRows model;
    QTableView list;
    list.setModel(&model);
    list.resize(300, 200);
    // As the page's list: the view's own measure then takes the rows in sight, or every row when hidden.
    list.horizontalHeader()->setResizeContentsPrecision(0);
    const int screenful = list.viewport()->height() / list.verticalHeader()->minimumSectionSize() + 1;
    const int top = ColumnContentWidth(list, 0);
    EXPECT_LE(model.Asked.size(), screenful);
    EXPECT_TRUE(model.Asked.contains(0));

    list.show();
    list.scrollTo(model.index(TCountedRows::kLongRow, 0));
    QCoreApplication::processEvents();
    model.Asked.clear();
    EXPECT_GT(ColumnContentWidth(list, 0), top);
    EXPECT_TRUE(model.Asked.contains(TCountedRows::kLongRow));
    EXPECT_LE(model.Asked.size(), screenful);
}

// The layout's export directory comes from the configuration.
class PontalDataLogFormState : public TempConfigDir {
protected:
    void SetUp() override
    {
        TempConfigDir::SetUp();
        WriteConfig({});
        RegisterPontalDataLogPage();
    }
    void TearDown() override
    {
        ResetBrowserServices();
        TempConfigDir::TearDown();
    }
};

TEST_F(PontalDataLogFormState, StreamsItsColumnsByKeyAndItsExportPlaceAndReadsBack)
{
    TPontalDataLogFormState state;
    EXPECT_EQ(state.ExportFileName, QStringLiteral("DataLog Export.txt"));
    TColumnState& date = state.TakeColumnState(kDateFieldKey);
    date.Caption = QStringLiteral("Date");
    date.Width = 77;
    date.SetSortPosition(2);
    date.SetSortDirection(TColumnState::sdDescending);
    TColumnState& channel = state.TakeColumnState(QStringLiteral("R150CT2CN3"));
    channel.Caption = QStringLiteral("Battery (V)");
    channel.Alignment = TColumnState::caRight;
    state.ExportDirectory = QStringLiteral("/tmp/exports/");
    state.ExportFileName = QStringLiteral("group.csv");

    const std::unique_ptr<TViewFormState> read = StreamViewState(state, vpPontalDataLog);
    const auto* back = dynamic_cast<const TPontalDataLogFormState*>(read.get());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->ColumnStates.size(), 2u);
    const TColumnState* readDate = back->FindColumnState(kDateFieldKey);
    ASSERT_TRUE(readDate);
    EXPECT_EQ(readDate->Caption, QStringLiteral("Date"));
    EXPECT_EQ(readDate->Width, 77);
    EXPECT_EQ(readDate->GetSortPosition(), 2);
    EXPECT_EQ(readDate->GetSortDirection(), TColumnState::sdDescending);
    EXPECT_EQ(back->FindColumnState(QStringLiteral("R150CT2CN3"))->Alignment, TColumnState::caRight);
    EXPECT_EQ(back->ExportDirectory, QStringLiteral("/tmp/exports/"));
    EXPECT_EQ(back->ExportFileName, QStringLiteral("group.csv"));
    // A copy is deep.
    std::unique_ptr<TPontalDataLogFormState> copy = back->CloneState();
    copy->TakeColumnState(kDateFieldKey).Width = 1;
    EXPECT_EQ(back->FindColumnState(kDateFieldKey)->Width, 77);
}

TEST_F(PontalDataLogFormState, ASortEntryOfAnotherClassFailsTheRead)
{
    QByteArray bytes;
    {
        TWriter writer(bytes);
        writer.WriteListBegin();
        writer.WriteIdent(QStringLiteral("TColumnState"));
        writer.WriteListEnd();
    }
    TReader reader(bytes);
    EXPECT_THROW(ReadViewState(vpPontalDataLog, reader), EReadError);
}

// The Date and Time columns travel between the two views' states, in both directions.
TEST_F(PontalDataLogFormState, DateAndTimeWidthsAndASingleSortOnThemAreSharedWithTheDataLogView)
{
    TPontalDataLogFormState layout;
    layout.TakeColumnState(kDateFieldKey).Width = 81;
    TColumnState& time = layout.TakeColumnState(kTimeFieldKey);
    time.Width = 55;
    time.SetSortPosition(1);
    time.SetSortDirection(TColumnState::sdDescending);
    TDataLogFormState old;
    old.ColumnWidths.insert(QStringLiteral("Bus Voltage"), 90);
    old.SortSpec.AddInteger(kSortAscending, 18);
    GiveDateAndTimeToDataLogState(layout, kTimeFieldKey, old);
    EXPECT_EQ(old.ColumnWidths.value(QStringLiteral("Date")), 81);
    EXPECT_EQ(old.ColumnWidths.value(QStringLiteral("Time")), 55);
    EXPECT_EQ(old.ColumnWidths.value(QStringLiteral("Bus Voltage")), 90);
    ASSERT_EQ(old.SortSpec.Count(), 1);
    EXPECT_EQ(old.SortSpec.GetString(0), kSortDescending);
    EXPECT_EQ(old.SortSpec.GetInteger(0), kTimeColumn);
    // Several sort keys, or a channel sorting first here: the sort stays the view's own.
    old.SortSpec.AddInteger(kSortAscending, 18);
    GiveDateAndTimeToDataLogState(layout, kTimeFieldKey, old);
    EXPECT_EQ(old.SortSpec.Count(), 2);
    TDataLogFormState single;
    single.SortSpec.AddInteger(kSortAscending, 18);
    GiveDateAndTimeToDataLogState(layout, QStringLiteral("R150CT2CN3"), single);
    EXPECT_EQ(single.SortSpec.GetInteger(0), 18);

    // Back: a layout without columns gets a Date first ascending and a Time unsorted; the single
    // sort on Date makes Date the only sort column.
    TPontalDataLogFormState fresh;
    fresh.TakeColumnState(QStringLiteral("R150CT2CN3")).SetSortPosition(1);
    TDataLogFormState device;
    device.ColumnWidths.insert(QStringLiteral("Date"), 101);
    device.ColumnWidths.insert(QStringLiteral("Time"), 102);
    device.SortSpec.AddInteger(kSortDescending, kDateColumn);
    TakeDateAndTimeFromDataLogState(fresh, device);
    EXPECT_EQ(fresh.FindColumnState(kDateFieldKey)->Width, 101);
    EXPECT_EQ(fresh.FindColumnState(kDateFieldKey)->GetSortPosition(), 1);
    EXPECT_EQ(fresh.FindColumnState(kDateFieldKey)->GetSortDirection(), TColumnState::sdDescending);
    EXPECT_EQ(fresh.FindColumnState(kTimeFieldKey)->Width, 102);
    EXPECT_EQ(fresh.FindColumnState(kTimeFieldKey)->GetSortPosition(), 0);
    EXPECT_EQ(fresh.FindColumnState(QStringLiteral("R150CT2CN3"))->GetSortPosition(), 0);
    // A sort on another column of the device view changes nothing here.
    device.SortSpec.Clear();
    device.SortSpec.AddInteger(kSortAscending, 18);
    fresh.TakeColumnState(QStringLiteral("R150CT2CN3")).SetSortPosition(2);
    TakeDateAndTimeFromDataLogState(fresh, device);
    EXPECT_EQ(fresh.FindColumnState(QStringLiteral("R150CT2CN3"))->GetSortPosition(), 2);
}

}  // namespace
}  // namespace ovd::test
