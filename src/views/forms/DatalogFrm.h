#pragma once
// The "Data Log" page of a browser window: the logged analogue values of the device of the selected
// tree node. An ordinary device shows its DataLog rows in the layout of its model; a Morra battery
// monitor shows one of its five logs, picked from the popup menu and narrowed to the string or bloc
// of the selected Morra page. The page keeps a date restriction, a filter, notes and exports, and
// keeps the column widths by caption when the query is rebuilt for another device. It is one of
// the main window's data-log views, given the new rows of its device as they are written.

#include "app/browser/ViewServices.h"
#include "app/main/MainWindowServices.h"
#include "core/IntList.h"
#include "devices/framework/Rps.h"
#include "forms/MultilingualFrm.h"
#include "platform/WindowHandle.h"

#include <QMap>
#include <array>
#include <memory>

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
    // 0 the ordinary data log; else the Morra log's query kind (16 to 20).
    int MorraQueryKind = 0;
};

// Which query the page shows.
enum class TDataLogQueryClass : int {
    None,
    DataLog,
    MorraAnalogString,
    MorraAnalogBattery,
    MorraBatteryLifeTime,
    MorraStringLifeTime,
    MorraBlocLifeTime,
};

// The Morra radio items of the popup, in menu order.
enum TMorraMenuItem : int { mmAnalogueValues, mmBatteryLifeTime, mmStringLifeTime, mmBlocLifeTime, mmNone = -1 };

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
    TDataLogQueryClass GetQueryClass(const TRps* device, bool morraPage, int stringNumber) const;
    void RecreateQuery();

    // Popup items.
    void MorraMenuItemClick(int item);
    void DataLogPopupPopup();
    void EditNoteMIClick();
    void DeleteNoteMIClick();
    void FilterMIClick();
    void ClearFilterMIClick();
    void RestrictionMIClick();
    void ExportMIClick(int scope);

    TDataQuery* Query() const { return FQuery.get(); }
    TDataLogQueryClass QueryClass() const { return FQueryClass; }
    TRps* Device() const { return FDevice; }
    int MorraItem() const { return FMorraItem; }
    bool NoDevicePanelShown() const;

    TQueryListView* DataLogLV = nullptr;
    QLabel* NoDevicePanel = nullptr;
    QLabel* PrefixLabel = nullptr;
    QLabel* ReasonLabel = nullptr;
    QMenu* DataLogPopup = nullptr;
    QAction* EditNoteMI = nullptr;
    QAction* DeleteNoteMI = nullptr;
    std::array<QAction*, 4> MorraMIs{};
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

    QWidget* FOwner;
    TWindowHandle FHandle{this};
    std::unique_ptr<TDataQuery> FQuery;
    TDataLogQueryClass FQueryClass = TDataLogQueryClass::None;
    QWidget* FListPage = nullptr;
    QWidget* FReasonPage = nullptr;
    TRps* FDevice = nullptr;
    // The device of the last read; the form itself before the first, a value no device has.
    const void* FPreviousDevice = this;
    // The selected node, compared only; and the numbers of a Morra page node.
    const TNode* FNode = nullptr;
    bool FMorraPage = false;
    int FStringNumber = 0;
    int FBlocNumber = 0;
    int FMorraItem = mmAnalogueValues;
    bool FColumnsHidden = false;
    TRestrictionState FRestriction;
    std::unique_ptr<TDataLogFormState> FKeptState;
};

}  // namespace ovd
