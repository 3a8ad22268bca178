// End to end: a test query over the AllEvents procedure of an upgraded embedded database, seeded
// through the facade's event writers, fills a real list view under each kind of restriction; new
// rows arrive through new-row reads, a header click sorts, and a Refresh queued while a new-row
// read runs leaves exactly the rows of the restriction.

#include "views/QueryTestBase.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/MessageFrm.h"
#include "i18n/forms/ModalSafety.h"
#include "views/FilterObject.h"
#include "views/forms/DataFilterFrm.h"
#include "views/forms/QueryExport.h"
#include "views/forms/QueryListView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <QHeaderView>
#include <QTest>

namespace ovd::test {
namespace {

// Builds on the base fixture with four events and a visible list view over the same Query. Three
// events carry ages of 0.5, 1.5 and 5 days, and the fourth has the fixed time 2025-06-01 12:00, so
// restrictions by age and by date range pick different rows.
class QueryListEndToEndTest : public QueryTestBase {
protected:
    void SetUp() override
    {
        QueryTestBase::SetUp();
        Seed(105, 0.5);
        Seed(106, 1.5);
        Seed(105, 5.0);
        GetDBQueuer().LogRealTimeClockSet(106, -1, EncodeDate(2025, 6, 1) + EncodeTime(12, 0, 0));
        // The rows have to be in the database before a test reads, or the row counts below would
        // depend on timing.
        WaitForWriter();
        View = std::make_unique<TQueryListView>(*Query);
        View->resize(700, 300);
        View->show();
    }
    void TearDown() override
    {
        // The view was built on *Query, so it goes before the base class tears down the rest.
        View.reset();
        QueryTestBase::TearDown();
    }
    // Replaces the query's restriction and reads again, returning only when the query is idle, so
    // callers can look at the model at once. A failed wait leaves just this method, and the
    // calling test carries on with its own checks.
    void Read(const TRestrictionState& restriction)
    {
        *Query->Restriction = restriction;
        Query->Refresh();
        ASSERT_TRUE(WaitIdle());
    }
    // The Date and Rps cells of every row as the view's model shows them.
    QStringList Cells() const
    {
        // Each entry starts with an ISO date, so comparing two entries as strings also orders them
        // by day. The sorting test relies on this.
        QStringList rows;
        const QAbstractItemModel& model = *View->model();
        for (int row = 0; row < model.rowCount(); ++row)
            rows << model.index(row, 0).data().toString() + QLatin1Char(' ') + model.index(row, 4).data().toString();
        return rows;
    }
    void ClickHeader(int section, Qt::KeyboardModifiers modifiers = {})
    {
        // Sends a real mouse click 5 pixels inside the left edge of the section. The position is
        // in viewport coordinates, so it has to go to the header's viewport and not to the header
        // itself.
        QHeaderView* header = View->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers,
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }

    std::unique_ptr<TQueryListView> View;
};

TEST_F(QueryListEndToEndTest, EachRestrictionShowsItsRows)
{
    // With kind 1, Days reaches back from now: 2 days catch the events aged 0.5 and 1.5, and 7
    // days add the one aged 5. Kind 0 gives all four although Days is 2. Kind 2 uses From and To:
    // the range from May 31 to June 2 holds only the clock event, and the one starting on June 2
    // misses it.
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
        // Only the clock event has a fixed date, so its row is the one that can be compared as
        // full text.
        if (c.Rows == 1) {
            EXPECT_EQ(Cells(), QStringList({QStringLiteral("2025-06-01 one-o-six")}));
        }
    }
    // The default restriction gives two rows, as kind 1 with 2 days does. The older one, from 106,
    // comes first because the list starts out ascending by Date. The dates move with the clock, so
    // just the Rps ending is checked.
    Read(TRestrictionState());
    const QStringList cells = Cells();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_TRUE(cells[0].endsWith(QStringLiteral(" one-o-six")));
    EXPECT_EQ(View->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Date"));
    // With the variable set, a picture of the view is saved to that folder for looking at; no
    // check depends on it.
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
    // The list is already ascending by Date, so the first click turns the order round.
    ClickHeader(0);
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(Cells(), descending);
    EXPECT_EQ(View->model()->headerData(0, Qt::Horizontal, TQueryListModel::kImageIndexRole).toInt(), 12);
    // By Rps, then by Date descending.
    ClickHeader(4);
    // Shift keeps Rps as the first key and adds Date as the second, ascending at first. The next
    // Shift click flips only Date: the two one-o-five rows change places, and the Date image index
    // goes from 3 to 14.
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
    // Reads just what was added: the new event from 106 joins the two rows already shown, with no
    // Refresh.
    Query->FetchNewRecords();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(View->model()->rowCount(), 3);

    // A new-row read that waits inside its first row while a Refresh is queued behind it.
    Seed(105, 0.1);
    WaitForWriter();
    // The hold is set before the read starts, and WaitUntilHeld confirms that the read is under
    // way before Refresh is called. Releasing the row any earlier could let the read finish first,
    // and the two would never overlap.
    HoldNextRow();
    Query->FetchNewRecords();
    ASSERT_TRUE(WaitUntilHeld());
    Query->Refresh();
    ReleaseRow();
    ASSERT_TRUE(WaitIdle());
    QList<int> shown = Query->Shown();
    EXPECT_EQ(shown.size(), 4);
    // adjacent_find compares neighbours only, so the copy is sorted first. A row delivered by both
    // the new-row read and the Refresh would show up here as a pair.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
    EXPECT_EQ(View->model()->rowCount(), 4);
}

// Filtered through the real editor, then the displayed rows exported and read back.
TEST_F(QueryListEndToEndTest, AFilterFromTheEditorAndTheExportOfTheDisplayedRows)
{
    TModalSafety safety;
    auto dictionary = OpenDictionary({}, 1);
    // Set before seeding, so that the new event carries this user name and the "contains 'dmi'"
    // condition has one row to find.
    User.Name = QStringLiteral("Admin");
    Seed(105, 0.2);
    WaitForWriter();
    TRestrictionState all;
    all.Kind = 0;
    Read(all);
    ASSERT_EQ(View->model()->rowCount(), 5);

    auto dialog = CreateForm<TDataFilterForm>();
    dialog->LoadQuery(*Query);
    dialog->show();
    // Chooses by the visible text. A text that is not in the list gives index -1, which clears the
    // combo box, so a renamed entry shows up only in the later checks.
    const auto pick = [&](const char* field, const char* op) {
        dialog->FieldCombo->setCurrentIndex(dialog->FieldCombo->findText(QString::fromLatin1(field)));
        dialog->OperatorCombo->setCurrentIndex(dialog->OperatorCombo->findText(QString::fromLatin1(op)));
    };
    pick("Time", "is equal to");
    dialog->TimePicker->setTime(QTime(12, 0, 0));
    dialog->AddBtn->click();
    pick("User ID", "contains");
    QTest::keyClicks(dialog->ValueEdit, QStringLiteral("dmi"));
    dialog->AddBtn->click();
    dialog->OrRadio->click();
    dialog->OKBtn->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    // Works on the rows already read, so the model can be checked without waiting. Each condition
    // matches one row: 12:00:00 the clock event, 'dmi' the event seeded as Admin. Joined by "or",
    // they leave two of the five.
    Query->ApplyFilterAndSort();
    EXPECT_EQ(Query->Conditions->GetDescription(),
              QStringLiteral("Time is equal to 12:00:00 or User ID contains 'dmi'"));
    ASSERT_EQ(View->model()->rowCount(), 2);
    EXPECT_EQ(View->model()->index(0, 0).data().toString(), QStringLiteral("2025-06-01"));
    EXPECT_EQ(View->model()->index(1, 3).data().toString(), QStringLiteral("Admin"));

    QTemporaryDir dir;
    const QString fileName = dir.path() + QStringLiteral("/shown.csv");
    ASSERT_TRUE(ExportQueryRows(*Query, fileName, TDataQuery::esDisplayed));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 12);
    // The exported rows start at index 6 of the lines, so row 0 is lines[6] and row 1 is lines[7].
    // Each begins with an empty field before the columns, hence the empty first entry in the
    // expected list.
    for (int row = 0; row < 2; ++row) {
        QStringList shown{QString()};
        for (int column = 0; column < View->model()->columnCount(); ++column)
            shown << View->model()->index(row, column).data().toString();
        EXPECT_EQ(lines[6 + row], TDataQuery::JoinExportFields(shown));
    }
    EXPECT_EQ(lines[11], QStringLiteral("Filter : ,Time is equal to 12:00:00 or User ID contains 'dmi'"));

    // Into a folder that does not exist: the error box names code 3, and no file is left.
    const QString missing = dir.path() + QStringLiteral("/none/shown.csv");
    // Shared with the handler, so the text lives as long as either side needs it. The handler has
    // to be in place before the export, because the modal box holds up the call until it is
    // answered.
    auto seen = std::make_shared<QString>();
    AnswerModal([seen](QWidget* w) {
        auto* box = qobject_cast<TIvMessageForm*>(w);
        ASSERT_NE(box, nullptr);
        *seen = box->Message()->text();
        box->DefaultButton()->click();
    });
    EXPECT_FALSE(ExportQueryRows(*Query, missing, TDataQuery::esDisplayed));
    EXPECT_TRUE(seen->contains(QStringLiteral("'Path not found (3)' occured while trying to export data to ") + missing));
    EXPECT_FALSE(QFile::exists(missing));
}

}  // namespace
}  // namespace ovd::test
