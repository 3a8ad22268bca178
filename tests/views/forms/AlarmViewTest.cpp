// The alarm page over the real global alarm list: its rows (texts, images, acknowledged state),
// which alarms belong to it, the changes the list reports one by one and within a batch (repainted
// once a frame while they pour in), masked alarms, acknowledging with and without a note (an
// alarm gone meanwhile skipped, nothing on Cancel or for a user without the right when it runs),
// deleting notes, the clear-latched warning without the right, its saved state, and columns that
// widen for the rows that come after the first.

#include "app/browser/ModalAnswer.h"
#include "app/pages/UserMainForm.h"
#include "comms/base/CommTimer.h"
#include "devices/framework/CommsSettings.h"
#include "i18n/forms/MemoryDictionary.h"
#include "views/AlarmQuery.h"
#include "views/EventLogTestBase.h"
#include "views/DataNoteManager.h"
#include "views/FilterObject.h"
#include "views/forms/AlarmFrm.h"
#include "views/forms/DataNoteEditorFrm.h"
#include "views/forms/LogViews.h"
#include "views/forms/QueryListView.h"
#include "views/forms/ViewStateStream.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QPaintEvent>
#include <QTest>

namespace ovd::test {
namespace {

// An alarm that clears but stays listed, as a cleared unacknowledged alarm below the clear
// threshold does.
class TClearedAlarm : public TSystemAlarm {
public:
    using TSystemAlarm::TSystemAlarm;
    void ClearListed()
    {
        FActive = false;
        GetGlobalAlarmList().AlarmChanged(*this, true);
    }
};

// A frame's timer that the test fires.
class TFrameTimer : public ICommTimer {
public:
    void Start(int) override { Active = true; }
    void Stop() override { Active = false; }
    bool IsActive() const override { return Active; }
    void Fire()
    {
        Active = false;
        OnTimer();
    }
    bool Active = false;
};

class AlarmViewTest : public EventLogQueryTestBase {
protected:
    void SetUp() override
    {
        EventLogQueryTestBase::SetUp();
        View = CreateForm<TAlarmForm>(nullptr, nullptr);
        TIntList ids;
        ids.Add(105);
        View->SetRpsIds(ids);
        View->ReloadAlarms();
        View->resize(900, 300);
    }
    void TearDown() override
    {
        View.reset();
        EventLogQueryTestBase::TearDown();
    }
    static TAlarm* RaiseWith(const QString& description, int alarmId, TAlarmSeverity severity)
    {
        auto* alarm = new TSystemAlarm(*GetRpsList().FindRps(105), alarmId);
        alarm->SetDescription(description);
        alarm->SetSeverity(severity);
        alarm->SetActivationTime(NowDateTime() - 0.001 * alarmId);
        alarm->Activate(true, -1, false);
        return alarm;
    }
    // The descriptions shown, in order.
    QStringList Shown() const
    {
        QStringList texts;
        const TAlarmQuery& q = View->Query();
        for (int row = 0; row < q.Model().rowCount(); ++row)
            texts << q.GetCellText(row, 5);
        return texts;
    }
    int RowOf(const QString& description) const { return static_cast<int>(Shown().indexOf(description)); }
    // "Spare 1" onwards, each older than the last, in one batch; then the view shown.
    void ShowSpares(int count)
    {
        GetGlobalAlarmList().BeginUpdate();
        for (int id = 1; id <= count; ++id)
            RaiseWith(QStringLiteral("Spare %1").arg(id), id, asMinor);
        GetGlobalAlarmList().EndUpdate();
        View->show();
        Settle();
    }
    // The list lays itself out on a zero timer, then repaints: a few passes settle it.
    static void Settle()
    {
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::processEvents();
    }
    void Select(std::initializer_list<QString> descriptions)
    {
        View->AlarmLV->clearSelection();
        for (const QString& d : descriptions)
            View->AlarmLV->selectionModel()->select(View->Query().Model().index(RowOf(d), 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The list's repaints of rows paced on a clock that moves only when the test says, a frame
    // after the last repaint, and a frame timer the test fires.
    TFrameTimer* PaceRows(qint64& now)
    {
        TFramePacer& pacer = View->AlarmLV->RowsPacer();
        now = pacer.Now() + TFramePacer::kFrameMs;
        auto timer = std::make_unique<TFrameTimer>();
        TFrameTimer* fired = timer.get();
        pacer.SetTimer(std::move(timer));
        pacer.Now = [&now] { return now; };
        return fired;
    }
    // The headers of the columns narrower than the rows in sight need.
    QStringList Clipped() const
    {
        QStringList headers;
        const TQueryListView& list = *View->AlarmLV;
        for (int s = 0; s < list.model()->columnCount(); ++s)
            if (list.columnWidth(s) < list.ColumnFitWidth(s))
                headers << list.model()->headerData(s, Qt::Horizontal).toString();
        return headers;
    }

    std::unique_ptr<TAlarmForm> View;
    TModalSafety Safety;
    std::unique_ptr<TMemoryDictionary> Dictionary = OpenDictionary({}, 1);
};

TEST_F(AlarmViewTest, RowsShowTheAlarmsTextsImagesAndAcknowledgement)
{
    TAlarm* critical = RaiseWith(QStringLiteral("Mains Fail"), 1, asCritical);
    TAlarm* major = RaiseWith(QStringLiteral("Load High"), 2, asMajor);
    auto* minor = new TClearedAlarm(*GetRpsList().FindRps(105), 3);
    minor->SetDescription(QStringLiteral("Door Open"));
    minor->SetSeverity(asMinor);
    minor->SetActivationTime(NowDateTime() - 0.003);
    minor->Activate(true, -1, false);
    critical->Acknowledge();
    minor->ClearListed();
    (void)major;

    const TAlarmQuery& q = View->Query();
    struct TCase {
        QString Description;
        QString Acknowledged, Active, Priority;
        int Image, StateImage;
    } cases[] = {
        {QStringLiteral("Mains Fail"), QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("Critical"), 25, 1},
        {QStringLiteral("Load High"), QStringLiteral("False"), QStringLiteral("True"), QStringLiteral("Major"), 24, 0},
        {QStringLiteral("Door Open"), QStringLiteral("False"), QStringLiteral("False"), QStringLiteral("Minor"), 26, 0},
    };
    ASSERT_EQ(Shown().size(), 3);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Description.toStdString());
        const int row = RowOf(c.Description);
        ASSERT_GE(row, 0);
        // Positions: Date, Time, Location, Rps, Type, Description, Priority, Active, Acknowledged, Notes.
        EXPECT_EQ(q.GetCellText(row, 3), QStringLiteral("one-o-five"));
        EXPECT_EQ(q.GetCellText(row, 4), QStringLiteral("System"));
        EXPECT_EQ(q.GetCellText(row, 6), c.Priority);
        EXPECT_EQ(q.GetCellText(row, 7), c.Active);
        EXPECT_EQ(q.GetCellText(row, 8), c.Acknowledged);
        EXPECT_EQ(q.GetCellImageIndex(row, 0), c.Image);
        EXPECT_EQ(q.GetCellImageIndex(row, 1), -1);
        EXPECT_EQ(q.GetItemStateImage(row), c.StateImage);
        EXPECT_EQ(q.VisibleRow(row)->GetFieldInteger(37), c.Acknowledged == QStringLiteral("True") ? 1 : 0);
    }
    // Rows sort by activation time by default: the oldest (highest id here) first.
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Door Open"), QStringLiteral("Load High"), QStringLiteral("Mains Fail")}));
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (!out.isEmpty()) {
        View->show();
        View->grab().save(out + QStringLiteral("/AlarmView.png"));
    }
}

TEST_F(AlarmViewTest, AMaskedAlarmIsNeverShownAndOneThatBecomesMaskedLeaves)
{
    TAlarm* shown = RaiseWith(QStringLiteral("Load High"), 1, asMajor);
    auto* masked = new TSystemAlarm(*GetRpsList().FindRps(105), 2);
    masked->SetDescription(QStringLiteral("Masked"));
    masked->SetMasked(true);
    masked->Activate(true, -1, false);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Load High")});
    // Masked while active counts as acknowledged on a row.
    EXPECT_TRUE(AlarmShownAcknowledged(*masked));

    shown->SetMasked(true);
    GetGlobalAlarmList().AlarmChanged(*shown, true);
    EXPECT_TRUE(Shown().isEmpty());
    View->ReloadAlarms();
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(AlarmViewTest, MembershipByDeviceAndForPontalAlarmsByNodeOrGroup)
{
    TRps& pontal = *GetRpsList().FindRps(106);
    TSystemAlarm plain(*GetRpsList().FindRps(105), 1);
    TPontalAlarm grouped(pontal, 2, 105);
    grouped.SetGroupId(3);
    struct TCase {
        std::vector<int> Ids;
        bool Plain, Pontal;
    } cases[] = {
        {{105}, true, false},
        {{106}, false, false},
        {{106, -256}, false, true},
        {{106, -3}, false, true},
        {{106, -4}, false, false},
        {{105, 106, -256}, true, true},
    };
    for (const TCase& c : cases) {
        TIntList ids;
        for (int id : c.Ids)
            ids.Add(id);
        View->SetRpsIds(ids);
        EXPECT_EQ(View->IsForThisView(plain), c.Plain) << c.Ids.size();
        EXPECT_EQ(View->IsForThisView(grouped), c.Pontal) << c.Ids.size();
    }
}

TEST_F(AlarmViewTest, ChangesOneByOneAndWithinABatch)
{
    TAlarm* first = RaiseWith(QStringLiteral("Load High"), 1, asMajor);
    RaiseWith(QStringLiteral("Mains Fail"), 2, asCritical);
    ASSERT_EQ(Shown().size(), 2);
    TQueryListModel& model = View->Query().Model();

    // A change that keeps the row's place repaints that row alone.
    QSignalSpy repainted(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    View->BeginAlarmBatch();
    first->SetNote(QStringLiteral("looked at"));
    View->AlarmChanged(*first);
    EXPECT_EQ(repainted.count(), 1);
    EXPECT_EQ(reset.count(), 0);

    // Within a batch a new alarm is filed but the list is not redrawn until the batch ends.
    GetGlobalAlarmList().BeginUpdate();
    RaiseWith(QStringLiteral("Door Open"), 3, asMinor);
    EXPECT_EQ(model.rowCount(), 2);
    GetGlobalAlarmList().EndUpdate();
    EXPECT_EQ(Shown().size(), 3);

    // Removed from the list: gone from the view.
    first->RemoveAndFree();
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Door Open"), QStringLiteral("Mains Fail")}));
}

TEST_F(AlarmViewTest, ABatchMovesOnlyItsOwnRowsAndKeepsTheSelectionAndTheOtherRows)
{
    // Oldest first: Fuse Blown, Door Open, Mains Fail, Load High.
    TAlarm* load = RaiseWith(QStringLiteral("Load High"), 1, asMajor);
    RaiseWith(QStringLiteral("Mains Fail"), 2, asCritical);
    TAlarm* door = RaiseWith(QStringLiteral("Door Open"), 3, asMinor);
    RaiseWith(QStringLiteral("Fuse Blown"), 4, asMinor);
    Select({QStringLiteral("Fuse Blown"), QStringLiteral("Mains Fail"), QStringLiteral("Load High")});
    const TAlarmQuery& q = View->Query();
    const TDataRecord* fuse = &*q.VisibleRow(RowOf(QStringLiteral("Fuse Blown")));
    const TDataRecord* mains = &*q.VisibleRow(RowOf(QStringLiteral("Mains Fail")));
    QSignalSpy reset(&q.Model(), &QAbstractItemModel::modelReset);

    // One batch adds a row, removes one and moves a selected one to the top.
    GetGlobalAlarmList().BeginUpdate();
    RaiseWith(QStringLiteral("Rectifier Fail"), 5, asMajor);
    door->RemoveAndFree();
    load->SetActivationTime(NowDateTime() - 1);
    GetGlobalAlarmList().AlarmChanged(*load, false);
    GetGlobalAlarmList().EndUpdate();

    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Load High"), QStringLiteral("Rectifier Fail"), QStringLiteral("Fuse Blown"),
                                    QStringLiteral("Mains Fail")}));
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(&*q.VisibleRow(RowOf(QStringLiteral("Fuse Blown"))), fuse);
    EXPECT_EQ(&*q.VisibleRow(RowOf(QStringLiteral("Mains Fail"))), mains);
    QStringList selected;
    for (const QModelIndex& index : View->AlarmLV->selectionModel()->selectedRows())
        selected << q.GetCellText(index.row(), 5);
    selected.sort();
    EXPECT_EQ(selected, (QStringList{QStringLiteral("Fuse Blown"), QStringLiteral("Load High"), QStringLiteral("Mains Fail")}));

    // A batch of more rows than are worth telling one by one sorts the list again, in order.
    GetGlobalAlarmList().BeginUpdate();
    for (int id = 10; id < 10 + static_cast<int>(TAlarmQuery::kMaxRowsToldOneByOne) + 1; ++id)
        RaiseWith(QStringLiteral("Spare %1").arg(id), id, asMinor);
    GetGlobalAlarmList().EndUpdate();
    ASSERT_EQ(q.Model().rowCount(), static_cast<int>(TAlarmQuery::kMaxRowsToldOneByOne) + 5);
    for (int row = 1; row < q.Model().rowCount(); ++row)
        EXPECT_LE(q.VisibleRow(row - 1)->GetFieldFloat(1), q.VisibleRow(row)->GetFieldFloat(1)) << row;
}

TEST_F(AlarmViewTest, ABatchUpdateThatSortsARowAfterItsNeighbourMovesIt)
{
    // Oldest first: Door Open, Mains Fail, Load High.
    RaiseWith(QStringLiteral("Load High"), 1, asMajor);
    RaiseWith(QStringLiteral("Mains Fail"), 2, asCritical);
    TAlarm* door = RaiseWith(QStringLiteral("Door Open"), 3, asMinor);
    ASSERT_EQ(Shown(), (QStringList{QStringLiteral("Door Open"), QStringLiteral("Mains Fail"), QStringLiteral("Load High")}));

    // Now the newest: it goes from the top to the bottom.
    GetGlobalAlarmList().BeginUpdate();
    door->SetActivationTime(NowDateTime() + 0.0001);
    GetGlobalAlarmList().AlarmChanged(*door, false);
    GetGlobalAlarmList().EndUpdate();
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Mains Fail"), QStringLiteral("Load High"), QStringLiteral("Door Open")}));
}

TEST_F(AlarmViewTest, ColumnsWidenForTheRowsThatArriveAfterTheFirst)
{
    // Opened empty: the columns fit their headers.
    View->show();
    QCoreApplication::processEvents();
    TQueryListView& list = *View->AlarmLV;
    const auto clipped = [this] { return Clipped(); };
    RaiseWith(QStringLiteral("Load High"), 1, asMajor);
    QCoreApplication::processEvents();
    EXPECT_EQ(clipped(), QStringList{});

    RaiseWith(QStringLiteral("Rectifier Communications Lost On Every Shelf Of The Rack"), 2, asMinor);
    QCoreApplication::processEvents();
    EXPECT_EQ(clipped(), QStringList{});

    // A column the user narrowed stays as it is.
    list.setColumnWidth(0, list.columnWidth(0) / 2);
    const int narrowed = list.columnWidth(0);
    RaiseWith(QStringLiteral("Mains Fail"), 3, asCritical);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.columnWidth(0), narrowed);

    // Saved widths, as the view is opened again or the program started again, are where the
    // columns start: never narrower, and wider for a row that needs it.
    auto state = View->SaveState(nullptr);
    auto& saved = dynamic_cast<TAlarmFormState&>(*state);
    saved.ColumnWidths.fill(20);
    saved.ColumnWidths[0] = 400;
    View->RestoreState(saved, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.columnWidth(0), 400);
    RaiseWith(QStringLiteral("Remote Communications Lost At The Far End Of The Line"), 4, asMinor);
    QCoreApplication::processEvents();
    EXPECT_EQ(clipped(), QStringList{});
    EXPECT_EQ(list.columnWidth(0), 400);
}

// Counts the paint events of the widgets it watches.
class TPaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++Painted[watched];
            Regions[watched] += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
    QHash<QObject*, int> Painted;
    QHash<QObject*, QRegion> Regions;
};

TEST_F(AlarmViewTest, ARowFiledOutOfSightRepaintsNeitherTheListNorItsScrollBars)
{
    // So many that the scroll bar's handle is as small as it gets.
    constexpr int kRows = 400;
    ShowSpares(kRows);
    TPaintCounter counter;
    QWidget* watched[] = {View->AlarmLV->viewport(), View->AlarmLV->verticalScrollBar(), View->AlarmLV->horizontalScrollBar()};
    for (QWidget* w : watched)
        w->installEventFilter(&counter);

    // The newest alarm goes to the end, below the rows in sight.
    GetGlobalAlarmList().BeginUpdate();
    RaiseWith(QStringLiteral("Newest"), 0, asMinor);
    GetGlobalAlarmList().EndUpdate();
    Settle();
    EXPECT_EQ(Shown().size(), kRows + 1);
    EXPECT_EQ(Shown().last(), QStringLiteral("Newest"));
    for (QWidget* w : watched)
        EXPECT_EQ(counter.Painted.value(w), 0) << w->metaObject()->className() << " " << w->objectName().toStdString() << " " << w->width();
    EXPECT_EQ(View->AlarmLV->verticalScrollBar()->maximum(), kRows + 1 - View->AlarmLV->verticalScrollBar()->pageStep());

    // The oldest goes to the top, in sight.
    GetGlobalAlarmList().BeginUpdate();
    RaiseWith(QStringLiteral("Oldest"), kRows + 1, asMinor);
    GetGlobalAlarmList().EndUpdate();
    Settle();
    EXPECT_EQ(Shown().first(), QStringLiteral("Oldest"));
    EXPECT_GT(counter.Painted.value(View->AlarmLV->viewport()), 0);
}

// Counts the cells the list measures.
class TMeasureCounter : public QStyledItemDelegate {
public:
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++Measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int Measured = 0;
};

// Counts the queued calls a widget receives: the list's fit runs as one.
class TQueuedCallCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MetaCall)
            ++Calls;
        return false;
    }
    int Calls = 0;
};

TEST_F(AlarmViewTest, AStormFiledOutOfSightMeasuresNoCellAndARowInSightOnlyItself)
{
    // Two pages of rows.
    constexpr int kRows = 40;
    ShowSpares(kRows);
    TQueryListView& list = *View->AlarmLV;
    ASSERT_GT(list.model()->rowCount(), list.rowAt(list.viewport()->height() - 1) + 1);
    TMeasureCounter counter;
    QAbstractItemDelegate* const original = list.itemDelegate();
    list.setItemDelegate(&counter);
    Settle();
    counter.Measured = 0;
    TQueuedCallCounter queued;
    list.installEventFilter(&queued);

    // Each newer than those shown, at the end, in a batch of its own as polls raise them.
    for (int newest = 0; newest > -5; --newest) {
        GetGlobalAlarmList().BeginUpdate();
        RaiseWith(QStringLiteral("Newest %1").arg(-newest), newest, asMinor);
        GetGlobalAlarmList().EndUpdate();
        Settle();
    }
    EXPECT_EQ(Shown().size(), kRows + 5);
    EXPECT_EQ(counter.Measured, 0);
    // Nor is a fit queued for them: finding the rows in sight after rows came in counts every row.
    EXPECT_EQ(queued.Calls, 0);
    list.removeEventFilter(&queued);

    // The oldest goes to the top, a frame after the last repaint, so shown at once: its own cells
    // are measured, no other row's.
    qint64 now = 0;
    PaceRows(now);
    GetGlobalAlarmList().BeginUpdate();
    RaiseWith(QStringLiteral("Oldest"), kRows + 1, asMinor);
    GetGlobalAlarmList().EndUpdate();
    Settle();
    EXPECT_EQ(Shown().first(), QStringLiteral("Oldest"));
    EXPECT_GT(counter.Measured, 0);
    EXPECT_LE(counter.Measured, list.model()->columnCount());
    list.setItemDelegate(original);
}

// A short storm fills the page: the first row is shown at once, in one paint with the columns it
// widens and the scroll bar they bring; the rows after it within the frame are measured, laid out
// (their scroll bar) and painted once, when the frame's repaint shows them.
TEST_F(AlarmViewTest, RowsThatComeWithinAFrameAreMeasuredAndLaidOutWhenItShowsThem)
{
    View->show();
    Settle();
    TQueryListView& list = *View->AlarmLV;
    qint64 now = 0;
    TFrameTimer* frame = PaceRows(now);
    TPaintCounter painted;
    list.viewport()->installEventFilter(&painted);
    const auto raise = [](const QString& description, int id) {
        GetGlobalAlarmList().BeginUpdate();
        RaiseWith(description, id, asMinor);
        GetGlobalAlarmList().EndUpdate();
        Settle();
    };

    // So long that its column takes the list wider than the window: a scroll bar comes below,
    // which shortens the list but moves nothing in it.
    raise(QStringLiteral("Rectifier Communications Lost On Every Shelf Of Every Rack In The Building At The Far End "
                         "Of The Line"),
          1);
    EXPECT_EQ(painted.Painted.value(list.viewport()), 1);
    // Down to the row's bottom: below it the list shows nothing, before or after.
    EXPECT_EQ(painted.Regions.value(list.viewport()).boundingRect().bottom(), list.rowViewportPosition(0) + list.rowHeight(0) - 1);
    EXPECT_TRUE(list.horizontalScrollBar()->isVisible());
    EXPECT_EQ(Clipped(), QStringList{});
    EXPECT_FALSE(frame->Active);

    // Each older than the last, so at the top, in sight; more than a page.
    TMeasureCounter counter;
    QAbstractItemDelegate* const original = list.itemDelegate();
    list.setItemDelegate(&counter);
    Settle();
    counter.Measured = 0;
    painted.Painted.clear();
    const int page = list.viewport()->height() / list.verticalHeader()->defaultSectionSize() + 2;
    for (int id = 2; id <= page; ++id)
        raise(QStringLiteral("Rectifier Communications Lost On Shelf %1").arg(id), id);
    EXPECT_EQ(list.model()->rowCount(), page);
    EXPECT_EQ(counter.Measured, 0);
    EXPECT_EQ(painted.Painted.value(list.viewport()), 0);
    EXPECT_FALSE(list.verticalScrollBar()->isVisible());
    ASSERT_TRUE(frame->Active);

    now += TFramePacer::kFrameMs;
    frame->Fire();
    Settle();
    EXPECT_GT(counter.Measured, 0);
    EXPECT_LE(counter.Measured, page * list.model()->columnCount());
    list.setItemDelegate(original);
    EXPECT_EQ(Clipped(), QStringList{});
    EXPECT_TRUE(list.verticalScrollBar()->isVisible());
    // The scroll bar that came narrowed the list: nothing in it moved, nothing to paint again.
    EXPECT_EQ(painted.Painted.value(list.viewport()), 1);
}

// A row that leaves repaints the list down to where the last row was, not only to where it is now.
TEST_F(AlarmViewTest, ARowThatLeavesRepaintsWhereTheLastRowWas)
{
    RaiseWith(QStringLiteral("Load High"), 1, asMajor);
    TAlarm* older = RaiseWith(QStringLiteral("Mains Fail"), 2, asCritical);
    View->show();
    Settle();
    TQueryListView& list = *View->AlarmLV;
    ASSERT_EQ(Shown(), (QStringList{QStringLiteral("Mains Fail"), QStringLiteral("Load High")}));
    const int formerBottom = list.rowViewportPosition(1) + list.rowHeight(1);
    qint64 now = 0;
    PaceRows(now);
    TPaintCounter painted;
    list.viewport()->installEventFilter(&painted);

    // In a batch, as a poll brings it: the row alone leaves the list.
    GetGlobalAlarmList().BeginUpdate();
    older->SetMasked(true);
    GetGlobalAlarmList().AlarmChanged(*older, true);
    GetGlobalAlarmList().EndUpdate();
    Settle();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Load High")});
    EXPECT_GE(painted.Regions.value(list.viewport()).boundingRect().bottom(), formerBottom - 1);
}

// The list keeps each measure of a cell's look: a cell whose text or font changes is measured
// anew, and its column's tooltip shows it whole when it no longer fits.
TEST_F(AlarmViewTest, ACellMeasuresItsNewTextAndFontNotTheOnesItHad)
{
    TAlarm* alarm = RaiseWith(QStringLiteral("Load High"), 1, asMajor);
    View->show();
    Settle();
    TQueryListView& list = *View->AlarmLV;
    constexpr int kDescription = 5;
    ASSERT_EQ(list.model()->headerData(kDescription, Qt::Horizontal).toString(), QStringLiteral("Description"));
    const QModelIndex cell = list.model()->index(0, kDescription);
    // As wide as its text, set by the user: no fit widens it.
    list.setColumnWidth(kDescription, list.sizeHintForIndex(cell).width());
    // Every cell of the row measured as the styled delegate measures it, the image's too.
    QStyledItemDelegate styled;
    const auto measuredAsStyled = [&] {
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.font = list.font();
        QStringList differ;
        for (int column = 0; column < list.model()->columnCount(); ++column) {
            const QModelIndex at = list.model()->index(0, column);
            if (list.itemDelegate()->sizeHint(option, at) != styled.sizeHint(option, at))
                differ << list.model()->headerData(column, Qt::Horizontal).toString();
        }
        return differ;
    };
    const auto describe = [alarm](const QString& description) {
        alarm->SetDescription(description);
        GetGlobalAlarmList().AlarmChanged(*alarm, true);
        Settle();
    };
    EXPECT_EQ(list.CutCellText(cell), QString());

    const QString longer = QStringLiteral("Load High On Every Shelf Of The Rack");
    describe(longer);
    EXPECT_EQ(list.CutCellText(cell), longer);
    EXPECT_EQ(measuredAsStyled(), QStringList{});

    describe(QStringLiteral("Load High"));
    EXPECT_EQ(list.CutCellText(cell), QString());

    QFont larger = list.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    list.setFont(larger);
    Settle();
    EXPECT_EQ(list.CutCellText(cell), QStringLiteral("Load High"));
    EXPECT_EQ(measuredAsStyled(), QStringList{});
}

// A list whose tab was left is fitted still (rows come, the log is read again), over the rows it
// would show: the view's own measure would take every row.
TEST_F(AlarmViewTest, AHiddenListMeasuresOnlyTheRowsItWouldShow)
{
    ShowSpares(40);
    TQueryListView& list = *View->AlarmLV;
    const int screenful = list.viewport()->height() / list.verticalHeader()->minimumSectionSize() + 1;
    ASSERT_GT(list.model()->rowCount(), screenful);
    View->hide();
    TMeasureCounter counter;
    QAbstractItemDelegate* const original = list.itemDelegate();
    list.setItemDelegate(&counter);
    Settle();
    counter.Measured = 0;
    list.FitColumnsToContents();
    EXPECT_GT(counter.Measured, 0);
    EXPECT_LE(counter.Measured, screenful * list.model()->columnCount());
    list.setItemDelegate(original);
}


TEST_F(AlarmViewTest, AlarmsPouringInRepaintTheListAndItsScrollBarOnceAFrame)
{
    // A clock that moves only when the test says, and frame timers the test fires.
    qint64 now = 0;
    TQueryListView& list = *View->AlarmLV;
    const auto pace = [&now](TFramePacer& pacer) {
        auto timer = std::make_unique<TFrameTimer>();
        TFrameTimer* fired = timer.get();
        pacer.SetTimer(std::move(timer));
        pacer.Now = [&now] { return now; };
        return fired;
    };
    TFrameTimer* rowsFrame = pace(list.RowsPacer());
    TFrameTimer* barFrame = pace(list.ScrollBarPacer(Qt::Vertical));
    const auto settle = [] {
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::processEvents();
    };
    // More rows than a page, so that each new one shrinks the scroll bar's handle.
    GetGlobalAlarmList().BeginUpdate();
    for (int id = 1; id <= 40; ++id)
        RaiseWith(QStringLiteral("Spare %1").arg(id), id, asMinor);
    GetGlobalAlarmList().EndUpdate();
    View->show();
    settle();
    now += TFramePacer::kFrameMs;
    for (TFrameTimer* frame : {rowsFrame, barFrame})
        if (frame->Active)
            frame->Fire();
    settle();
    TPaintCounter counter;
    QScrollBar* bar = list.verticalScrollBar();
    for (QWidget* w : {list.viewport(), static_cast<QWidget*>(bar)})
        w->installEventFilter(&counter);

    // Each alarm in a batch of its own with the event loop running between, as polls raise them;
    // each older than those shown, so at the top, in sight.
    const auto raise = [&](int id) {
        GetGlobalAlarmList().BeginUpdate();
        RaiseWith(QStringLiteral("Storm %1").arg(id), id, asMinor);
        GetGlobalAlarmList().EndUpdate();
        settle();
    };
    // The first after a quiet frame repaints at once.
    raise(41);
    EXPECT_GT(counter.Painted.value(list.viewport()), 0);
    EXPECT_GT(counter.Painted.value(bar), 0);
    counter.Painted.clear();
    // The others of the frame wait for its end, filed in the list all the same.
    for (int id = 42; id <= 45; ++id)
        raise(id);
    EXPECT_EQ(counter.Painted.value(list.viewport()), 0);
    EXPECT_EQ(counter.Painted.value(bar), 0);
    EXPECT_EQ(Shown().mid(0, 5), (QStringList{"Storm 45", "Storm 44", "Storm 43", "Storm 42", "Storm 41"}));
    EXPECT_EQ(bar->maximum(), 45 - bar->pageStep());
    // At the frame's end both show them, once.
    ASSERT_TRUE(rowsFrame->Active);
    ASSERT_TRUE(barFrame->Active);
    now += TFramePacer::kFrameMs;
    rowsFrame->Fire();
    barFrame->Fire();
    settle();
    EXPECT_EQ(counter.Painted.value(list.viewport()), 1);
    EXPECT_EQ(counter.Painted.value(bar), 1);
}

TEST_F(AlarmViewTest, RowsArrivingOneByOneKeepTheRowHeaderInStepWithNoTimerOfItsOwn)
{
    ShowSpares(5);
    TQueryListView& list = *View->AlarmLV;
    QHeaderView& rows = *list.verticalHeader();
    // Qt's header starts a zero timer at each insert of rows; the list's row header has no use
    // for one, and a storm would pay for one an alarm.
    struct TTimerCounter : QObject {
        bool eventFilter(QObject*, QEvent* e) override
        {
            Timers += e->type() == QEvent::Timer ? 1 : 0;
            return false;
        }
        int Timers = 0;
    } counter;
    rows.installEventFilter(&counter);
    // Older than those shown, so at the top, each in a batch of its own with the event loop between.
    for (int id = 6; id <= 8; ++id) {
        GetGlobalAlarmList().BeginUpdate();
        RaiseWith(QStringLiteral("Storm %1").arg(id), id, asMinor);
        GetGlobalAlarmList().EndUpdate();
        Settle();
        SCOPED_TRACE(id);
        ASSERT_EQ(rows.count(), list.model()->rowCount());
        for (int row = 0; row < rows.count(); ++row)
            EXPECT_EQ(list.rowViewportPosition(row), row * rows.defaultSectionSize());
    }
    EXPECT_EQ(Shown().mid(0, 4), (QStringList{"Storm 8", "Storm 7", "Storm 6", "Spare 5"}));
    EXPECT_EQ(list.indexAt(QPoint(5, rows.defaultSectionSize() / 2)).row(), 0);
    EXPECT_EQ(counter.Timers, 0);
}

TEST_F(AlarmViewTest, TheListsScrollBarsLookAsQtsOwnWhereverTheirHandles)
{
    // Rows wider and more than the list shows: both bars.
    ShowSpares(60);
    View->resize(300, 200);
    Settle();
    TQueryListView& list = *View->AlarmLV;
    for (QScrollBar* bar : {list.verticalScrollBar(), list.horizontalScrollBar()}) {
        ASSERT_TRUE(bar->isVisible());
        ASSERT_GT(bar->maximum(), 0);
        // A bar of Qt's own in the same place, to paint the same values.
        QScrollBar plain(bar->orientation(), bar->parentWidget());
        plain.setGeometry(bar->geometry());
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setPageStep(bar->pageStep());
        plain.setSingleStep(bar->singleStep());
        const struct TLook {
            const char* Name;
            int Value;
            bool Enabled;
        } looks[]{{"at the start", bar->minimum(), true},
                  {"in the middle", (bar->minimum() + bar->maximum()) / 2, true},
                  {"at the end", bar->maximum(), true},
                  {"disabled", bar->minimum() + 1, false}};
        for (const TLook& look : looks) {
            SCOPED_TRACE(testing::Message() << (bar->orientation() == Qt::Vertical ? "vertical, " : "horizontal, ") << look.Name);
            bar->setValue(look.Value);
            bar->setEnabled(look.Enabled);
            plain.setValue(look.Value);
            plain.setEnabled(look.Enabled);
            EXPECT_EQ(bar->grab().toImage(), plain.grab().toImage());
        }
        bar->setEnabled(true);
    }
}

TEST_F(AlarmViewTest, AListSortedAnewWithinABatchShowsEachAlarmOnce)
{
    RaiseWith(QStringLiteral("Load High"), 1, asMajor);
    GetGlobalAlarmList().BeginUpdate();
    RaiseWith(QStringLiteral("Mains Fail"), 2, asCritical);
    // The user sorts while the batch is open (a dialog's event loop runs within it).
    View->Query().SortByColumn(10, 0);
    GetGlobalAlarmList().EndUpdate();
    QStringList shown = Shown();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Load High"), QStringLiteral("Mains Fail")}));
}

TEST_F(AlarmViewTest, TheClearLatchedItemsFollowTheModelsOfTheDevicesWhoseAlarmsChange)
{
    TRps& rps = *GetRpsList().FindRps(105);
    std::unique_ptr<TCommsSettings> kept = std::exchange(rps.CommsSettings, std::make_unique<TCommsSettings>(TMonitorType::Gelvo, 105));
    TIntList ids;
    ids.Add(105);
    View->SetRpsIds(ids);
    View->ReloadAlarms();
    const auto shown = [this](int tag) {
        for (QAction* item : View->ClearLatchedMIs)
            if (item->data().toInt() == tag)
                return item->isVisible();
        return false;
    };
    EXPECT_TRUE(shown(2));
    EXPECT_FALSE(shown(3));

    // The device turns out a Dumar: the batch of its next alarm shows that.
    rps.CommsSettings = std::make_unique<TCommsSettings>(TMonitorType::Dumar, 105);
    GetGlobalAlarmList().BeginUpdate();
    RaiseWith(QStringLiteral("Load High"), 1, asMajor);
    GetGlobalAlarmList().EndUpdate();
    EXPECT_FALSE(shown(2));
    EXPECT_TRUE(shown(3));
    EXPECT_TRUE(View->ClearLatchedVisible(3));
    rps.CommsSettings = std::move(kept);
}

TEST_F(AlarmViewTest, AcknowledgeSkipsAnAlarmGoneMeanwhileAndWritesTheAcknowledgement)
{
    TUserMainForm main;
    main.User.SetRight(ar_AcknowledgeAlarms, true);
    TAlarm* kept = RaiseWith(QStringLiteral("Load High"), 1, asMajor);
    TAlarm* gone = RaiseWith(QStringLiteral("Mains Fail"), 2, asCritical);
    Select({QStringLiteral("Load High"), QStringLiteral("Mains Fail")});
    EXPECT_TRUE(View->HasUnacknowledgedSelection());

    // The note editor holds the selection while a poll frees one alarm and raises another, which
    // may take the freed one's place in memory.
    TAlarm* newcomer = nullptr;
    AnswerModal([&](QWidget* w) {
        auto* editor = qobject_cast<TAlarmNoteEditorFM*>(w);
        ASSERT_NE(editor, nullptr);
        EXPECT_FALSE(editor->ApplyBtn->isVisible());
        gone->RemoveAndFree();
        newcomer = RaiseWith(QStringLiteral("Fuse Blown"), 3, asMinor);
        QTest::keyClicks(editor->NoteM, QStringLiteral("seen"));
        editor->OKBtn->click();
    });
    View->AcknowledgeWithNoteMIClick();
    ASSERT_NE(newcomer, nullptr);
    EXPECT_TRUE(kept->Acknowledged());
    EXPECT_EQ(kept->Note(), QStringLiteral("seen"));
    EXPECT_FALSE(newcomer->Acknowledged());
    EXPECT_TRUE(newcomer->Note().isEmpty());
    EXPECT_EQ(Shown().size(), 2);
    EXPECT_EQ(View->Query().GetItemStateImage(RowOf(QStringLiteral("Load High"))), kAlarmAcknowledgedImage);

    // Cancel acknowledges nothing; the plain command does, for a user who still holds the right
    // when it runs.
    Select({QStringLiteral("Fuse Blown")});
    AnswerNextModal(QStringLiteral("Cancel"));
    View->AcknowledgeWithNoteMIClick();
    EXPECT_FALSE(newcomer->Acknowledged());
    main.User.SetRight(ar_AcknowledgeAlarms, false);
    View->Acknowledge1Click();
    View->AcknowledgeWithNoteMIClick();
    EXPECT_FALSE(newcomer->Acknowledged());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no note editor for him";
    main.User.SetRight(ar_AcknowledgeAlarms, true);
    View->Acknowledge1Click();
    EXPECT_TRUE(newcomer->Acknowledged());
    EXPECT_FALSE(View->HasUnacknowledgedSelection());

    // The acknowledgement rows reach the database with state 3.
    WaitForWriter();
    std::unique_ptr<TEventLogQuery> alarms = Read(3);
    int acknowledged = 0;
    for (const TRowRef& row : alarms->ShownRows())
        acknowledged += row->GetFieldInteger(7) == 3 ? 1 : 0;
    EXPECT_EQ(acknowledged, 2);
}

TEST_F(AlarmViewTest, DeleteNoteClearsTheNotesOfTheSelectedAlarms)
{
    TAlarm* alarm = RaiseWith(QStringLiteral("Load High"), 1, asMajor);
    WaitForWriter();
    QCoreApplication::sendPostedEvents();
    ASSERT_GE(alarm->NoteId(), 0);
    GetDataNoteManager().SetAlarmNotes({alarm}, QStringLiteral("seen"));
    ASSERT_EQ(View->Query().GetCellText(0, 9), QStringLiteral("seen"));
    Select({QStringLiteral("Load High")});
    View->PopupMenu1Popup();
    // The default user lacks the acknowledge right.
    EXPECT_TRUE(View->DeleteNoteMI->isVisible());
    EXPECT_FALSE(View->DeleteNoteMI->isEnabled());
    EXPECT_FALSE(View->AcknowledgeMI->isEnabled());
    EXPECT_TRUE(View->SelectedExportMI->isEnabled());

    // A user with the right is asked; one who loses it while the question is open deletes nothing.
    TUserMainForm main;
    main.User.SetRight(ar_AcknowledgeAlarms, true);
    AnswerNextModal(QStringLiteral("No"));
    View->DeleteNoteMIClick();
    EXPECT_EQ(alarm->Note(), QStringLiteral("seen"));
    AnswerModal([&](QWidget* box) {
        main.User.SetRight(ar_AcknowledgeAlarms, false);
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Yes"))
                button->click();
    });
    View->DeleteNoteMIClick();
    EXPECT_EQ(alarm->Note(), QStringLiteral("seen"));
    main.User.SetRight(ar_AcknowledgeAlarms, true);
    AnswerNextModal(QStringLiteral("Yes"));
    View->DeleteNoteMIClick();
    EXPECT_TRUE(alarm->Note().isEmpty());
    EXPECT_TRUE(View->Query().GetCellText(0, 9).isEmpty());
}

TEST_F(AlarmViewTest, ClearLatchedWithoutTheRightWarnsAndSendsNothing)
{
    // No main window: the user is the default one, without rights.
    QStringList texts;
    AnswerNextModal(QStringLiteral("OK"), &texts);
    View->ClearLatchedAlarmsClick(1);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Cannot clear 'latched' Morra alarms because user")));
    // Neither device under the node is a Morra: the items stay hidden.
    for (QAction* item : View->ClearLatchedMIs)
        EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(ClearLatchedModel(8), TMonitorType::Eskel_00c);
    EXPECT_EQ(ClearLatchedModel(0), TMonitorType::Morra);
}

TEST_F(AlarmViewTest, TheSavedStateStreamsAndRestoresWidthsSortFilterAndExportFile)
{
    RegisterLogViews();
    View->Query().SortByColumn(15, 0);
    auto condition = std::make_unique<TCondition>(&View->Query());
    condition->Column = 15;
    condition->Operator = TCondition::opContains;
    condition->TextValue = QStringLiteral("Load");
    View->Query().Conditions->Add(std::move(condition));
    View->ExportFileName = QStringLiteral("mine.csv");
    std::unique_ptr<TViewFormState> saved = View->SaveState(nullptr);

    const std::unique_ptr<TViewFormState> read = StreamViewState(*saved, vpAlarms);
    const auto& state = dynamic_cast<const TAlarmFormState&>(*read);
    EXPECT_EQ(state.ColumnWidths[0], View->AlarmLV->columnWidth(0));
    ASSERT_EQ(state.SortSpec.Count(), 1);
    EXPECT_EQ(state.SortSpec.GetInteger(0), 15);
    EXPECT_EQ(state.FilterState->Items.size(), 1U);
    EXPECT_EQ(state.ExportFileName, QStringLiteral("mine.csv"));

    auto other = CreateForm<TAlarmForm>(nullptr, nullptr);
    other->RestoreState(*read->Clone(), nullptr);
    EXPECT_TRUE(other->IsFiltered());
    EXPECT_EQ(other->Query().SortSpec.GetInteger(0), 15);
    EXPECT_EQ(other->ExportFileName, QStringLiteral("mine.csv"));
    ResetBrowserServices();
}

}  // namespace
}  // namespace ovd::test
