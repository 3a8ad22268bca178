#pragma once
// The "Data Log" page of a browser window: the logged analogue values of the device of the selected
// tree node. An ordinary device shows its DataLog rows in the layout of its model; a device whose
// model registered logs of its own shows one of them, picked from the popup menu and narrowed to the
// place of the selected page node (ModelDataLogs.h). The page keeps a date restriction, a filter, notes and exports, and
// keeps the column widths by caption when the query is rebuilt for another device. It is one of
// the main window's data-log views, given the new rows of its device as they are written.

#include "app/browser/ViewServices.h"
#include "app/main/MainWindowServices.h"
#include "core/IntList.h"
#include "devices/framework/Rps.h"
#include "forms/MultilingualFrm.h"
#include "platform/WindowHandle.h"
#include "views/ModelDataLogs.h"

#include <QMap>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;

namespace ovd {

class TConditionListState;
class TDataQuery;
class TQueryListView;

class TDataLogFormState : public TViewFormState {
public:
    TDataLogFormState();
    ~TDataLogFormState() override;
    // The fields after the class name.
    static std::unique_ptr<TDataLogFormState> CreateFromReader(TReader& reader);
    void SaveToWriter(TWriter& writer) const override;
    std::unique_ptr<TViewFormState> Clone() const override;

    QString ExportDirectory;
    QString ExportFileName = QStringLiteral("DataLog Export.csv");
    QMap<QString, int> ColumnWidths;
    TIntStringList SortSpec;
    std::unique_ptr<TConditionListState> FilterState;
    // 0 without a model's own log; else the kind its model keeps for the selected radio item.
    int ModelLogKind = 0;
};

// Which query the page shows: none, the ordinary data log, or else a log kind of the device's model.
constexpr int kNoDataLog = -1;
constexpr int kOrdinaryDataLog = 0;

class TDatalogForm : public TMultilingualForm, public IBrowserViewPage, public IDataLogView, public IRpsObserver {
    Q_OBJECT
public:
    TDatalogForm(QWidget* owner, QWidget* panel);
    ~TDatalogForm() override;

    // IBrowserViewPage
    QWidget* Widget() override { return this; }
    // The page follows a node, not a set of devices.
    bool SetRpsIds(const TIntList&) override { return false; }
    void RefreshLog(bool newRowsOnly) override;
    void SetNode(TNode& node, TRps* device) override;
    std::unique_ptr<TViewFormState> SaveState(TViewFormState* dataLogState) override;
    void RestoreState(const TViewFormState& state, const TViewFormState* dataLogState) override;
    TRestrictionState* Restriction() override { return &FRestriction; }
    void CancelReads() override;
    bool IsFiltered() const override;
    bool IsWaiting() const override;
    QString QueryCaption() const override;
    int HelpContext() const override { return 1076; }

    // IDataLogView: the shown device's id (-1 without one), its new rows, and a full read.
    int RpsId() const override;
    void RefreshLog() override { RefreshNewRows(RpsId()); }
    void ReloadLog() override;

    // IRpsObserver
    void RpsMessage(TMessage& message) override;

    // New rows, only when rpsId is the shown device's.
    void RefreshNewRows(int rpsId);
    int GetLogKind(const TRps* device, const TModelLogPlace& place) const;
    void RecreateQuery();

    // Popup items; item indexes ModelLogMIs.
    void ModelLogItemClick(int item);
    void DataLogPopupPopup();
    void EditNoteMIClick();
    void DeleteNoteMIClick();
    void FilterMIClick();
    void ClearFilterMIClick();
    void RestrictionMIClick();
    void ExportMIClick(int scope);

    TDataQuery* Query() const { return FQuery.get(); }
    int LogKind() const { return FLogKind; }
    TRps* Device() const { return FDevice; }
    int ModelLogItem() const { return FLogItem; }
    bool NoDevicePanelShown() const;

    TQueryListView* DataLogLV = nullptr;
    QLabel* NoDevicePanel = nullptr;
    QLabel* PrefixLabel = nullptr;
    QLabel* ReasonLabel = nullptr;
    QMenu* DataLogPopup = nullptr;
    QAction* EditNoteMI = nullptr;
    QAction* DeleteNoteMI = nullptr;
    // The radio items of every registered model's logs, in order of registration.
    std::vector<QAction*> ModelLogMIs;
    QAction* FilterMI = nullptr;
    QAction* ClearFilterMI = nullptr;
    QAction* RestrictionMI = nullptr;
    QAction* ExportMI = nullptr;
    QAction* AllExportMI = nullptr;
    QAction* DisplayedExportMI = nullptr;
    QAction* SelectedExportMI = nullptr;

    QMap<QString, int> ColumnWidths;
    QString ExportDirectory;
    QString ExportFileName = QStringLiteral("DataLog Export.csv");

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void SetHelpContexts() override;

private:
    void CreateControls();
    // The full read, or the new rows of rpsId.
    void ReadLog(bool newRows, int rpsId);
    void SetUpQuery();
    void CheckAvailability();
    void ShowReason();
    void RememberColumnWidths();
    void ApplyColumnWidths();
    void UpdateCaption();
    void Observe(TRps* device);
    void ShowPopup(QWidget* on, const QPoint& at);
    // The logs of the model of the selected radio item, and that item's index among them.
    const IModelDataLogs* ItemLogs() const;

    // A radio item: its model, kept by type so that a model registered again is found again.
    struct TModelLogItem {
        TMonitorType Model;
        int Index;
    };

    QWidget* FOwner;
    TWindowHandle FHandle{this};
    std::unique_ptr<TDataQuery> FQuery;
    int FLogKind = kNoDataLog;
    QWidget* FListPage = nullptr;
    QWidget* FReasonPage = nullptr;
    TRps* FDevice = nullptr;
    // The device of the last read; the form itself before the first, a value no device has.
    const void* FPreviousDevice = this;
    // The selected node, compared only; and its place on its model's pages.
    const TNode* FNode = nullptr;
    TModelLogPlace FPlace;
    std::vector<TModelLogItem> FLogItems;
    // The checked radio item; the first when there is one.
    int FLogItem = -1;
    bool FColumnsHidden = false;
    TRestrictionState FRestriction;
    std::unique_ptr<TDataLogFormState> FKeptState;
};

}  // namespace ovd
