#pragma once
// The "Alarm List" page of a browser window: the alarms listed now for the devices under the
// selected node, kept in step with the global alarm list, which reports every change. Users
// acknowledge them (with or without a note), edit their notes, clear the latched alarms of the
// device models under the node, filter and export. It is the main window's alarms view of its
// page for the Alarm menu.

#include "alarms/AlarmList.h"
#include "app/browser/ViewServices.h"
#include "app/main/MainWindowServices.h"
#include "core/IntList.h"
#include "core/MonitorType.h"
#include "forms/MultilingualFrm.h"

#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>

class QAction;
class QMenu;

namespace ovd {

class TAlarm;
class TAlarmQuery;
class TConditionListState;
class TQueryListView;

class TAlarmFormState : public TViewFormState {
public:
    static constexpr int kColumnCount = 10;
    TAlarmFormState();
    ~TAlarmFormState() override;
    // The fields after the class name.
    static std::unique_ptr<TAlarmFormState> CreateFromReader(TReader& reader);
    void SaveToWriter(TWriter& writer) const override;
    std::unique_ptr<TViewFormState> Clone() const override;
    void SetColumnWidth(int index, int width) { ColumnWidths.at(static_cast<std::size_t>(index)) = width; }
    int GetColumnWidth(int index) const { return ColumnWidths.at(static_cast<std::size_t>(index)); }

    std::array<int, kColumnCount> ColumnWidths{};
    TIntStringList SortSpec;
    std::unique_ptr<TConditionListState> FilterState;
    QString ExportDirectory;
    QString ExportFileName = QStringLiteral("Alarm Export.txt");
};

class TAlarmForm : public TMultilingualForm, public IBrowserViewPage, public IAlarmView, public IAlarmsView {
    Q_OBJECT
public:
    static constexpr std::array<int, TAlarmFormState::kColumnCount> kDefaultWidths = {60, 60, 60, 100, 60, 60, 60, 60, 60, 130};

    TAlarmForm(QWidget* owner, QWidget* panel);
    ~TAlarmForm() override;

    // IBrowserViewPage
    QWidget* Widget() override { return this; }
    bool SetRpsIds(const TIntList& ids) override;
    void Reload() override { ReloadAlarms(); }
    std::unique_ptr<TViewFormState> SaveState(TViewFormState* dataLogState) override;
    void RestoreState(const TViewFormState& state, const TViewFormState* dataLogState) override;
    bool IsFiltered() const override;
    int HelpContext() const override { return 1071; }

    // IAlarmView
    void BeginAlarmBatch() override;
    void EndAlarmBatch(bool reload) override;
    void AlarmAdded(TAlarm& alarm) override;
    void AlarmChanged(TAlarm& alarm) override;
    void AlarmRemoved(TAlarm& alarm) override;

    // IAlarmsView
    bool HasUnacknowledgedSelection() const override;
    void Acknowledge() override { Acknowledge1Click(); }
    void AcknowledgeWithNote() override { AcknowledgeWithNoteMIClick(); }
    void ClearLatchedAlarms(int tag) override { ClearLatchedAlarmsClick(tag); }
    bool ClearLatchedVisible(int tag) const override;

    void ReloadAlarms();
    bool IsForThisView(const TAlarm& alarm) const;

    // The popup's handlers.
    void Acknowledge1Click();
    void AcknowledgeWithNoteMIClick();
    void ClearLatchedAlarmsClick(int tag);
    void EditNoteMIClick();
    void DeleteNoteMIClick();
    void FilterMIClick();
    void ClearFilterMIClick();
    void FilteredExportMIClick();
    void SelectedExportMIClick();
    void PopupMenu1Popup();

    TAlarmQuery& Query() const { return *FQuery; }
    TQueryListView* AlarmLV = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* AcknowledgeMI = nullptr;
    QAction* AcknowledgeWithNoteMI = nullptr;
    std::vector<QAction*> ClearLatchedMIs;  // tags 1..8 in the menu's order
    QAction* NoteSeparator = nullptr;
    QAction* EditNoteMI = nullptr;
    QAction* DeleteNoteMI = nullptr;
    QAction* FilterMI = nullptr;
    QAction* ClearFilterMI = nullptr;
    QAction* ExportMI = nullptr;
    QAction* AllExportMI = nullptr;
    QAction* DisplayedExportMI = nullptr;
    QAction* SelectedExportMI = nullptr;

    TIntList RpsIds;
    std::array<int, TAlarmFormState::kColumnCount> ColumnWidths = kDefaultWidths;
    bool InBatch = false;
    QString ExportDirectory;
    QString ExportFileName = QStringLiteral("Alarm Export.csv");

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void SetHelpContexts() override;

private:
    void CreateControls();
    // The devices of the view by model, for the clear-latched items: counted once at a reload,
    // then device by device as their alarms change.
    void CountModels();
    void RecountModel(int rpsId);
    void ShowClearLatchedItems();
    void SaveColumnWidths();
    void RestoreColumnWidths();
    // Opens the note editor on the selection; true when it closed with OK.
    bool OpenNoteEditor(bool hideApply);
    void AcknowledgeSelection();

    QWidget* FOwner;
    std::unique_ptr<TAlarmQuery> FQuery;
    bool FRegistered = false;
    std::unordered_set<int> FRpsIdSet;
    std::unordered_map<int, TMonitorType> FModelOfRps;  // devices found with a model
    std::array<int, kMonitorTypeCount> FModelCounts{};
    bool FModelCountsChanged = true;
};

// The device model of a clear-latched item's tag; a tag outside 2..8 stands for Morra.
TMonitorType ClearLatchedModel(int tag);

}  // namespace ovd
