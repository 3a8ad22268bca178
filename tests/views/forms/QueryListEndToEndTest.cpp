// End to end: a test query over the AllEvents procedure of an upgraded embedded database, seeded
// through the facade's event writers, fills a real list view under each kind of restriction; new
// rows arrive through new-row reads, a header click sorts, and a Refresh queued while a new-row
// read runs leaves exactly the rows of the restriction.

#include "views/QueryTestBase.h"
#include "views/forms/QueryListView.h"

#include <QHeaderView>
#include <QTest>

namespace ovd::test {
namespace {

class QueryListEndToEndTest : public QueryTestBase {
protected:
    void SetUp() override
    {
        QueryTestBase::SetUp();
        Seed(105, 0.5);
        Seed(106, 1.5);
        Seed(105, 5.0);
        GetDBQueuer().LogRealTimeClockSet(106, -1, EncodeDate(2025, 6, 1) + EncodeTime(12, 0, 0));
        WaitForWriter();
        View = std::make_unique<TQueryListView>(*Query);
        View->resize(700, 300);
        View->show();
    }
    void TearDown() override
    {
        View.reset();
        QueryTestBase::TearDown();
    }
    void Read(const TRestrictionState& restriction)
    {
        *Query->Restriction = restriction;
        Query->Refresh();
        ASSERT_TRUE(WaitIdle());
    }
    // The Date and Rps cells of every row as the view's model shows them.
    QStringList Cells() const
    {
        QStringList rows;
        const QAbstractItemModel& model = *View->model();
        for (int row = 0; row < model.rowCount(); ++row)
            rows << model.index(row, 0).data().toString() + QLatin1Char(' ') + model.index(row, 4).data().toString();
        return rows;
    }
    void ClickHeader(int section, Qt::KeyboardModifiers modifiers = {})
    {
        QHeaderView* header = View->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers,
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }

    std::unique_ptr<TQueryListView> View;
};

TEST_F(QueryListEndToEndTest, EachRestrictionShowsItsRows)
{
    struct TCase {
        int Kind;
        int Days;
        TDateTime From;
        TDateTime To;
        int Rows;
    } cases[] = {
        {1, 2, 0, 0, 2},
        {1, 7, 0, 0, 3},
        {0, 2, 0, 0, 4},
        {2, 2, EncodeDate(2025, 5, 31), EncodeDate(2025, 6, 2), 1},
        {2, 2, EncodeDate(2025, 6, 2), EncodeDate(2025, 6, 3), 0},
    };
    for (const TCase& c : cases) {
        TRestrictionState r;
        r.Kind = c.Kind;
        r.Days = c.Days;
        r.From = c.From;
        r.To = c.To;
        Read(r);
        EXPECT_EQ(View->model()->rowCount(), c.Rows) << c.Kind << " " << c.Days;
        if (c.Rows == 1)
            EXPECT_EQ(Cells(), QStringList({QStringLiteral("2025-06-01 one-o-six")}));
    }
    Read(TRestrictionState());
    const QStringList cells = Cells();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_TRUE(cells[0].endsWith(QStringLiteral(" one-o-six")));
    EXPECT_EQ(View->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Date"));
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty())
        View->grab().save(out + QStringLiteral("/QueryListView.png"));
}

TEST_F(QueryListEndToEndTest, HeaderClicksSortTheList)
{
    TRestrictionState all;
    all.Kind = 0;
    Read(all);
    const QStringList ascending = Cells();
    ASSERT_EQ(ascending.size(), 4);
    ClickHeader(0);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(Cells(), descending);
    EXPECT_EQ(View->model()->headerData(0, Qt::Horizontal, TQueryListModel::kImageIndexRole).toInt(), 12);
    // By Rps, then by Date descending.
    ClickHeader(4);
    ClickHeader(0, Qt::ShiftModifier);
    const QStringList byRps = Cells();
    EXPECT_TRUE(byRps[0].endsWith(QStringLiteral(" one-o-five")));
    EXPECT_TRUE(byRps[1].endsWith(QStringLiteral(" one-o-five")));
    EXPECT_LT(byRps[0], byRps[1]);
    EXPECT_EQ(View->model()->headerData(4, Qt::Horizontal, TQueryListModel::kImageIndexRole).toInt(), 2);
    EXPECT_EQ(View->model()->headerData(0, Qt::Horizontal, TQueryListModel::kImageIndexRole).toInt(), 3);
    ClickHeader(0, Qt::ShiftModifier);
    EXPECT_GT(Cells()[0], Cells()[1]);
    EXPECT_EQ(View->model()->headerData(0, Qt::Horizontal, TQueryListModel::kImageIndexRole).toInt(), 14);
    // Ctrl on the last keys brings back the ascending Date sort.
    ClickHeader(0, Qt::ControlModifier);
    ClickHeader(4, Qt::ControlModifier);
    EXPECT_EQ(Cells(), ascending);
}

TEST_F(QueryListEndToEndTest, NewRowsArriveAndAQueuedRefreshLeavesTheRestrictionsRows)
{
    Read(TRestrictionState());
    ASSERT_EQ(View->model()->rowCount(), 2);
    Seed(106, 0.25);
    WaitForWriter();
    Query->FetchNewRecords();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(View->model()->rowCount(), 3);

    // A new-row read that waits inside its first row while a Refresh is queued behind it.
    Seed(105, 0.1);
    WaitForWriter();
    std::promise<void> inside;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto armed = std::make_shared<std::atomic<bool>>(true);
    Query->OnRowCreated = [&inside, released, armed](TTestQuery&) {
        if (armed->exchange(false)) {
            inside.set_value();
            released.wait();
        }
    };
    Query->FetchNewRecords();
    auto reached = inside.get_future();
    ASSERT_TRUE(WaitFor([&reached] { return reached.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    Query->Refresh();
    release.set_value();
    ASSERT_TRUE(WaitIdle());
    QList<int> shown = Query->Shown();
    EXPECT_EQ(shown.size(), 4);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
    EXPECT_EQ(View->model()->rowCount(), 4);
}

}  // namespace
}  // namespace ovd::test
