// The data-log page over the query tests' database: the query rebuilt for another device keeping
// sort, filter and widths by caption, the no-device panel of a map node, new rows only for the shown
// device, the Morra pages and radio items, notes saved on every selected row, and the saved state.

#include "app/browser/ModalAnswer.h"
#include "i18n/forms/MemoryDictionary.h"
#include "views/DataLogQuery.h"
#include "views/DataLogTestBase.h"
#include "views/FilterObject.h"
#include "views/MorraDataQuery.h"
#include "views/forms/DataNoteEditorFrm.h"
#include "views/forms/DatalogFrm.h"
#include "views/forms/LogViews.h"
#include "views/forms/QueryListView.h"
#include "views/forms/ViewStateStream.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace ovd::test {
namespace {

class DatalogViewTest : public DataLogTestBase {
protected:
    void SetUp() override
    {
        DataLogTestBase::SetUp();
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
    int Shown() const { return static_cast<int>(View->Query()->VisibleRecords.size()); }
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
    EXPECT_EQ(View->QueryClass(), TDataLogQueryClass::DataLog);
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
    EXPECT_GE(Section(QStringLiteral("Auxilary Temperature")), 0);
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
    EXPECT_FALSE(View->MorraMIs[mmAnalogueValues]->isEnabled());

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
    const TDataRecord* first = View->Query()->VisibleRecords[0];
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
    EXPECT_TRUE(View->Query()->VisibleRecords.contains(first));

    // The device tells of a changed log: everything is read again.
    RunStatements(FPath, {QStringLiteral("DELETE FROM DataLog WHERE RpsID = 105")});
    TMessage changed{.Msg = WM_RPS_LOG_CHANGED};
    GetRpsList().FindRps(105)->NotifyObservers(changed);
    Settle();
    EXPECT_EQ(Shown(), 0);
}

TEST_F(DatalogViewTest, AMorraShowsTheLogOfItsRadioItemForThePageNode)
{
    AddAnalogue(1, 1, ltWeeklyFloat, 5, {QStringLiteral("12345")});
    AddAnalogue(2, 2, ltWeeklyFloat, 5, {QStringLiteral("12000")}, QStringLiteral("2.5"));
    TTestMorraPage battery(QStringLiteral("battery"), 0, 0);
    TTestMorraPage string1(QStringLiteral("string 1"), 1, 0);
    TTestMorraPage bloc3(QStringLiteral("bloc 3"), 1, 3);

    Show(string1, kMorraId);
    EXPECT_EQ(View->QueryClass(), TDataLogQueryClass::MorraAnalogString);
    EXPECT_EQ(View->Query()->Model().columnCount(), 22);
    EXPECT_EQ(Shown(), 1);
    EXPECT_GE(Section(QStringLiteral("Bloc 12 (V)")), 0);
    Render(QStringLiteral("DataLogMorraString.png"));

    View->DataLogLV->selectRow(0);
    View->DataLogPopupPopup();
    EXPECT_FALSE(View->EditNoteMI->isEnabled());
    for (QAction* item : View->MorraMIs)
        EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(View->MorraMIs[mmAnalogueValues]->isChecked());

    Show(battery, kMorraId);
    EXPECT_EQ(View->QueryClass(), TDataLogQueryClass::MorraAnalogBattery);
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(dynamic_cast<TDataLogFormState&>(*View->SaveState(nullptr)).MorraQueryKind, kMorraAnalogBattery);

    // Clicking the selected item does nothing; another one rebuilds.
    const TDataQuery* before = View->Query();
    View->MorraMenuItemClick(mmAnalogueValues);
    EXPECT_EQ(View->Query(), before);
    View->MorraMenuItemClick(mmBlocLifeTime);
    EXPECT_EQ(View->QueryClass(), TDataLogQueryClass::MorraBlocLifeTime);
    EXPECT_TRUE(View->MorraMIs[mmBlocLifeTime]->isChecked());
    EXPECT_FALSE(View->MorraMIs[mmAnalogueValues]->isChecked());
    Show(bloc3, kMorraId);
    const auto* filter = View->Query()->GetStringBlocFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->StringNumber, 1);
    EXPECT_EQ(filter->BlocNumber, 3);
    EXPECT_EQ(filter->BlocCount, 12);
    EXPECT_EQ(dynamic_cast<TDataLogFormState&>(*View->SaveState(nullptr)).MorraQueryKind, kMorraBlocLifeTime);

    // A changed string configuration rebuilds the query with the device's new blocs.
    View->MorraMenuItemClick(mmAnalogueValues);
    Settle();
    static_cast<TTestMorraBattery*>(GetRpsList().FindRps(kMorraId))->Blocs = 3;
    TMessage strings{.Msg = WM_MORRA_STRINGS_CHANGED};
    GetRpsList().FindRps(kMorraId)->NotifyObservers(strings);
    Settle();
    EXPECT_EQ(View->Query()->Model().columnCount(), 13);
}

TEST_F(DatalogViewTest, ANoteEditedOnTwoRowsIsStoredOnBoth)
{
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
    for (const TDataRecord* row : View->Query()->VisibleRecords)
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

TEST_F(DatalogViewTest, ARestoredStringLifeTimeStateBuildsItsQueryOnlyForAMorra)
{
    RegisterLogViews();
    TDataLogFormState saved;
    saved.MorraQueryKind = kMorraStringLifeTime;
    saved.ExportFileName = QStringLiteral("strings.csv");
    saved.ColumnWidths.insert(QStringLiteral("Time"), 91);
    saved.SortSpec.AddInteger(QStringLiteral("D"), 2);
    const std::unique_ptr<TViewFormState> read = StreamViewState(saved, vpDataLog);
    ASSERT_NE(dynamic_cast<TDataLogFormState*>(read.get()), nullptr);

    View->RestoreState(*read, nullptr);
    EXPECT_TRUE(View->MorraMIs[mmStringLifeTime]->isChecked());
    EXPECT_EQ(View->ExportFileName, QStringLiteral("strings.csv"));
    Show(Device, 105);
    EXPECT_EQ(View->QueryClass(), TDataLogQueryClass::DataLog);
    TTestMorraPage string1(QStringLiteral("string 1"), 1, 0);
    Show(string1, kMorraId);
    EXPECT_EQ(View->QueryClass(), TDataLogQueryClass::MorraStringLifeTime);
    EXPECT_EQ(View->Query()->Title, QStringLiteral("String Life Time"));
    EXPECT_EQ(View->DataLogLV->columnWidth(Section(QStringLiteral("Time"))), 91);
    ASSERT_EQ(View->Query()->SortSpec.Count(), 1);
    EXPECT_EQ(View->Query()->SortSpec.GetInteger(0), 2);

    const std::unique_ptr<TViewFormState> again = StreamViewState(*View->SaveState(nullptr), vpDataLog);
    const auto& state = dynamic_cast<const TDataLogFormState&>(*again);
    EXPECT_EQ(state.MorraQueryKind, kMorraStringLifeTime);
    EXPECT_EQ(state.ColumnWidths.value(QStringLiteral("Time")), 91);
    EXPECT_EQ(state.ExportFileName, QStringLiteral("strings.csv"));
    ResetBrowserServices();
}

}  // namespace
}  // namespace ovd::test
