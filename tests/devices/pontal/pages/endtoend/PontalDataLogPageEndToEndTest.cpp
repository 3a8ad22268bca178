// An operator's run on a Pontal's data log in the real main window over an embedded database: on
// the Kemba group's data-log view "&Logged Channels" logs its channels, and the Fyrna group's its
// one; their columns and events appear; each Kemba poll adds a row the open page reads without
// reading the others again, in date order; the page exports a file that reads back; a row selected
// and purged through Options > Data Logging > "Purge selected" loses the page's values, keeps its
// time and leaves the page. A Belko placed beside them joins the Kemba's group: its channel is logged
// with the others, its polls add the rows the open page shows, and a restart keeps them.

#include "devices/pontal/pages/endtoend/PontalOperatorRun.h"

#include "app/browser/BrowserFrm.h"
#include "app/browser/ModalAnswer.h"
#include "devices/pontal/PontalDataLog.h"
#include "devices/pontal/pages/LogChannelPropertiesFrm.h"
#include "devices/pontal/pages/PontalDataLogModel.h"
#include "devices/pontal/pages/PontalDataLogFrm.h"
#include "views/PontalDataQuery.h"
#include "views/forms/LogViewParts.h"
#include "views/forms/LogViews.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>

namespace ovd::test {
namespace {

class PontalDataLogPageRun : public PontalOperatorRun {
protected:
    void SetUp() override
    {
        PontalOperatorRun::SetUp();
        RegisterLogViews();
        RegisterPontalDataLogPage();
    }
    void TearDown() override
    {
        ExportFileChooser() = FSavedChooser;
        PontalOperatorRun::TearDown();
        SetPontalDataLogViewsRefresher(nullptr);
    }
    // The operator may also manage the data log.
    void GrantDataLogRight()
    {
        auto user = std::make_unique<TUser>(Main->CurrentUser());
        user->SetRight(ar_EditDataLog, true);
        Main->SetCurrentUser(std::move(user));
    }
    // The Data Log tab chosen with the group's node selected.
    TPontalDataLogForm* DataLogPage(int group)
    {
        Window->BrowserForm().Tabs->setCurrentIndex(bvDataLog);
        if (TPontalChildNode* node = GroupNode(group))
            Browser().SelectNode(node);
        return dynamic_cast<TPontalDataLogForm*>(Browser().ViewPage());
    }
    // "&Logged Channels" on the page: every available channel moved across, then OK.
    void LogEveryChannel(TPontalDataLogForm& page)
    {
        AnswerModal([](QWidget* w) {
            auto* dialog = qobject_cast<TLogChannelPropertiesForm*>(w);
            ASSERT_TRUE(dialog);
            EXPECT_FALSE(dialog->ReadOnly());
            dialog->AvailChannelsListBox->selectAll();
            dialog->AddChannelBtn->click();
            dialog->OKBtn->click();
        });
        page.DataLogPopupPopup();
        page.LoggedChannelsMI->trigger();
    }
    static QStringList Captions(const TPontalDataLogForm& page)
    {
        QStringList captions;
        for (int s = 0; s < page.Model().columnCount(); ++s)
            captions << page.Model().headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
        return captions;
    }
    // The page's cells of the row of that EventID, "|"-joined; empty when it shows none.
    static QString Shown(const TPontalDataLogForm& page, int eventId)
    {
        for (int r = 0; r < page.Model().rowCount() && page.Manager(); ++r) {
            if (page.Manager()->GetRecord(r).EventID() != eventId)
                continue;
            QStringList cells;
            for (int c = 0; c < page.Model().columnCount(); ++c)
                cells << page.CellText(r, c);
            return cells.join(QLatin1Char('|'));
        }
        return {};
    }
    QStringList ValueColumns() const
    {
        return Rows(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                                   "'PONTAL%1' AND RDB$FIELD_NAME STARTING WITH 'R' ORDER BY 1")
                        .arg(Pontal->RpsId));
    }

    TExportFileChooser FSavedChooser = ExportFileChooser();
};

TEST_F(PontalDataLogPageRun, LoggedChannelsGetColumnsAndRowsThatThePageShowsExportsAndPurges)
{
    ASSERT_TRUE(PlacePontalWithMembers()) << NodeTree(*GetNodeList().GetRoot()).join(" | ").toStdString();
    GrantDataLogRight();

    // The Fyrna group's one channel, then every channel of the Kemba group (its input, output and smart alarm).
    TPontalDataLogForm* page = DataLogPage(kFyrnaGroup);
    ASSERT_TRUE(page);
    ASSERT_TRUE(Settle([&] { return !page->IsBusy(); }));
    EXPECT_FALSE(page->NoRpsP->isHidden());
    LogEveryChannel(*page);
    ASSERT_TRUE(Settle([&] { return !page->IsBusy() && page->Model().columnCount() == 3; })) << Captions(*page).join('|').toStdString();
    EXPECT_EQ(Captions(*page).mid(0, 2), (QStringList{"Date", "Time"}));
    EXPECT_TRUE(Captions(*page).contains(QStringLiteral("Door")));

    page = DataLogPage(kKembaGroup);
    ASSERT_TRUE(page);
    ASSERT_TRUE(Settle([&] { return !page->IsBusy(); }));
    LogEveryChannel(*page);
    const TPontalGroup* group = Pontal->GetGroupElement()->FindGroup(kKembaGroup);
    ASSERT_TRUE(group);
    ASSERT_TRUE(Settle([&] { return !page->IsBusy() && page->Model().columnCount() == 2 + group->GetChannelCount(); }))
        << Captions(*page).join('|').toStdString();
    EXPECT_TRUE(page->NoRpsP->isHidden());
    EXPECT_TRUE(Captions(*page).contains(QStringLiteral("Fuel"))) << Captions(*page).join('|').toStdString();
    QStringList logged = LoggedGroupFieldNames(GetRpsList(), Pontal->RpsId, kKembaGroup)
                         + LoggedGroupFieldNames(GetRpsList(), Pontal->RpsId, kFyrnaGroup);
    logged.sort();
    EXPECT_EQ(logged.size(), 1 + group->GetChannelCount()) << logged.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ValueColumns(), logged);
    WaitForWriter();
    const QStringList events = Rows(QStringLiteral("SELECT TRIM(c.AlphaLabel) || ' ' || c.NewStateID FROM LoggedChannelChange c "
                                                   "JOIN EventLog e ON e.EventID = c.EventID WHERE e.RpsID = %1 ORDER BY c.EventID")
                                        .arg(Pontal->RpsId));
    EXPECT_EQ(events.size(), logged.size());
    EXPECT_TRUE(events.contains(QStringLiteral("Door 0")) && events.contains(QStringLiteral("Fuel 0")))
        << events.join('|').toStdString();

    // Each Kemba poll adds a row; the page reads only the newer ones, the rows it holds stay.
    ASSERT_TRUE(Settle([&] {
        Kemba()->PollDataNow();
        return page->Model().rowCount() >= 1 && !page->IsBusy();
    }));
    const std::uint32_t generation = page->Manager()->Generation();
    const int firstEventId = page->Manager()->GetRecord(0).EventID();
    const int shown = page->Model().rowCount();
    Kemba()->PollDataNow();
    ASSERT_TRUE(Settle([&] { return page->Model().rowCount() > shown && !page->IsBusy(); }));
    EXPECT_EQ(page->Manager()->Generation(), generation) << "no full read again";
    EXPECT_EQ(page->Manager()->GetRecord(0).EventID(), firstEventId);
    const int rows = page->Model().rowCount();
    for (int r = 1; r < rows; ++r)
        EXPECT_LE(page->Manager()->GetRecord(r - 1).FindField(kDateFieldKey)->GetSortReal(),
                  page->Manager()->GetRecord(r).FindField(kDateFieldKey)->GetSortReal());

    // Exported and read back: the captions, then a line a row.
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Pontal DataLog Export.csv");
    ExportFileChooser() = [&](QWidget*, const QString&, const QString&) { return file; };
    page->DataLogPopupPopup();
    ASSERT_TRUE(page->ExportMI->isEnabled());
    page->DisplayedExportMI->trigger();
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(exported.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[1], QLatin1Char(',') + Captions(*page).join(QLatin1Char(',')));
    EXPECT_EQ(lines.mid(2, rows).size(), rows);
    EXPECT_TRUE(lines.mid(2 + rows).join(' ').contains(QStringLiteral("Data shown is for ") + Pontal->Name))
        << lines.join(" / ").toStdString();

    // The first row selected and purged from the Options menu: the values of the page's columns
    // go, its time stays.
    const int eventId = page->Manager()->GetRecord(0).EventID();
    const QStringList kembaColumns = LoggedGroupFieldNames(GetRpsList(), Pontal->RpsId, kKembaGroup);
    page->DatalogLV->selectRow(0);
    Main->UpdateMenus();
    ASSERT_TRUE(Main->PurgeSelectedItem->isEnabled());
    QStringList question;
    AnswerNextModal(QStringLiteral("Yes"), &question);
    Main->PurgeSelectedItem->trigger();
    EXPECT_TRUE(question.join(' ').contains(QStringLiteral("Purge the selected data log records?"))) << question.join(' ').toStdString();
    const QString select = QStringLiteral("SELECT %1, theTimeStamp FROM Pontal%2 WHERE EventID = %3")
                               .arg(kembaColumns.join(QStringLiteral(", ")))
                               .arg(Pontal->RpsId)
                               .arg(eventId);
    ASSERT_TRUE(Settle([&] { return Rows(select).value(0).startsWith(QStringLiteral("null|null|")); }))
        << Rows(select).join(' ').toStdString();
    EXPECT_FALSE(Rows(select).value(0).endsWith(QStringLiteral("null")));
    // The page read its rows again: a row without a value of its channels is none of its rows.
    ASSERT_TRUE(Settle([&] { return !page->IsBusy() && page->Model().rowCount() > 0 && Shown(*page, eventId).isEmpty(); }))
        << Shown(*page, eventId).toStdString();
    EXPECT_FALSE(page->HasSelectedRows());

    // Restarted, the program shows the group's logged columns and the rows it kept.
    const QStringList captions = Captions(*page);
    const int firstKept = page->Manager()->GetRecord(0).EventID();
    ASSERT_TRUE(RestartAndPollAgain()) << NodeTree(*GetNodeList().GetRoot()).join(" | ").toStdString();
    page = DataLogPage(kKembaGroup);
    ASSERT_TRUE(page);
    ASSERT_TRUE(Settle([&] { return !page->IsBusy() && page->Model().rowCount() > 0; }));
    EXPECT_EQ(Captions(*page), captions);
    EXPECT_EQ(page->Manager()->GetRecord(0).EventID(), firstKept);
    EXPECT_TRUE(Shown(*page, eventId).isEmpty());
}

TEST_F(PontalDataLogPageRun, ABelkoMembersChannelIsLoggedWithTheOthersAndItsRowsOutliveARestart)
{
    WithBelko = true;
    ASSERT_TRUE(PlacePontalWithMembers()) << NodeTree(*GetNodeList().GetRoot()).join(" | ").toStdString() << "\n"
                                           << BelkoDevice->Log.join(" ").toStdString();
    GrantDataLogRight();
    // The Belko's input and its two threshold states stand in the group beside the Kemba's channels.
    const TPontalGroup* group = Pontal->GetGroupElement()->FindGroup(kBelkoGroup);
    ASSERT_TRUE(group);
    QStringList belkoChannels;
    for (int i = 0; i < group->GetChannelCount(); ++i)
        if (group->GetChannel(i)->GetRpsId() == Belko()->RpsId)
            belkoChannels << group->GetChannel(i)->GetAlphaLabel();
    EXPECT_EQ(belkoChannels, (QStringList{"Room", "Room High", "Room Low"}));

    TPontalDataLogForm* page = DataLogPage(kBelkoGroup);
    ASSERT_TRUE(page);
    ASSERT_TRUE(Settle([&] { return !page->IsBusy(); }));
    LogEveryChannel(*page);
    ASSERT_TRUE(Settle([&] { return !page->IsBusy() && page->Model().columnCount() == 2 + group->GetChannelCount(); }))
        << Captions(*page).join('|').toStdString();
    const qsizetype room = Captions(*page).indexOf(QStringLiteral("Room"));
    ASSERT_GE(room, 2) << Captions(*page).join('|').toStdString();
    EXPECT_TRUE(Captions(*page).contains(QStringLiteral("Fuel")));
    EXPECT_EQ(ValueColumns().size(), group->GetChannelCount());

    // A Belko poll writes a row of its values; the open page shows it with the input's reading.
    const auto belkoRow = [&] {
        for (int r = 0; r < page->Model().rowCount(); ++r)
            if (page->CellText(r, static_cast<int>(room)).startsWith(QStringLiteral("21.5")))
                return page->Manager()->GetRecord(r).EventID();
        return 0;
    };
    ASSERT_TRUE(Settle([&] {
        if (page->IsBusy())
            return false;
        if (belkoRow())
            return true;
        Belko()->PollDataNow();
        return false;
    })) << Captions(*page).join('|').toStdString();
    const int eventId = belkoRow();
    const QString shown = Shown(*page, eventId);
    // The page paints: made and refreshed inside the browser's frozen window, it is not left frozen.
    EXPECT_TRUE(page->isVisible() && page->updatesEnabled());
    Render(QStringLiteral("pontal-datalog-belko.png"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Pontal%1 WHERE EventID = %2").arg(Pontal->RpsId).arg(eventId)),
              QStringList{"1"});

    // Restarted: the same columns, and the Belko's row as it was.
    const QStringList captions = Captions(*page);
    ASSERT_TRUE(RestartAndPollAgain()) << NodeTree(*GetNodeList().GetRoot()).join(" | ").toStdString();
    EXPECT_TRUE(Pontal->IsMember(*Belko()));
    page = DataLogPage(kBelkoGroup);
    ASSERT_TRUE(page);
    ASSERT_TRUE(Settle([&] { return !page->IsBusy() && !Shown(*page, eventId).isEmpty(); })) << Captions(*page).join('|').toStdString();
    EXPECT_EQ(Captions(*page), captions);
    EXPECT_EQ(Shown(*page, eventId), shown);
}

}  // namespace
}  // namespace ovd::test
