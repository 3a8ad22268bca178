// The Pontal data-log page over an embedded database: a group without logged channels shows its
// strip until the logged-channels dialog brings columns; a new page sorts by date, 60 pixels a
// column; header clicks resort; a refresh after the Pontal's change reads only newer rows; the
// export writes the displayed rows with the locale's separator or says why it could not; the purge
// data takes the channel columns and the selected rows; a saved layout comes back. The dialog:
// read only without the right, and Apply logging, unlogging, enabling and disabling with their
// events. Drawn where OVD_RENDER_DIR asks.

#include "devices/pontal/PontalDataLogWorld.h"

#include "FormatSettingsGuard.h"
#include "app/browser/ModalAnswer.h"
#include "app/pages/UserMainForm.h"
#include "db/PurgeData.h"
#include "devices/pontal/pages/LogChannelPropertiesFrm.h"
#include "devices/pontal/pages/PontalDataLogColumns.h"
#include "devices/pontal/pages/PontalDataLogFormState.h"
#include "devices/pontal/pages/PontalDataLogModel.h"
#include "devices/pontal/pages/PontalDataLogFrm.h"
#include "platform/Messages.h"
#include "views/DataQuery.h"
#include "views/PontalDataQuery.h"
#include "views/forms/DatalogFrm.h"
#include "views/forms/LogViewParts.h"

#include <QAction>
#include <QHelpEvent>
#include <QToolTip>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

namespace ovd::test {
namespace {

class PontalDataLogPage : public PontalDataLog {
protected:
    void SetUp() override
    {
        PontalDataLog::SetUp();
        Main.User.SetRight(ar_EditDataLog, true);
        SetPontalDataLogViewsRefresher([this] {
            ++Refreshes;
            if (Page)
                Page->ReloadLog();
        });
        Page = CreateForm<TPontalDataLogForm>(nullptr, nullptr);
        Page->Restriction()->Kind = 0;
        Page->resize(760, 260);
    }
    void TearDown() override
    {
        Page.reset();
        SetPontalDataLogViewsRefresher(nullptr);
        ExportFileChooser() = FSavedChooser;
        PontalDataLog::TearDown();
    }
    void Open(int group = 3)
    {
        Page->SelectGroup(Pontal, group);
        Page->RefreshLog(false);
        Settle();
    }
    void Settle()
    {
        ASSERT_TRUE(WaitFor([&] { return !Page->IsBusy(); }));
        QCoreApplication::sendPostedEvents();
    }
    void Insert(const char* stamp, const QString& columns, const QString& values)
    {
        RunStatements(FPath, {QStringLiteral("INSERT INTO Pontal%1 (theTimeStamp, %2) VALUES ('%3', %4)")
                                  .arg(kPontalId)
                                  .arg(columns, QString::fromLatin1(stamp), values)});
    }
    // Four logged channels and three rows, the Kemba's in the middle.
    void LogFourWithRows()
    {
        Log({"R150CT2CN3", "R150CT7CN1", "R151CT6CN1", "R151CT10CN1"});
        RunStatements(FPath, {QStringLiteral("UPDATE PontalChannels SET ThePrecision = 2 WHERE ChannelFieldName = "
                                             "'R150CT2CN3'")});
        Insert("2000-01-01 09:00:00", QStringLiteral("R150CT2CN3, R150CT7CN1"), QStringLiteral("12.5, 1"));
        Insert("2000-01-01 10:00:00", QStringLiteral("R151CT6CN1, R151CT10CN1"), QStringLiteral("157, 13"));
        Insert("2000-01-01 11:00:00", QStringLiteral("R150CT2CN3, R150CT7CN1"), QStringLiteral("11.5, 0"));
    }
    QStringList Captions() const
    {
        QStringList captions;
        for (int s = 0; s < Page->Model().columnCount(); ++s)
            captions << Page->Model().headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
        return captions;
    }
    int Section(const QString& caption) const { return static_cast<int>(Captions().indexOf(caption)); }
    QStringList Lines() const
    {
        QStringList lines;
        for (int r = 0; r < Page->Model().rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < Page->Model().columnCount(); ++c)
                cells << Page->Model().data(Page->Model().index(r, c), Qt::DisplayRole).toString();
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }
    std::vector<int> Images() const
    {
        std::vector<int> images;
        for (int s = 0; s < Page->Model().columnCount(); ++s)
            images.push_back(Page->Model().HeaderImage(s));
        return images;
    }
    QStringList Events() const
    {
        return Rows(QStringLiteral("SELECT TRIM(c.AlphaLabel) || ' ' || c.NewStateID || ' ' || e.GroupId FROM "
                                   "LoggedChannelChange c JOIN EventLog e ON e.EventID = c.EventID ORDER BY c.EventID"));
    }
    void Render(QWidget& widget, const QString& name)
    {
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (out.isEmpty())
            return;
        widget.show();
        QCoreApplication::processEvents();
        widget.grab().save(out + QLatin1Char('/') + name);
    }
    // The dialog of group 3, opened as its first showing opens it.
    std::unique_ptr<TLogChannelPropertiesForm> Dialog()
    {
        auto dialog = CreateForm<TLogChannelPropertiesForm>(Page.get(), 3, *Pontal);
        dialog->FormShow();
        return dialog;
    }
    static void Select(QListWidget& list, const QStringList& labels)
    {
        list.clearSelection();
        for (int i = 0; i < list.count(); ++i)
            list.item(i)->setSelected(labels.contains(list.item(i)->text()));
    }
    static QStringList Texts(const QListWidget& list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text() + (list.item(i)->checkState() == Qt::Checked ? QStringLiteral("+") : QString());
        return texts;
    }

    TUserMainForm Main;
    std::unique_ptr<TPontalDataLogForm> Page;
    int Refreshes = 0;
    TModalSafety Safety;
    TExportFileChooser FSavedChooser = ExportFileChooser();
};

TEST_F(PontalDataLogPage, AGroupWithoutLoggedChannelsShowsTheStripUntilTheDialogLogsTwo)
{
    Open();
    EXPECT_TRUE(Page->ListShown());
    EXPECT_FALSE(Page->NoRpsP->isHidden());
    EXPECT_EQ(Page->Model().columnCount(), 0);
    Render(*Page, QStringLiteral("PontalDataLogEmpty.png"));

    // "&Logged Channels": both inputs of the plain member moved across and OK pressed.
    AnswerModal([this](QWidget* w) {
        auto* dialog = qobject_cast<TLogChannelPropertiesForm*>(w);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Logged Channels"));
        EXPECT_EQ(Texts(*dialog->AvailChannelsListBox), (QStringList{"ch3", "ch1", "ch1", "ch1"}));
        dialog->AvailChannelsListBox->item(0)->setSelected(true);
        dialog->AvailChannelsListBox->item(1)->setSelected(true);
        dialog->AddChannelBtn->click();
        EXPECT_EQ(Texts(*dialog->LoggedChannelChkListBox), (QStringList{"ch3+", "ch1+"}));
        EXPECT_TRUE(dialog->ApplyBtn->isEnabled());
        dialog->OKBtn->click();
    });
    Page->DataLogPopupPopup();
    Page->LoggedChannelsMI->trigger();
    EXPECT_EQ(Refreshes, 1);
    Settle();
    EXPECT_TRUE(Channel("R150CT2CN3").IsLogged());
    EXPECT_TRUE(Channel("R150CT7CN1").IsLogged());
    WaitForWriter();
    EXPECT_EQ(Events(), (QStringList{"ch3 0 3", "ch1 0 3"}));
    EXPECT_EQ(Columns(), (QStringList{"R150CT2CN3 10", "R150CT7CN1 8"}));
    EXPECT_TRUE(Page->NoRpsP->isHidden());
    EXPECT_EQ(Captions(), (QStringList{"Date", "Time", "ch1", "ch3"}));
    // A page opened for the first time: Date first ascending, every column 60 wide.
    EXPECT_EQ(Images(), (std::vector<int>{1, -1, -1, -1}));
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(Page->DatalogLV->columnWidth(s), 60);
}

// A code the words do not name (a Kemba input's 18) is what was logged: the cell and the export
// show the number, never a blank.
TEST_F(PontalDataLogPage, ALoggedCodeNoWordNamesShowsItsNumber)
{
    LogFourWithRows();
    Insert("2000-01-01 12:00:00", QStringLiteral("R151CT6CN1, R151CT10CN1"), QStringLiteral("18, 0"));
    Open();
    ASSERT_EQ(Page->Model().rowCount(), 4);
    EXPECT_EQ(Lines().last(), QStringLiteral("01/01/2000|12:00:00|db_null_data|False|18|db_null_data"));
    Render(*Page, QStringLiteral("PontalDataLogCodes.png"));
}

TEST_F(PontalDataLogPage, SortsOnClickedColumnsAndAChangeNoticeBringsOnlyTheNewerRow)
{
    LogFourWithRows();
    Open();
    ASSERT_EQ(Page->Model().rowCount(), 3);
    EXPECT_EQ(Captions(), (QStringList{"Date", "Time", "ch1", "ch1", "ch1", "ch3"}));
    // A field the row lacks shows the null text.
    EXPECT_EQ(Lines().first(), QStringLiteral("01/01/2000|09:00:00|True|db_null_data|db_null_data|12.50"));

    // Time added behind Date; then Date moved behind Time, descending: 2 and 3 + 11.
    Page->DatalogLVColumnClick(1, Qt::ShiftModifier);
    EXPECT_EQ(Images(), (std::vector<int>{2, 3, -1, -1, -1, -1}));
    Page->DatalogLVColumnClick(0, Qt::ShiftModifier);
    EXPECT_EQ(Images(), (std::vector<int>{14, 2, -1, -1, -1, -1}));
    // The analogue alone, descending after a second click.
    const int analogue = Section(QStringLiteral("ch3"));
    Page->DatalogLVColumnClick(analogue, Qt::NoModifier);
    Page->DatalogLVColumnClick(analogue, Qt::NoModifier);
    EXPECT_EQ(Page->Model().HeaderImage(analogue), 12);
    EXPECT_EQ(Lines().first().section(QLatin1Char('|'), 5), QStringLiteral("12.50"));
    // The Kemba's input as a second key, then Ctrl takes the analogue out.
    Page->DatalogLVColumnClick(4, Qt::ShiftModifier);
    Render(*Page, QStringLiteral("PontalDataLogSorted.png"));
    Page->DatalogLVColumnClick(analogue, Qt::ControlModifier);
    EXPECT_EQ(Page->Model().HeaderImage(analogue), -1);
    EXPECT_EQ(Page->Model().HeaderImage(4), 1);

    // A row written without a change reported stays unread; the Pontal's change lets one refresh
    // read it, in its sorted place, the others kept.
    Page->DatalogLVColumnClick(0, Qt::NoModifier);
    Insert("2000-01-01 08:00:00", QStringLiteral("R150CT2CN3"), QStringLiteral("10"));
    Page->RefreshLog(true);
    Settle();
    EXPECT_EQ(Page->Model().rowCount(), 3);
    Pontal->NotifyValuesChanged();
    EXPECT_EQ(Page->PendingChanges(), 1);
    const QStringList shownBefore = Lines();
    Page->RefreshLog(true);
    EXPECT_TRUE(Page->IsBusy());
    EXPECT_EQ(Lines(), shownBefore) << "the rows held stay shown while the manager reads";
    Settle();
    EXPECT_EQ(Page->PendingChanges(), 0);
    ASSERT_EQ(Page->Model().rowCount(), 4);
    EXPECT_TRUE(Lines().first().startsWith(QStringLiteral("01/01/2000|08:00:00|")));
}

// A plant's readings, every value a different one, more of them than a sort on the main thread
// takes: the page holds the values of the rows around those it shows, and after a sort on the
// reader thread the top, the middle and the end of the list show the values that belong there, with
// the time of their own rows.
TEST_F(PontalDataLogPage, AGroupWhoseEveryValueDiffersShowsTheRightValuesAtTheTopMiddleAndEndAfterASort)
{
    constexpr int kRows = 25000;
    static_assert(kRows > int(TPontalDataManager::kSortHereRows));
    // Row i (i minutes after midnight) holds (i * 7919 mod kRows) / 100: 7919 is prime to kRows.
    constexpr int kStep = 7919;
    Log({"R150CT2CN3", "R150CT7CN1"});
    RunStatements(FPath, {QStringLiteral("UPDATE PontalChannels SET ThePrecision = 2 WHERE ChannelFieldName = 'R150CT2CN3'")});
    {
        TTestSession session(FPath);
        session.Transaction.StartTransaction();
        session.Sql.ParamCheck = false;
        session.Sql.SetSQL(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN\n"
                                          "  WHILE (i < %1) DO BEGIN\n"
                                          "    INSERT INTO Pontal%2 (theTimeStamp, R150CT2CN3, R150CT7CN1)\n"
                                          "    VALUES (DATEADD(:i MINUTE TO TIMESTAMP '2026-01-01 00:00:00'), MOD(:i * %3, %1) / 100.00, :i);\n"
                                          "    i = i + 1;\n"
                                          "  END\n"
                                          "END")
                               .arg(kRows)
                               .arg(kPontalId)
                               .arg(kStep));
        session.Sql.ExecQuery();
        session.Transaction.Commit();
    }
    Open();
    ASSERT_EQ(Page->Model().rowCount(), kRows);
    const int value = Section(QStringLiteral("ch3"));
    const int time = Section(QStringLiteral("Time"));
    ASSERT_GE(value, 0);
    // The row that holds the value v / 100.
    std::vector<int> rowOf(kRows);
    for (int i = 0; i < kRows; ++i)
        rowOf[std::size_t(std::int64_t(i) * kStep % kRows)] = i;
    const auto expected = [&](int v) {
        const int minutes = rowOf[std::size_t(v)];
        return std::make_pair(QString::number(v / 100.0, 'f', 2),
                              QTime(minutes / 60 % 24, minutes % 60).toString(GetFormatSettings().LongTimeFormat));
    };
    const auto shown = [&](int row) {
        return std::make_pair(Page->CellText(row, value), Page->CellText(row, time));
    };
    struct TSort {
        const char* What;
        int (*ValueAt)(int row);
    } sorts[] = {{"ascending", [](int row) { return row; }}, {"descending", [](int row) { return kRows - 1 - row; }}};
    for (const TSort& sort : sorts) {
        SCOPED_TRACE(sort.What);
        Page->DatalogLVColumnClick(value, Qt::NoModifier);
        ASSERT_TRUE(WaitFor([&] { return !Page->Manager()->IsSorting(); }));
        QCoreApplication::sendPostedEvents();
        for (const int row : {0, 1, kRows / 2, kRows - 2, kRows - 1})
            EXPECT_EQ(shown(row), expected(sort.ValueAt(row))) << row;
        // The values held are those of the rows around the ones asked for.
        EXPECT_LE(Page->Manager()->Rows().HeldValueRows(), TPontalDataManager::kHeldValueRows);
    }
}

TEST_F(PontalDataLogPage, ColumnsWidenToTheirRowsFromTheWidthTheyStartAtAndADraggedOneKeepsItsWidth)
{
    LogFourWithRows();
    Page->resize(900, 400);
    Page->show();
    Open();
    QCoreApplication::processEvents();
    QTableView& list = *Page->DatalogLV;
    const auto cut = [&] {
        QStringList captions;
        for (int s = 0; s < Page->Model().columnCount(); ++s)
            if (list.columnWidth(s) < ColumnContentWidth(list, s))
                captions << Captions()[s];
        return captions;
    };
    EXPECT_EQ(cut(), QStringList{});
    for (int s = 0; s < Page->Model().columnCount(); ++s)
        EXPECT_GE(list.columnWidth(s), 60) << Captions()[s].toStdString();
    // The layout keeps the widths the rows asked for.
    const std::unique_ptr<TViewFormState> state = Page->SaveState(nullptr);
    const auto& layout = dynamic_cast<const TPontalDataLogFormState&>(*state);
    EXPECT_EQ(layout.FindColumnState(kDateFieldKey)->Width, list.columnWidth(0));

    // The user drags the Date column narrower: later rows leave it so.
    QHeaderView& header = *list.horizontalHeader();
    const int edge = header.sectionViewportPosition(0) + header.sectionSize(0) - 1;
    const int middle = header.height() / 2;
    QTest::mousePress(header.viewport(), Qt::LeftButton, {}, QPoint(edge, middle));
    QTest::mouseMove(header.viewport(), QPoint(edge - 20, middle));
    QTest::mouseRelease(header.viewport(), Qt::LeftButton, {}, QPoint(edge - 20, middle));
    const int dragged = list.columnWidth(0);
    ASSERT_LT(dragged, ColumnContentWidth(list, 0));
    Insert("2000-01-02 12:00:00", QStringLiteral("R150CT2CN3"), QStringLiteral("10"));
    Pontal->NotifyValuesChanged();
    Page->RefreshLog(true);
    Settle();
    ASSERT_EQ(Page->Model().rowCount(), 4);
    EXPECT_EQ(list.columnWidth(0), dragged);

    // A cell the narrowed column cuts reads whole in its tooltip, as in the other lists.
    QModelIndex cut0;
    for (int r = 0; r < list.model()->rowCount() && !cut0.isValid(); ++r)
        if (list.sizeHintForIndex(list.model()->index(r, 0)).width() > dragged)
            cut0 = list.model()->index(r, 0);
    ASSERT_TRUE(cut0.isValid());
    const QRect rect = list.visualRect(cut0);
    QHelpEvent help(QEvent::ToolTip, rect.center(), list.viewport()->mapToGlobal(rect.center()));
    QCoreApplication::sendEvent(list.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), cut0.data().toString());
    Render(*Page, QStringLiteral("PontalDataLogCutCell.png"));
    QToolTip::hideText();
}

TEST_F(PontalDataLogPage, ExportWritesTheDisplayedRowsWithTheLocalesSeparatorAndKeepsTheChoice)
{
    LogFourWithRows();
    Pontal->Name = QStringLiteral("Site Pontal");
    Open();
    QTemporaryDir dir;
    const QString chosen = dir.path() + QStringLiteral("/group three.csv");
    QString offered;
    ExportFileChooser() = [&](QWidget*, const QString&, const QString& fileName) {
        offered = fileName;
        return chosen;
    };
    struct TSeparatorCase {
        bool DecimalComma;
        QString Separator;
    };
    for (const TSeparatorCase& c : {TSeparatorCase{false, QStringLiteral(",")}, TSeparatorCase{true, QStringLiteral(";")}}) {
        TFormatSettingsGuard guard;
        if (c.DecimalComma)
            TFormatSettingsGuard::UseDecimalComma();
        Page->DataLogPopupPopup();
        ASSERT_TRUE(Page->ExportMI->isEnabled());
        Page->DisplayedExportMI->trigger();
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
        const QString& s = c.Separator;
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Datalog") + s)) << lines[0].toStdString();
        EXPECT_EQ(lines[1], s + QStringLiteral("Date") + s + QStringLiteral("Time") + s + QStringLiteral("ch1") + s
                                + QStringLiteral("ch1") + s + QStringLiteral("ch1") + s + QStringLiteral("ch3"));
        EXPECT_EQ(lines[2], s + QStringLiteral("01/01/2000") + s + QStringLiteral("09:00:00") + s + QStringLiteral("True") + s
                                + QStringLiteral("db_null_data") + s + QStringLiteral("db_null_data") + s
                                + (c.DecimalComma ? QStringLiteral("12,50") : QStringLiteral("12.50")));
        EXPECT_EQ(lines.mid(5, 3), (QStringList{QString(), QString(), QStringLiteral("Sort Order : ") + s + QStringLiteral("Date and Time ")}));
        EXPECT_EQ(lines[8], QString());
        EXPECT_EQ(lines[9], QStringLiteral("Data shown is for Site Pontal : User Specified Group 3"));
    }
    EXPECT_EQ(Page->ExportDirectory, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(Page->ExportFileName, QStringLiteral("group three.csv"));
    EXPECT_EQ(offered, chosen) << "the next export starts where the last went";

    // A restriction adds its line; a file that cannot be written ends in a message box.
    Page->Restriction()->Kind = 1;
    const QString missing = dir.path() + QStringLiteral("/missing/x.csv");
    ExportFileChooser() = [&](QWidget*, const QString&, const QString&) { return missing; };
    QStringList texts;
    AnswerNextModal(QStringLiteral("OK"), &texts);
    Page->DisplayedExportMI->trigger();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("'Path not found (3)' occured while trying to export data to ") + missing))
        << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("Data export aborted.")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PontalDataLogPage, PurgeDataTakesTheChannelColumnsAndTheSelectedRowsAndClearsTheSelection)
{
    LogFourWithRows();
    Open();
    EXPECT_FALSE(Page->HasSelectedRows());
    Page->DatalogLV->selectRow(0);
    Page->DatalogLV->selectionModel()->select(Page->Model().index(2, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(Page->HasSelectedRows());
    const QStringList ids = Rows(QStringLiteral("SELECT EventID FROM Pontal%1 ORDER BY theTimeStamp").arg(kPontalId));
    std::unique_ptr<TPontalRPurgeData> data = Page->CreatePurgeData();
    ASSERT_TRUE(data);
    QStringList columns;
    for (int i = 0; i < data->GetColumnCount(); ++i)
        columns << data->GetColumnName(i);
    columns.sort();
    EXPECT_EQ(columns, (QStringList{"R150CT2CN3", "R150CT7CN1", "R151CT10CN1", "R151CT6CN1"}));
    ASSERT_EQ(data->GetEventIdCount(), 2);
    EXPECT_EQ((QStringList{QString::number(data->GetEventId(0)), QString::number(data->GetEventId(1))}),
              (QStringList{ids[0], ids[2]}));
    EXPECT_EQ(data->TableName.toUpper(), QStringLiteral("PONTAL%1").arg(kPontalId));
    EXPECT_FALSE(Page->HasSelectedRows());
}

TEST_F(PontalDataLogPage, ASavedLayoutComesBackAndShareDateAndTimeWithTheDataLogView)
{
    LogFourWithRows();
    TPontalDataLogFormState saved;
    TColumnState& analogue = saved.TakeColumnState(QStringLiteral("R150CT2CN3"));
    analogue.Width = 120;
    analogue.Alignment = TColumnState::caRight;
    analogue.SetSortPosition(2);
    analogue.SetSortDirection(TColumnState::sdDescending);
    saved.ExportFileName = QStringLiteral("kept.csv");
    Page->RestoreState(saved, nullptr);
    Open();
    const int section = Section(QStringLiteral("ch3"));
    EXPECT_EQ(Page->DatalogLV->columnWidth(section), 120);
    EXPECT_EQ(Page->Model().headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              Qt::AlignRight);
    // The layout had no Date state: Date sorts first, ascending, the analogue after it.
    EXPECT_EQ(Images(), (std::vector<int>{2, -1, -1, -1, -1, 14}));
    EXPECT_EQ(Page->ExportFileName, QStringLiteral("kept.csv"));

    // Closing: the layout takes the user's widths, and the device data-log view's kept state the
    // Date and Time widths and the sort on Date.
    Page->DatalogLV->setColumnWidth(0, 95);
    TDataLogFormState device;
    device.SortSpec.AddInteger(kSortDescending, 18);
    const std::unique_ptr<TViewFormState> state = Page->SaveState(&device);
    const auto& layout = dynamic_cast<const TPontalDataLogFormState&>(*state);
    EXPECT_EQ(layout.FindColumnState(kDateFieldKey)->Width, 95);
    EXPECT_EQ(layout.FindColumnState(QStringLiteral("R150CT2CN3"))->Width, 120);
    EXPECT_EQ(device.ColumnWidths.value(QStringLiteral("Date")), 95);
    // Time started at 60 and widened to its rows.
    EXPECT_EQ(device.ColumnWidths.value(QStringLiteral("Time")), Page->DatalogLV->columnWidth(Section(QStringLiteral("Time"))));
    EXPECT_GE(device.ColumnWidths.value(QStringLiteral("Time")), 60);
    ASSERT_EQ(device.SortSpec.Count(), 1);
    EXPECT_EQ(device.SortSpec.GetString(0), kSortAscending);
    EXPECT_EQ(device.SortSpec.GetInteger(0), kDateColumn);

    // Opened with a device state sorting on Time descending: Time becomes the only sort column.
    device.SortSpec.Clear();
    device.SortSpec.AddInteger(kSortDescending, kTimeColumn);
    Page->RestoreState(layout, &device);
    EXPECT_EQ(Images(), (std::vector<int>{-1, 12, -1, -1, -1, -1}));
}

TEST_F(PontalDataLogPage, TheUnavailableDatabaseShowsItsReasonInsteadOfTheList)
{
    LoseConnections();
    ASSERT_FALSE(GetDBQueuer().IsDatabaseReady());
    auto page = CreateForm<TPontalDataLogForm>(nullptr, nullptr);
    page->resize(600, 200);
    page->SelectGroup(Pontal, 3);
    page->RefreshLog(false);
    EXPECT_FALSE(page->ListShown());
    EXPECT_EQ(page->Manager(), nullptr);
    EXPECT_EQ(page->PrefixLabel->text(), QStringLiteral("Data Log Unavailable"));
    EXPECT_EQ(page->CreatePurgeData(), nullptr);
    Render(*page, QStringLiteral("PontalDataLogUnavailable.png"));
}

TEST_F(PontalDataLogPage, ThePontalsMessagesReachThePage)
{
    LogFourWithRows();
    Open();
    const auto send = [this](unsigned msg, TRps* other = nullptr) {
        TMessage message;
        message.Msg = msg;
        message.LParam_ = reinterpret_cast<LParam>(other);
        Page->RpsMessage(message);
    };
    // A log changed: everything read again.
    send(WM_RPS_LOG_CHANGED);
    EXPECT_TRUE(Page->IsBusy());
    Settle();
    // Logs reloaded (the database back): a new manager reads the columns and rows again.
    send(WM_RPS_LOGS_RELOADED);
    EXPECT_EQ(Page->Model().columnCount(), 0);
    Settle();
    EXPECT_EQ(Page->Model().rowCount(), 3);
    EXPECT_EQ(Images().front(), 1);
    // Changes counted until a refresh takes one each.
    send(WM_RPS_CHANGED);
    send(WM_RPS_CHANGED);
    EXPECT_EQ(Page->PendingChanges(), 2);
    // Replaced, then destroyed: followed, then forgotten.
    TRps& other = *GetRpsList().FindRps(105);
    send(WM_RPS_REPLACED, &other);
    EXPECT_EQ(Page->Pontal(), &other);
    EXPECT_EQ(Page->RpsId(), 105);
    send(WM_RPS_DESTROYED);
    // A device being destroyed lets go of its observers itself.
    other.RemoveObserver(Page.get());
    EXPECT_EQ(Page->Pontal(), nullptr);
    EXPECT_EQ(Page->RpsId(), -1);
    Page->RefreshLog(false);
    EXPECT_EQ(Page->Model().rowCount(), 0);
}

// ---- the dialog ----

TEST_F(PontalDataLogPage, WithoutTheRightTheDialogIsReadOnly)
{
    Log({"R150CT2CN3"});
    Main.User.SetRight(ar_EditDataLog, false);
    std::unique_ptr<TLogChannelPropertiesForm> dialog = Dialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Logged Channels  (Read only)"));
    EXPECT_TRUE(dialog->ReadOnly());
    for (QPushButton* button : {dialog->AddChannelBtn, dialog->RemoveChannelBtn, dialog->ApplyBtn})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_TRUE(dialog->CancelBtn->isEnabled());
    EXPECT_EQ(Texts(*dialog->LoggedChannelChkListBox), QStringList{"ch3+"});
    Render(*dialog, QStringLiteral("LoggedChannelsReadOnly.png"));
    Select(*dialog->AvailChannelsListBox, {QStringLiteral("ch1")});
    dialog->AddChannelBtnClick();
    dialog->OKBtn->click();
    EXPECT_FALSE(dialog->Applied());
    EXPECT_FALSE(Channel("R150CT7CN1").IsLogged());
}

TEST_F(PontalDataLogPage, ApplyLogsUnlogsEnablesAndDisablesWithTheirEventsAndCancelKeepsWhatWasApplied)
{
    Log({"R150CT2CN3", "R150CT7CN1"});
    std::unique_ptr<TLogChannelPropertiesForm> dialog = Dialog();
    EXPECT_EQ(Texts(*dialog->LoggedChannelChkListBox), (QStringList{"ch3+", "ch1+"}));
    EXPECT_FALSE(dialog->ApplyBtn->isEnabled());
    // Unticked: disabled, keeping its column.
    dialog->LoggedChannelChkListBox->item(0)->setCheckState(Qt::Unchecked);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(dialog->ApplyBtn->isEnabled());
    Render(*dialog, QStringLiteral("LoggedChannelsEditable.png"));
    dialog->ApplyBtn->click();
    EXPECT_TRUE(dialog->Applied());
    EXPECT_FALSE(dialog->ApplyBtn->isEnabled());
    EXPECT_EQ(Channel("R150CT2CN3").GetStatus(), TPontalChannel::kStatusDisabled);
    EXPECT_EQ(Texts(*dialog->LoggedChannelChkListBox), (QStringList{"ch3", "ch1+"}));

    // The disabled one moved back: only "Deleted from database"; a Kemba input added. Cancel
    // then drops the unapplied edit and keeps what was applied.
    Select(*dialog->LoggedChannelChkListBox, {QStringLiteral("ch3")});
    dialog->RemoveChannelBtn->click();
    dialog->ApplyBtn->click();
    EXPECT_FALSE(Channel("R150CT2CN3").IsLogged());
    Select(*dialog->AvailChannelsListBox, {QStringLiteral("ch3")});
    dialog->AddChannelBtn->click();
    dialog->CancelBtn->click();
    EXPECT_FALSE(dialog->Changed());
    EXPECT_FALSE(Channel("R150CT2CN3").IsLogged());
    WaitForWriter();
    EXPECT_EQ(Events(), (QStringList{"ch3 3 3", "ch3 1 3"}));
    EXPECT_EQ(Columns(), (QStringList{"R150CT7CN1 8"}));

    // Re-enabled through a new dialog; the log-off's message closes the next one as cancelled.
    Channel("R150CT2CN3").SetLogged(true);
    Channel("R150CT2CN3").SetStatus(TPontalChannel::kStatusDisabled);
    dialog = Dialog();
    dialog->LoggedChannelChkListBox->item(0)->setCheckState(Qt::Checked);
    QCoreApplication::sendPostedEvents();
    dialog->OKBtn->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Channel("R150CT2CN3").GetStatus(), TPontalChannel::kStatusEnabled);
    WaitForWriter();
    EXPECT_EQ(Events().last(), QStringLiteral("ch3 2 3"));
    dialog = Dialog();
    dialog->show();
    SendMessage(dialog.get(), WM_CLOSE_MODAL_DIALOGS);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

}  // namespace
}  // namespace ovd::test
