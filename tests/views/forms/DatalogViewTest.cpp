// The data-log page over the query tests' database: the query rebuilt for another device keeping
// sort, filter and widths by caption, the no-device panel of a map node, new rows only for the shown
// device, a replaced device followed, the Morra pages and radio items its registration gives, notes
// saved on every selected row, the filter, previous-days and save dialogs opened from the popup, and
// the saved state.

#include "app/browser/ModalAnswer.h"
#include "app/pages/UserMainForm.h"
#include "devices/morra/pages/MorraDataLogs.h"
#include "i18n/forms/MemoryDictionary.h"
#include "views/DataLogQuery.h"
#include "views/DataLogTestBase.h"
#include "views/FilterObject.h"
#include "views/MorraDataQuery.h"
#include "views/forms/DBRestrictionsFrm.h"
#include "views/forms/DataFilterFrm.h"
#include "views/forms/DataNoteEditorFrm.h"
#include "views/forms/DatalogFrm.h"
#include "views/forms/LogViews.h"
#include "views/forms/QueryListView.h"
#include "views/forms/ViewStateStream.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace ovd::test {
namespace {

// The Morra's radio items, in menu order.
enum { kAnalogueValues, kBatteryLifeTime, kStringLifeTime, kBlocLifeTime };

class DatalogViewTest : public DataLogTestBase {
protected:
    void SetUp() override
    {
        DataLogTestBase::SetUp();
        RegisterMorraDataLogs();
        View = CreateForm<TDatalogForm>(nullptr, nullptr);
        View->Restriction()->Kind = 0;
        View->resize(900, 300);
    }
    void TearDown() override
    {
        View.reset();
        DataLogTestBase::TearDown();
    }
    void Show(TNode& node, int rpsId)
    {
        View->SetNode(node, rpsId < 0 ? nullptr : GetRpsList().FindRps(rpsId));
        Settle();
    }
    void Settle()
    {
        ASSERT_TRUE(WaitFor([&] { return !View->Query() || View->Query()->PendingCount == 0; }));
        QCoreApplication::sendPostedEvents();
    }
    int Section(const QString& caption) const
    {
        const TQueryListModel& model = View->Query()->Model();
        for (int s = 0; s < model.columnCount(); ++s)
            if (model.headerData(s, Qt::Horizontal, Qt::DisplayRole).toString() == caption)
                return s;
        return -1;
    }
    int Shown() const { return static_cast<int>(View->Query()->VisibleCount()); }
    // The list's text of a column in the row shown at index.
    QString Cell(int row, const QString& caption) const
    {
        const TQueryListModel& model = View->Query()->Model();
        return model.data(model.index(row, Section(caption)), Qt::DisplayRole).toString();
    }
    // Opens the popup as a right click does, then picks the item.
    void Pick(QAction* item)
    {
        View->DataLogPopupPopup();
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
        item->trigger();
    }
    void Render(const QString& name)
    {
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (out.isEmpty())
            return;
        View->show();
        QCoreApplication::processEvents();
        View->grab().save(out + QLatin1Char('/') + name);
    }

    std::unique_ptr<TDatalogForm> View;
    TTestNode Device{QStringLiteral("device")};
    TTestNode Other{QStringLiteral("other")};
    TTestNode Map{QStringLiteral("map")};
    TTestNode Map2{QStringLiteral("map 2")};
    TModalSafety Safety;
    std::unique_ptr<TMemoryDictionary> Dictionary = OpenDictionary({}, 1);
};

TEST_F(DatalogViewTest, AnotherDeviceRebuildsTheColumnsKeepingSortFilterAndWidthsByCaption)
{
    AddLocal(kFyrnaId, {230, 54, 12, -3, 25, 80, 10, 30});
    AddLocal(105, {231, 55, 13, -2, 26, 81, 11, 31});
    WaitForWriter();
    Show(Device, kFyrnaId);
    EXPECT_EQ(View->LogKind(), kOrdinaryDataLog);
    EXPECT_EQ(View->Query()->QueryKind, 10);
    EXPECT_GE(Section(QStringLiteral("Capacity Remaining")), 0);
    EXPECT_EQ(Shown(), 1);
    View->Query()->SortByColumn(18, 0);
    auto condition = std::make_unique<TCondition>(nullptr);
    condition->Column = 18;
    condition->Operator = TCondition::opGreater;
    condition->FloatValue = 1;
    View->Query()->Conditions->Add(std::move(condition));
    View->DataLogLV->setColumnWidth(Section(QStringLiteral("Bus Voltage")), 177);
    Render(QStringLiteral("DataLogFyrna.png"));

    Show(Other, 105);
    EXPECT_EQ(View->Query()->QueryKind, 8);
    EXPECT_LT(Section(QStringLiteral("Capacity Remaining")), 0);
    EXPECT_GE(Section(QStringLiteral("Ah Discharged")), 0);
    EXPECT_GE(Section(QString::fromUtf8("Auxilary Temperature (\u00B0C)")), 0);
    EXPECT_EQ(View->DataLogLV->columnWidth(Section(QStringLiteral("Bus Voltage"))), 177);
    ASSERT_EQ(View->Query()->SortSpec.Count(), 1);
    EXPECT_EQ(View->Query()->SortSpec.GetInteger(0), 18);
    EXPECT_TRUE(View->IsFiltered());
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(View->RpsId(), 105);
    Render(QStringLiteral("DataLogAbrin.png"));
}

TEST_F(DatalogViewTest, AMapNodeShowsTheNoDevicePanelAndAnEmptyList)
{
    AddLocal(105, {1, 2, 3, 4, 5, 6, 7, 8});
    WaitForWriter();
    Show(Device, 105);
    EXPECT_FALSE(View->NoDevicePanelShown());
    EXPECT_EQ(Shown(), 1);

    Show(Map, -1);
    EXPECT_TRUE(View->NoDevicePanelShown());
    EXPECT_EQ(View->RpsId(), -1);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(View->DataLogLV->columnWidth(0), 0);
    // Another map node neither rebuilds nor reads.
    const TDataQuery* query = View->Query();
    Show(Map2, -1);
    EXPECT_EQ(View->Query(), query);
    EXPECT_EQ(View->Query()->PendingCount, 0);
    EXPECT_TRUE(View->NoDevicePanelShown());

    View->DataLogPopupPopup();
    EXPECT_FALSE(View->FilterMI->isEnabled());
    EXPECT_FALSE(View->ExportMI->isEnabled());
    EXPECT_FALSE(View->ModelLogMIs[kAnalogueValues]->isEnabled());

    // Back on a device the columns show again.
    Show(Device, 105);
    EXPECT_FALSE(View->NoDevicePanelShown());
    EXPECT_GT(View->DataLogLV->columnWidth(0), 0);
}

TEST_F(DatalogViewTest, NewRowsAreReadOnlyForTheShownDevice)
{
    AddLocal(105, {1, 2, 3, 4, 5, 6, 7, 8});
    WaitForWriter();
    Show(Device, 105);
    ASSERT_EQ(Shown(), 1);
    const std::uint32_t first = View->Query()->VisibleRows[0];
    TakeMessages();
    AddLocal(105, {1, 2, 3, 4, 5, 6, 7, 8}, 0.001);
    AddLocal(106, {1, 2, 3, 4, 5, 6, 7, 8}, 0.001);
    WaitForWriter();
    // The writer tells the main window of both inserts.
    EXPECT_EQ(MainWindow->Count(WM_DATA_LOG_CHANGED), 2);

    View->RefreshNewRows(106);
    EXPECT_EQ(View->Query()->PendingCount, 0);
    EXPECT_EQ(Shown(), 1);
    // What the main window calls on a data-log insert of the device.
    static_cast<IDataLogView&>(*View).RefreshLog();
    Settle();
    EXPECT_EQ(Shown(), 2);
    // Added to the rows held, not read again.
    EXPECT_GE(View->Query()->VisiblePlaceOf(first), 0);

    // The device tells of a changed log: everything is read again.
    RunStatements(FPath, {QStringLiteral("DELETE FROM DataLog WHERE RpsID = 105")});
    TMessage changed{.Msg = WM_RPS_LOG_CHANGED};
    GetRpsList().FindRps(105)->NotifyObservers(changed);
    Settle();
    EXPECT_EQ(Shown(), 0);
}

// A device replaced in the list (a new model release) passes its observers on with 1446: the page
// hears the new device's log changes and nothing of the old one's end.
TEST_F(DatalogViewTest, AReplacedDeviceIsFollowedAndItsPredecessorsEndIsNotHeard)
{
    AddLocal(105, {1, 2, 3, 4, 5, 6, 7, 8});
    WaitForWriter();
    Show(Device, 105);
    ASSERT_EQ(Shown(), 1);
    TRps* old = GetRpsList().FindRps(105);
    std::unique_ptr<TRps> replaced;
    TRps* next = old->CreateReplacement(replaced);
    ASSERT_EQ(replaced.get(), old);
    EXPECT_EQ(View->Device(), next);
    replaced.reset();
    EXPECT_EQ(View->Device(), next);
    EXPECT_EQ(View->RpsId(), 105);

    AddLocal(105, {1, 2, 3, 4, 5, 6, 7, 8}, 0.005);
    WaitForWriter();
    next->NotifyLogChanged();
    Settle();
    EXPECT_EQ(Shown(), 2);
    // The browser selecting the node again with the new device neither rebuilds nor reads.
    const TDataQuery* query = View->Query();
    Show(Device, 105);
    EXPECT_EQ(View->Query(), query);
    EXPECT_EQ(View->Query()->PendingCount, 0);
}

TEST_F(DatalogViewTest, AMorraShowsTheLogOfItsRadioItemForThePageNode)
{
    AddAnalogue(1, 1, ltWeeklyFloat, 5, {QStringLiteral("12345")});
    AddAnalogue(2, 2, ltWeeklyFloat, 5, {QStringLiteral("12000")}, QStringLiteral("2.5"));
    TTestMorraPage battery(QStringLiteral("battery"), 0, 0);
    TTestMorraPage string1(QStringLiteral("string 1"), 1, 0);
    TTestMorraPage bloc3(QStringLiteral("bloc 3"), 1, 3);

    Show(string1, kMorraId);
    EXPECT_EQ(View->LogKind(), kMorraAnalogString);
    EXPECT_EQ(View->Query()->Model().columnCount(), 22);
    EXPECT_EQ(Shown(), 1);
    EXPECT_GE(Section(QStringLiteral("Bloc 12 (V)")), 0);
    Render(QStringLiteral("DataLogMorraString.png"));

    View->DataLogLV->selectRow(0);
    View->DataLogPopupPopup();
    EXPECT_FALSE(View->EditNoteMI->isEnabled());
    for (QAction* item : View->ModelLogMIs)
        EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(View->ModelLogMIs[kAnalogueValues]->isChecked());

    Show(battery, kMorraId);
    EXPECT_EQ(View->LogKind(), kMorraAnalogBattery);
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(dynamic_cast<TDataLogFormState&>(*View->SaveState(nullptr)).ModelLogKind, kMorraAnalogBattery);

    // Clicking the selected item does nothing; another one rebuilds.
    const TDataQuery* before = View->Query();
    View->ModelLogItemClick(kAnalogueValues);
    EXPECT_EQ(View->Query(), before);
    View->ModelLogItemClick(kBlocLifeTime);
    EXPECT_EQ(View->LogKind(), kMorraBlocLifeTime);
    EXPECT_TRUE(View->ModelLogMIs[kBlocLifeTime]->isChecked());
    EXPECT_FALSE(View->ModelLogMIs[kAnalogueValues]->isChecked());
    Show(bloc3, kMorraId);
    const auto* filter = View->Query()->GetStringBlocFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->StringNumber, 1);
    EXPECT_EQ(filter->BlocNumber, 3);
    EXPECT_EQ(filter->BlocCount, 12);
    EXPECT_EQ(dynamic_cast<TDataLogFormState&>(*View->SaveState(nullptr)).ModelLogKind, kMorraBlocLifeTime);

    // A changed string configuration rebuilds the query with the device's new blocs.
    View->ModelLogItemClick(kAnalogueValues);
    Settle();
    static_cast<TTestMorraBattery*>(GetRpsList().FindRps(kMorraId))->Blocs = 3;
    TMessage strings{.Msg = WM_MORRA_STRUCTURE_CHANGED};
    GetRpsList().FindRps(kMorraId)->NotifyObservers(strings);
    Settle();
    EXPECT_EQ(View->Query()->Model().columnCount(), 13);
}

// The page knows a model's own logs only through its registration: without it a Morra's page node
// shows the device's ordinary data log and the popup has no radio items.
TEST_F(DatalogViewTest, WithoutTheMorrasRegistrationItsDeviceShowsTheOrdinaryDataLog)
{
    View.reset();
    ResetModelDataLogs();
    View = CreateForm<TDatalogForm>(nullptr, nullptr);
    TTestMorraPage string1(QStringLiteral("string 1"), 1, 0);
    Show(string1, kMorraId);
    EXPECT_EQ(View->LogKind(), kOrdinaryDataLog);
    EXPECT_TRUE(View->ModelLogMIs.empty());
    EXPECT_EQ(dynamic_cast<TDataLogFormState&>(*View->SaveState(nullptr)).ModelLogKind, 0);

    // Registered again, a page made afterwards offers the Morra's four logs.
    RegisterMorraDataLogs();
    View = CreateForm<TDatalogForm>(nullptr, nullptr);
    Show(string1, kMorraId);
    EXPECT_EQ(View->LogKind(), kMorraAnalogString);
    ASSERT_EQ(View->ModelLogMIs.size(), 4u);
    EXPECT_EQ(View->ModelLogMIs[kBlocLifeTime]->text(), QStringLiteral("Bloc Life Time"));
}

TEST_F(DatalogViewTest, ANoteEditedOnTwoRowsIsStoredOnBoth)
{
    TUserMainForm main;
    main.User.SetRight(ar_AcknowledgeAlarms, true);
    AddLocal(105, {1, 2, 3, 4, 5, 6, 7, 8});
    AddLocal(105, {1, 2, 3, 4, 5, 6, 7, 8}, 0.005);
    WaitForWriter();
    Show(Device, 105);
    ASSERT_EQ(Shown(), 2);
    View->DataLogLV->selectAll();
    bool answered = false;
    AnswerModal([&](QWidget* w) {
        auto* editor = qobject_cast<TDatalogNoteEditorFM*>(w);
        ASSERT_NE(editor, nullptr);
        answered = true;
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Datalog Note Editor"));
        QTest::keyClicks(editor->NoteM, QStringLiteral("fan replaced"));
        editor->OKBtn->click();
    });
    View->EditNoteMIClick();
    EXPECT_TRUE(answered);
    for (const TRowRef& row : View->Query()->ShownRows())
        EXPECT_EQ(row->GetFieldText(42), QStringLiteral("fan replaced"));
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Note FROM DataLog WHERE RpsID = 105")),
              QStringList({QStringLiteral("fan replaced"), QStringLiteral("fan replaced")}));

    // Deleting asks first; Yes clears both.
    AnswerNextModal(QStringLiteral("Yes"));
    View->DeleteNoteMIClick();
    WaitForWriter();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Note FROM DataLog WHERE RpsID = 105")),
              QStringList({QStringLiteral("null"), QStringLiteral("null")}));
}

TEST_F(DatalogViewTest, TheFilterAndPreviousDaysDialogsNarrowTheRows)
{
    AddLocal(105, {230, 54, 12, -3, 25, 80, 10, 30});
    AddLocal(105, {230, 55, 12, -3, 25, 80, 10, 30}, 3);
    WaitForWriter();
    Show(Device, 105);
    ASSERT_EQ(Shown(), 2);

    bool answered = false;
    AnswerModal([&](QWidget* w) {
        auto* filter = qobject_cast<TDataFilterForm*>(w);
        ASSERT_NE(filter, nullptr);
        answered = true;
        filter->FieldCombo->setCurrentIndex(filter->FieldCombo->findText(QStringLiteral("Bus Voltage")));
        filter->OperatorCombo->setCurrentIndex(filter->OperatorCombo->findData(TCondition::opGreater));
        filter->ValueEdit->setText(QStringLiteral("54.5"));
        filter->AddBtn->click();
        filter->OKBtn->click();
    });
    Pick(View->FilterMI);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(View->IsFiltered());
    ASSERT_EQ(Shown(), 1);
    EXPECT_EQ(View->Query()->VisibleRow(0)->GetFieldFloat(18), 55.0);
    Pick(View->ClearFilterMI);
    EXPECT_FALSE(View->IsFiltered());
    EXPECT_EQ(Shown(), 2);

    // The previous day only: the row of three days ago goes, and stays gone when the query is
    // rebuilt for another device and back.
    answered = false;
    AnswerModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TDBRestrictionsForm*>(w);
        ASSERT_NE(dialog, nullptr);
        answered = true;
        dialog->PreviousDaysRadio->click();
        dialog->DaysEdit->setText(QStringLiteral("1"));
        dialog->OKBtn->click();
    });
    Pick(View->RestrictionMI);
    ASSERT_TRUE(answered);
    Settle();
    EXPECT_EQ(View->Restriction()->Kind, 1);
    EXPECT_EQ(View->Restriction()->Days, 1);
    ASSERT_EQ(Shown(), 1);
    EXPECT_EQ(View->Query()->VisibleRow(0)->GetFieldFloat(18), 54.0);
    Show(Other, kFyrnaId);
    Show(Device, 105);
    EXPECT_EQ(View->Query()->Restriction->Days, 1);
    EXPECT_EQ(Shown(), 1);
}

// The exports ask for the file in the save dialog, starting where the last one went, and write the
// rows of their scope with the device named at the end.
TEST_F(DatalogViewTest, AnExportWritesTheRowsOfItsScopeToTheFileChosenInTheSaveDialog)
{
    AddLocal(105, {230, 54, 12, -3, 25, 80, 10, 30});
    AddLocal(105, {230, 55, 12, -3, 25, 80, 10, 30}, 0.005);
    WaitForWriter();
    Show(Device, 105);
    ASSERT_EQ(Shown(), 2);
    const QString texts[] = {Cell(0, QStringLiteral("Bus Voltage")), Cell(1, QStringLiteral("Bus Voltage"))};
    ASSERT_NE(texts[0], texts[1]);
    const QString folder = FFiles.path() + QStringLiteral("/exports");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Answers the save dialog with name (or cancels it with an empty one); its start goes to opened.
    const auto choose = [](const QString& name, QStringList& opened) {
        AnswerModal([name, &opened](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            opened << dialog->windowTitle() << dialog->directory().absolutePath() << dialog->selectedFiles().value(0);
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(name);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    const auto lines = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"))
                                              : QStringList();
    };

    QStringList opened;
    View->DataLogLV->selectRow(1);
    choose(folder + QStringLiteral("/one.csv"), opened);
    Pick(View->SelectedExportMI);
    EXPECT_EQ(opened.value(0), QStringLiteral("Save Export As..."));
    QStringList written = lines(folder + QStringLiteral("/one.csv"));
    EXPECT_TRUE(written.value(0).startsWith(QStringLiteral("Datalog"))) << written.value(0).toStdString();
    EXPECT_EQ(written.filter(texts[1]).size(), 1) << written.join('|').toStdString();
    EXPECT_TRUE(written.filter(texts[0]).isEmpty());
    EXPECT_TRUE(written.contains(QStringLiteral("Data shown is for one-o-five.")));
    EXPECT_EQ(View->ExportDirectory, folder + QLatin1Char('/'));
    EXPECT_EQ(View->ExportFileName, QStringLiteral("one.csv"));

    // The next starts at the file chosen last; cancelled, nothing is written and nothing remembered.
    opened.clear();
    choose(QString(), opened);
    Pick(View->DisplayedExportMI);
    EXPECT_EQ(QDir(opened.value(1)), QDir(folder));
    EXPECT_EQ(QFileInfo(opened.value(2)).fileName(), QStringLiteral("one.csv"));
    EXPECT_EQ(View->ExportFileName, QStringLiteral("one.csv"));

    choose(folder + QStringLiteral("/all.csv"), opened);
    Pick(View->DisplayedExportMI);
    written = lines(folder + QStringLiteral("/all.csv"));
    EXPECT_EQ(written.filter(texts[0]).size(), 1) << written.join('|').toStdString();
    EXPECT_EQ(written.filter(texts[1]).size(), 1);
    EXPECT_EQ(View->ExportFileName, QStringLiteral("all.csv"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("all.csv"), QStringLiteral("one.csv")}));
}

TEST_F(DatalogViewTest, ARestoredStringLifeTimeStateBuildsItsQueryOnlyForAMorra)
{
    RegisterLogViews();
    TDataLogFormState saved;
    saved.ModelLogKind = kMorraStringLifeTime;
    saved.ExportFileName = QStringLiteral("strings.csv");
    saved.ColumnWidths.insert(QStringLiteral("Time"), 91);
    saved.SortSpec.AddInteger(QStringLiteral("D"), 2);
    const std::unique_ptr<TViewFormState> read = StreamViewState(saved, vpDataLog);
    ASSERT_NE(dynamic_cast<TDataLogFormState*>(read.get()), nullptr);

    View->RestoreState(*read, nullptr);
    EXPECT_TRUE(View->ModelLogMIs[kStringLifeTime]->isChecked());
    EXPECT_EQ(View->ExportFileName, QStringLiteral("strings.csv"));
    Show(Device, 105);
    EXPECT_EQ(View->LogKind(), kOrdinaryDataLog);
    TTestMorraPage string1(QStringLiteral("string 1"), 1, 0);
    Show(string1, kMorraId);
    EXPECT_EQ(View->LogKind(), kMorraStringLifeTime);
    EXPECT_EQ(View->Query()->Title, QStringLiteral("String Life Time"));
    EXPECT_EQ(View->DataLogLV->columnWidth(Section(QStringLiteral("Time"))), 91);
    ASSERT_EQ(View->Query()->SortSpec.Count(), 1);
    EXPECT_EQ(View->Query()->SortSpec.GetInteger(0), 2);

    const std::unique_ptr<TViewFormState> again = StreamViewState(*View->SaveState(nullptr), vpDataLog);
    const auto& state = dynamic_cast<const TDataLogFormState&>(*again);
    EXPECT_EQ(state.ModelLogKind, kMorraStringLifeTime);
    EXPECT_EQ(state.ColumnWidths.value(QStringLiteral("Time")), 91);
    EXPECT_EQ(state.ExportFileName, QStringLiteral("strings.csv"));
    ResetBrowserServices();
}

}  // namespace
}  // namespace ovd::test
