// The query's in-memory work: filtering and sorting, the bisected insert of new rows, the header's
// sort clicks and images, coded ids, the selection's clones and the owner-data model.

#include "TestQuery.h"
#include "views/FilterObject.h"

#include <QItemSelectionModel>
#include <algorithm>
#include <numeric>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Accepts rows whose event id is odd.
class TOddRows : public TFilterObject {
public:
    using TFilterObject::TFilterObject;
    // The cast is unchecked, so this filter fits only queries whose rows are TTestRecord. A
    // negative odd id has the remainder -1 and would be rejected; the ids filtered here run from 1
    // to 6.
    bool IsAccepted(const TDataRecord& row, const TDataQuery&) const override
    {
        return static_cast<const TTestRecord&>(row).EventId % 2 == 1;
    }
    QString GetDescription() const override { return QStringLiteral("odd"); }
    std::unique_ptr<TFilterObjectState> CreateState() const override { return nullptr; }
    void ApplyState(const TFilterObjectState&) override {}
    std::unique_ptr<TFilterObject> CreateCopy() const override { return std::make_unique<TOddRows>(Query); }
};

class DataQueryTest : public ::testing::Test {
protected:
    void SetUp() override { BuildLookupOrders(); }
    // Replaces the whole specification, then filters and sorts at once. The first pair is the
    // leading key and later ones break its ties. A pair names the column first, while an entry of
    // SortSpec takes the letter as its text and the column as its number.
    void Sort(std::initializer_list<std::pair<int, const char*>> keys)
    {
        Query.SortSpec.Clear();
        for (const auto& [column, direction] : keys)
            Query.SortSpec.AddInteger(QString::fromLatin1(direction), column);
        Query.ApplyFilterAndSort();
    }
    // The list goes by position in the header, not by column id: column 6 stands at index 2 and
    // column 42 at index 7.
    QList<int> Images() const
    {
        QList<int> images;
        for (int section = 0; section < Query.Model().columnCount(); ++section)
            images << Query.Model().HeaderImage(section);
        return images;
    }

    TTestQuery Query;
};

TEST_F(DataQueryTest, SortsByEachKindWithLaterKeysBreakingTies)
{
    Query.CreateColumns();
    // The arguments are the event id, the stamp (column 1), the user (column 4) and the event type
    // (column 6).
    Query.Add(1, 3.0, QStringLiteral("b"), 5);
    Query.Add(2, 1.0, QStringLiteral("a"), 6);
    Query.Add(3, 2.0, QStringLiteral("b"), 1);
    Query.Add(4, std::nan(""), QStringLiteral("c"), 3);
    Sort({{1, "I"}});
    EXPECT_EQ(Query.Shown(), QList<int>({4, 2, 3, 1}));  // a NaN sorts as 0
    Sort({{1, "D"}});
    EXPECT_EQ(Query.Shown(), QList<int>({1, 3, 2, 4}));
    // Column 4 leads, so "a" puts row 2 first and "c" puts row 4 last. Rows 1 and 3 tie on "b",
    // and the descending stamp sets 3.0 before 2.0.
    Sort({{4, "I"}, {1, "D"}});
    EXPECT_EQ(Query.Shown(), QList<int>({2, 1, 3, 4}));
    // Event types sort by name: "Ovidane Startup", "Rectifier Alarm", "System Alarm", "User Logon".
    Sort({{6, "I"}});
    // Rows 3, 2, 1 and 4 have the types 1, 6, 5 and 3. Sorting by these codes would give 3, 4, 1,
    // 2, so the expected order can only come from the names.
    EXPECT_EQ(Query.Shown(), QList<int>({3, 2, 1, 4}));
    // A key on a column this kind lacks is ignored.
    Sort({{17, "I"}, {1, "I"}});
    EXPECT_EQ(Query.Shown(), QList<int>({4, 2, 3, 1}));
}

TEST_F(DataQueryTest, TextsEqualOnlyByteForByte)
{
    TTestRecord a;
    TTestRecord b;
    a.UserId = QStringLiteral("abc");
    b.UserId = QStringLiteral("abc");
    a.Stamp = 1;
    b.Stamp = 2;
    // SortFields is set directly, so the comparison is tested without columns or a specification.
    // Each entry holds the column, whether it descends and the kind of value.
    Query.SortFields = {{4, false, skText}, {1, false, skFloat}};
    // Equal texts go on to the next key.
    EXPECT_TRUE(Query.IsBefore(a, b));
    EXPECT_TRUE(Query.IsAfter(b, a));
    b.UserId = QStringLiteral("abd");
    // The later key now points the other way, 3 against 2, so a comes before b only if the text
    // decides alone.
    a.Stamp = 3;
    EXPECT_TRUE(Query.IsBefore(a, b));
    EXPECT_FALSE(Query.IsAfter(a, b));
    // Texts the locale calls equal but that differ in bytes stop the walk: neither order, and the
    // later key is not asked.
    b.UserId = QStringLiteral("a\u00ADbc");
    a.UserId = QStringLiteral("abc");
    // Whether the soft hyphen counts depends on the locale's collation, so the check runs only
    // where the two texts do compare equal.
    if (QString::localeAwareCompare(a.UserId, b.UserId) == 0) {
        EXPECT_FALSE(Query.IsBefore(a, b));
        // a.Stamp is 3 and b.Stamp is 2, so going on to the stamp would put a after b. The false
        // shows that the walk stopped at the text.
        EXPECT_FALSE(Query.IsAfter(a, b));
    }
    // Every key equal: neither.
    EXPECT_FALSE(Query.IsBefore(a, a));
    EXPECT_FALSE(Query.IsAfter(a, a));
}

TEST_F(DataQueryTest, FilterShowsOnlyAcceptedRowsInOrder)
{
    Query.CreateColumns();
    // The stamps fall from 9 to 4 as the ids rise, so ascending by date lists the ids backwards,
    // and the filter leaves 5, 3, 1 of them.
    for (int id = 1; id <= 6; ++id)
        Query.Add(id, 10.0 - id);
    // The filter is made without a query; Add has to bind it to the one that owns the list.
    Query.Conditions->Add(std::make_unique<TOddRows>(nullptr));
    EXPECT_EQ(Query.Conditions->GetItem(0).Query, &Query);
    Sort({{1, "I"}});
    EXPECT_EQ(Query.Shown(), QList<int>({5, 3, 1}));
    EXPECT_EQ(Query.Model().rowCount(), 3);
    // Logic is moved off "and" first, so that Clear is seen to reset it as well as to drop the
    // items. With "and" over no item all 6 rows come back.
    Query.Conditions->Logic = TConditionList::lgOr;
    Query.Conditions->Clear();
    EXPECT_EQ(Query.Conditions->Logic, TConditionList::lgAnd);
    Query.ApplyFilterAndSort();
    EXPECT_EQ(Query.Shown().size(), 6);
    // "or" over no item hides every row; a Logic from nowhere too.
    for (int logic : {1, 5}) {
        Query.Conditions->Logic = logic;
        Query.ApplyFilterAndSort();
        EXPECT_TRUE(Query.Shown().isEmpty()) << logic;
    }
}

TEST_F(DataQueryTest, QuickSortOrdersAnyInput)
{
    Query.CreateColumns();
    Query.SortFields = {{1, false, skFloat}};
    std::vector<double> stamps;
    // 7919 % 97 is 62 and 97 is prime, so the first 97 stamps all differ and then repeat. Over 200
    // rows each stamp occurs two or three times, which gives the sort many ties.
    for (int i = 0; i < 200; ++i)
        stamps.push_back((i * 7919) % 97);
    for (int i = 0; i < 200; ++i)
        Query.AddShown(i, stamps[static_cast<std::size_t>(i)]);
    Query.Sort();
    for (int i = 1; i < Query.VisibleCount(); ++i)
        EXPECT_FALSE(Query.IsBefore(*Query.VisibleRow(i), *Query.VisibleRow(i - 1))) << i;
    EXPECT_EQ(Query.VisibleCount(), 200);
}

// The row-by-row comparison the sort keys stand in for: the same quicksort over IsBefore and IsAfter.
void ReferenceSort(const TTestQuery& query, std::vector<std::uint32_t>& rows, int low, int high)
{
    // Both low and high belong to the range, and it must hold at least one row: with 0 and -1 the
    // pivot would be read from an empty list.
    int i = low;
    int j = high;
    // The pivot is held as a row, not as a place, because the swaps below may move its number
    // elsewhere in the list.
    const TRowRef pivot = query.Rows->Row(rows[static_cast<std::size_t>((low + high) / 2)]);
    const auto row = [&](int at) { return query.Rows->Row(rows[static_cast<std::size_t>(at)]); };
    do {
        // The scans need no bounds check: the pivot itself stops both in the first round, and
        // later the rows already exchanged do.
        while (query.IsBefore(*row(i), *pivot))
            ++i;
        while (query.IsAfter(*row(j), *pivot))
            --j;
        // Rows equal to the pivot are swapped too, so the sort is not stable and the place of ties
        // follows from these exact steps. Four equal rows 0, 1, 2, 3 become 3, 2, 1, 0 in the
        // first pass and 2, 3, 0, 1 after the recursion.
        if (i <= j)
            std::swap(rows[static_cast<std::size_t>(i++)], rows[static_cast<std::size_t>(j--)]);
    } while (i <= j);
    if (low < j)
        ReferenceSort(query, rows, low, j);
    if (i < high)
        ReferenceSort(query, rows, i, high);
}

TEST_F(DataQueryTest, KeyedSortOrdersAsComparingTheCellsDoes)
{
    Query.CreateColumns();
    const QStringList users{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("B"), QString(),
                            QStringLiteral("op 2"), QStringLiteral("op 10"), QStringLiteral("\u00e4")};
    // As 7919 % 37 is 1, a stamp is 46000 plus id % 37 quarter days plus id % 3 seconds. It
    // repeats after 111 rows, so rows 0, 111, 222 and 333 tie on it.
    for (int id = 0; id < 400; ++id)
        Query.Add(id, 46000 + (id * 7919 % 37) / 4.0 + (id % 3) / 86400.0, users[(id * 31) % users.size()],
                  (id * 13) % 5);
    const std::vector<std::vector<std::pair<const char*, int>>> specs = {
        {{"I", 4}}, {{"D", 4}, {"I", 1}}, {{"I", 6}, {"D", 4}, {"D", 2}}, {{"D", 1}}, {{"I", 4}, {"I", 6}, {"I", 56}}};
    for (const auto& spec : specs) {
        Query.SortSpec.Clear();
        for (const auto& [text, column] : spec)
            Query.SortSpec.AddInteger(QString::fromLatin1(text), column);
        Query.ApplyFilterAndSort();
        // The reference starts from the row numbers in order of adding. Ties would land elsewhere
        // from another start.
        std::vector<std::uint32_t> expected(Query.Rows->End());
        std::iota(expected.begin(), expected.end(), 0U);
        ReferenceSort(Query, expected, 0, static_cast<int>(expected.size()) - 1);
        // Comparing row numbers instead of values also demands that rows equal on every key end in
        // the same places.
        EXPECT_EQ(Query.VisibleRows, expected) << spec.size() << " keys, first " << spec[0].second;
    }
}

// Rows already in the list's order, as a whole read brings them: strictly ordered ones stay as they
// are, and where equal keys meet the rows are placed as the sort has always placed them.
TEST_F(DataQueryTest, RowsReadInOrderShowAsTheSortPlacesThem)
{
    struct TCase {
        const char* Name;
        int Rows;
        double (*Stamp)(int id);
        const char* Direction;
    };
    // id / 3 is a whole-number division, so ids 0, 1 and 2 share 46000. std::min gives rows 298
    // and 299 one stamp. In the last case row 150 alone drops to 1.0 and has to move to the front.
    const TCase cases[] = {
        {"strictly ascending", 300, [](int id) { return 46000.0 + id; }, "I"},
        {"strictly descending", 300, [](int id) { return 46000.0 - id; }, "D"},
        {"ascending in threes", 300, [](int id) { return 46000.0 + id / 3; }, "I"},
        {"ascending, one tie at the end", 300, [](int id) { return 46000.0 + std::min(id, 298); }, "I"},
        {"ascending, one row out of place", 300, [](int id) { return id == 150 ? 1.0 : 46000.0 + id; }, "I"},
    };
    for (const TCase& c : cases) {
        // Each case needs a query of its own, as the rows added would otherwise stay and mix into
        // the next case.
        TTestQuery query;
        query.CreateColumns();
        for (int id = 0; id < c.Rows; ++id)
            query.Add(id, c.Stamp(id));
        query.SortSpec.AddInteger(QString::fromLatin1(c.Direction), 1);
        query.ApplyFilterAndSort();
        std::vector<std::uint32_t> expected(query.Rows->End());
        std::iota(expected.begin(), expected.end(), 0U);
        ReferenceSort(query, expected, 0, static_cast<int>(expected.size()) - 1);
        EXPECT_EQ(query.VisibleRows, expected) << c.Name;
    }
}

TEST_F(DataQueryTest, InsertSortedFindsThePlaceByBisection)
{
    Query.SortFields = {{1, false, skFloat}};
    struct TCase {
        QList<double> Shown;
        double Stamp;
        // The index expected after the insert. In the last case the middle of seven rows is index
        // 3, whose 4 is equal, so the new row goes to 4 although equal rows run on to index 5.
        int Place;
    } cases[] = {
        {{}, 5, 0},                    // empty: appended
        {{2, 4, 6}, 1, 0},             // before the first
        {{2, 4, 6}, 7, 3},             // after the last
        {{2, 4, 6, 8, 10}, 5, 2},      // between
        {{2, 4, 6, 8, 10}, 9, 4},
        {{2, 4, 6, 8, 10}, 6, 3},      // equal to the middle row: just after it
        {{2, 4, 4, 4, 4, 4, 10}, 4, 4},  // just after the equal row the search reached
    };
    int id = 100;
    for (const TCase& c : cases) {
        // Only the visible list is emptied. The rows of earlier cases stay stored, so a row's
        // number and its place in the list differ.
        Query.VisibleRows.clear();
        for (double stamp : c.Shown)
            Query.AddShown(id++, stamp);
        const std::uint32_t row = Query.IndexOf(Query.Add(id++, c.Stamp));
        Query.InsertSorted(row);
        EXPECT_EQ(Query.VisiblePlaceOf(row), c.Place) << c.Stamp;
    }
}

TEST_F(DataQueryTest, HeaderClicksChangeTheSortSpecification)
{
    const auto spec = [this] {
        QStringList entries;
        for (int i = 0; i < Query.SortSpec.Count(); ++i)
            entries << QStringLiteral("%1%2").arg(Query.SortSpec.GetInteger(i)).arg(Query.SortSpec.GetString(i));
        return entries.join(QLatin1Char(' '));
    };
    Query.SetDefaultSort();
    EXPECT_EQ(spec(), QStringLiteral("1I"));
    // mode: 0 plain, 1 Shift, 2 Ctrl.
    const struct {
        int Column;
        int Mode;
        const char* After;
    } clicks[] = {
        {1, 0, "1D"},            {1, 0, "1I"},           {4, 1, "1I 4I"},      {6, 1, "1I 4I 6I"},
        {4, 1, "1I 4D 6I"},      {4, 0, "4I"},           {5, 0, "5I"},         {2, 1, "5I 2I"},
        {5, 2, "2I"},            {2, 2, "1I"},           {0, 0, "1I"},         {7, 2, "1I"},
    };
    // Each click starts from the result of the one before, so the order of the entries matters.
    // Shift adds a column as the last key, or turns an existing key round in place: 4I becomes 4D
    // between 1I and 6I. Ctrl removes a key, and removing the last one brings back 1I. Column 0
    // changes nothing, nor does Ctrl on a column that is no key.
    for (const auto& click : clicks) {
        Query.SortByColumn(click.Column, click.Mode);
        EXPECT_EQ(spec(), QString::fromLatin1(click.After)) << click.Column << " " << click.Mode;
    }
    EXPECT_EQ(TDataQuery::GetSortModifier(Qt::ShiftModifier), 1);
    EXPECT_EQ(TDataQuery::GetSortModifier(Qt::ControlModifier), 2);
    // A modifier counts only when held alone; two together act as a plain click.
    EXPECT_EQ(TDataQuery::GetSortModifier(Qt::ShiftModifier | Qt::ControlModifier), 0);
    EXPECT_EQ(TDataQuery::GetSortModifier(Qt::ShiftModifier | Qt::AltModifier), 0);
    EXPECT_EQ(TDataQuery::GetSortModifier(Qt::NoModifier), 0);
}

TEST_F(DataQueryTest, SortImagesNumberTheKeys)
{
    Query.CreateColumns();  // positions: 1, 2, 6, 4, 5, 16, 39, 42, 56
    Sort({{1, "I"}});
    EXPECT_EQ(Images(), QList<int>({1, -1, -1, -1, -1, -1, -1, -1, -1}));
    Sort({{1, "D"}});
    // A descending image lies 11 above the ascending one: 1 + 11 = 12.
    EXPECT_EQ(Images()[0], 12);
    Sort({{4, "I"}, {5, "I"}, {6, "D"}});
    // With several keys the numbers begin at 2, as 1 marks a key that stands alone. Column 6,
    // third and descending, gets 4 + 11 = 15.
    EXPECT_EQ(Images(), QList<int>({-1, -1, 15, 2, 3, -1, -1, -1, -1}));
    // The tenth key and later show 11 or 22; columns of no key -1.
    Sort({{17, "I"}, {18, "I"}, {19, "I"}, {20, "I"}, {21, "I"}, {22, "I"}, {23, "I"}, {24, "I"}, {25, "I"},
          {42, "I"}, {56, "D"}});
    // The nine keys ahead of column 42 use up 2 to 10, so it gets 11. Column 56 stays at 11 too,
    // and descending makes that 22.
    EXPECT_EQ(Images()[7], 11);
    EXPECT_EQ(Images()[8], 22);
    // A key on a missing column shows on Date, unless Date has a key of its own ahead of it.
    EXPECT_EQ(Images()[0], 2);
    Sort({{1, "D"}, {17, "I"}});
    EXPECT_EQ(Images()[0], 13);
    EXPECT_EQ(Query.Model().headerData(0, Qt::Horizontal, TQueryListModel::kImageIndexRole).toInt(), 13);
}

TEST_F(DataQueryTest, CodedIdsDecodeTheirBands)
{
    const auto ids = [](std::initializer_list<int> values) {
        TIntList list;
        for (int v : values)
            list.Add(v);
        return list;
    };
    struct TCase {
        TIntList Ids;
        // The thousands of a negative id tell what it carries: -1002 is string 2, -2003 bloc 3,
        // -3004 a count of 4 strings and -4025 25 blocs per string. Below a thousand, as in -3 or
        // -256, it is a group.
        int Group, String, Bloc, StringCount, BlocsPerString;
    };
    // The edges of the bands: -1000 is no group any more, -1999 is still string 999, and -4049
    // gives 49 blocs but -4050 none. A group may stand in either place of two ids, while a third
    // id leaves -1. Of two bloc ids the first counts.
    const TCase cases[] = {
        {ids({105, -256}), 256, 0, 0, 0, 0},
        {ids({105, -3}), 3, 0, 0, 0, 0},
        {ids({-7, 105}), 7, 0, 0, 0, 0},
        {ids({105, 106}), -1, 0, 0, 0, 0},
        {ids({105, -1000}), -1, 0, 0, 0, 0},
        {ids({105, -256, -1}), -1, 0, 0, 0, 0},
        {ids({105, -3004, -4025}), -1, 0, 0, 4, 25},
        {ids({105, -3004, -4025, -1002}), -1, 2, 0, 4, 25},
        {ids({105, -2003, -2001}), -1, 0, 3, 0, 0},
        {ids({105, -4050}), -1, 0, 0, 0, 0},
        {ids({105, -4049}), -1, 0, 0, 0, 49},
        {ids({105, -1999}), -1, 999, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        Query.SetRpsIds(&c.Ids);
        EXPECT_EQ(Query.GetGroupId(), c.Group);
        EXPECT_EQ(Query.GetStringNumber(), c.String);
        EXPECT_EQ(Query.GetBlocNumber(), c.Bloc);
        EXPECT_EQ(Query.GetStringCount(), c.StringCount);
        EXPECT_EQ(Query.GetBlocsPerString(), c.BlocsPerString);
    }
    // The last case left string 999, so the 0 shows that a null list drops what earlier ids had
    // set.
    Query.SetRpsIds(nullptr);
    EXPECT_EQ(Query.GetStringNumber(), 0);
    EXPECT_EQ(Query.GetGroupId(), -1);
}

TEST_F(DataQueryTest, SelectedRowsAreCopiedAsClonesInListOrder)
{
    Query.CreateColumns();
    for (int id = 1; id <= 4; ++id)
        Query.Add(id, id).SetNote(QStringLiteral("note %1\rsecond line").arg(id));
    Sort({{1, "D"}});
    QItemSelectionModel selection(&Query.Model());
    Query.SetSelectionModel(&selection);
    // Row 3 (event 1) is selected before row 0 (event 4), so the order of the copies can only come
    // from the list.
    for (int row : {3, 0})
        selection.select(Query.Model().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Query.CopySelectedRecords();
    ASSERT_EQ(Query.SelectedRecords.size(), 2u);
    const auto& first = static_cast<const TTestRecord&>(*Query.SelectedRecords[0]);
    EXPECT_EQ(first.EventId, 4);
    EXPECT_EQ(first.Note, QStringLiteral("note 4\rsecond line"));
    EXPECT_EQ(first.NoteLine(), QStringLiteral("note 4..."));
    EXPECT_NE(Query.SelectedRecords[0].get(), &*Query.VisibleRow(0));
    EXPECT_EQ(static_cast<const TTestRecord&>(*Query.SelectedRecords[1]).EventId, 1);
    Query.ClearSelectedRecords();
    EXPECT_TRUE(Query.SelectedRecords.empty());
}

TEST_F(DataQueryTest, TheModelShowsTheVisibleRows)
{
    Query.CreateColumns();
    // The stamp is a day number with the time of day as its fraction; columns 1 and 2 show the two
    // parts. Record number -1 gives both the "N/A" of column 56 and the "Local" of column 39.
    Query.Add(1, EncodeDate(2026, 2, 3) + EncodeTime(4, 5, 6), QStringLiteral("op"), 5).RecordNumber = -1;
    Sort({{1, "I"}});
    const TQueryListModel& model = Query.Model();
    EXPECT_EQ(model.columnCount(), 9);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Event Type"));
    const QStringList expected = {QStringLiteral("2026-02-03"), QStringLiteral("04:05:06"), QStringLiteral("System Alarm"),
                                  QStringLiteral("op"), QString(), QString(), QStringLiteral("Local"), QString(),
                                  QStringLiteral("N/A")};
    for (int column = 0; column < 9; ++column)
        EXPECT_EQ(model.data(model.index(0, column), Qt::DisplayRole).toString(), expected[column]) << column;
    EXPECT_EQ(model.data(model.index(0, 0), TQueryListModel::kImageIndexRole).toInt(), 5);
    // Out of range: an empty text and no image.
    EXPECT_EQ(Query.GetCellText(1, 0), QString());
    EXPECT_EQ(Query.GetCellText(-1, 0), QString());
    EXPECT_EQ(Query.GetCellImageIndex(1, 0), -1);
    const auto fields = Query.FillFieldList();
    ASSERT_EQ(fields.size(), 9);
    EXPECT_EQ(fields[3], std::make_pair(QStringLiteral("User ID"), 4));
    EXPECT_TRUE(Query.HasColumn(56));
    EXPECT_FALSE(Query.HasColumn(17));
}

TEST_F(DataQueryTest, ClosingEmptiesTheModelButAQueryGoesWithoutSignals)
{
    // Declared ahead of the query, the counter outlives it; the connected lambda refers to it for
    // as long as the query exists.
    int resets = 0;
    auto query = std::make_unique<TTestQuery>();
    QObject::connect(&query->Model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    query->CancelReads();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(query->Model().rowCount(), 0);
    // A receiver would meet a query half destroyed.
    query.reset();
    EXPECT_EQ(resets, 1);
}

TEST(RecordNumberTest, NullableNumbersAndTheirSources)
{
    EXPECT_EQ(RecordNumberText(-1), QStringLiteral("N/A"));
    EXPECT_EQ(RecordNumberText(-2), QStringLiteral("N/A"));
    EXPECT_EQ(RecordNumberText(0), QStringLiteral("0"));
    EXPECT_EQ(RecordNumberText(42), QStringLiteral("42"));
    // The two negative numbers read alike as text but differ as sources: -2 gives 0 and -1 gives
    // 1.
    EXPECT_EQ(DataSourceOf(-2), 0);
    EXPECT_EQ(DataSourceOf(-1), 1);
    EXPECT_EQ(DataSourceOf(0), 2);
    EXPECT_EQ(DataSourceOf(17), 2);
    EXPECT_EQ(TDataRecord::GetRpsName(-1), QString());
    EXPECT_EQ(TDataRecord::GetRpsName(4711), QStringLiteral("4711"));
}

}  // namespace
}  // namespace ovd::test
