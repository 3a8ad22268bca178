#pragma once
// The data-log page of a Pontal channel group in a browser window: one line per row of the
// Pontal's value table, a Date and a Time column and one column per logged channel of the group,
// sorted on any columns, restricted to a date window, exported, its selection purged from the Data
// Logging menu, and the logged channels chosen from its popup. The rows come from a data manager
// that reads only the rows newer than those shown when the Pontal reports a change.

#include "app/browser/ViewServices.h"
#include "app/main/MainWindowServices.h"
#include "devices/framework/Rps.h"
#include "forms/MultilingualFrm.h"
#include "views/forms/LogViews.h"

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTableView;

namespace ovd {

class TDataLogFormState;
class TPontalDataLogFormState;
class TPontalDataLogModel;
class TPontalDataManager;
class TPontalRPurgeData;
struct TColumnDef;

class TPontalDataLogForm : public TMultilingualForm,
                           public IBrowserViewPage,
                           public IDataLogView,
                           public IPontalPurgeView,
                           public IRpsObserver {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 1076;

    TPontalDataLogForm(QWidget* owner, QWidget* panel);
    ~TPontalDataLogForm() override;

    // IBrowserViewPage
    QWidget* Widget() override { return this; }
    bool SetRpsIds(const TIntList&) override { return false; }
    // OnlyIfChanged: the rows newer than those shown, once for each change the Pontal reported;
    // else everything read again.
    void RefreshLog(bool onlyIfChanged) override;
    void SelectGroup(TRps& pontal, int groupNumber) override { SelectGroup(&pontal, groupNumber); }
    std::unique_ptr<TViewFormState> SaveState(TViewFormState* dataLogState) override;
    void RestoreState(const TViewFormState& state, const TViewFormState* dataLogState) override;
    TRestrictionState* Restriction() override { return &FRestriction; }
    void CancelReads() override;
    bool IsFiltered() const override { return false; }
    bool IsWaiting() const override { return IsBusy(); }
    int HelpContext() const override { return kHelpContext; }

    // IDataLogView: a data row written (1112), and a change of channels or groups.
    bool IsPontal() const override { return true; }
    int RpsId() const override { return FPontal ? FPontal->RpsId : -1; }
    void RefreshLog() override { RefreshLog(true); }
    void ReloadLog() override { RefreshLog(false); }

    // IPontalPurgeView
    bool HasSelectedRows() const override;
    // Null without a manager; the selection is cleared.
    std::unique_ptr<TPontalRPurgeData> CreatePurgeData() override;

    // IRpsObserver
    void RpsMessage(TMessage& message) override;

    // Pontal may be null.
    void SelectGroup(TRps* pontal, int groupNumber);
    void SetupManager();
    bool IsBusy() const;
    // A copy of the saved layout after it took in the current columns; the device data-log view's
    // state, when given, takes the Date and Time widths and sort.
    std::unique_ptr<TPontalDataLogFormState> CreateFormState(TDataLogFormState* oldDataLogState);
    void ApplyFormState(const TPontalDataLogFormState& state, const TDataLogFormState* oldDataLogState);

    // The list's events and the popup's items.
    void DatalogLVColumnClick(int section, Qt::KeyboardModifiers modifiers);
    void DataLogPopupPopup();
    void RestrictionMIClick();
    void DisplayedExportMIClick();
    void LoggedChannelsMIClick();
    // The displayed rows as text lines. Raises EExportError with the user's message.
    void ExportToFile(const QString& fileName);

    TRps* Pontal() const { return FPontal; }
    int GroupNumber() const { return FGroupNumber; }
    TPontalDataManager* Manager() const { return FManager.get(); }
    TPontalDataLogModel& Model() const { return *FModel; }
    int PendingChanges() const { return FChangeNotices; }
    bool ListShown() const;
    // The text a list cell shows.
    QString CellText(int row, int column) const;

    QTableView* DatalogLV = nullptr;
    QLabel* NoRpsP = nullptr;
    QLabel* PrefixLabel = nullptr;
    QLabel* ReasonLabel = nullptr;
    QMenu* DataLogPopup = nullptr;
    QAction* RestrictionMI = nullptr;
    QAction* ExportMI = nullptr;
    QAction* DisplayedExportMI = nullptr;
    QAction* SelectedExportMI = nullptr;
    QAction* LoggedChannelsMI = nullptr;

    QString ExportDirectory;
    QString ExportFileName = QStringLiteral("Pontal DataLog Export.csv");

protected:
    void resizeEvent(QResizeEvent* e) override;
    void SetHelpContexts() override;

private:
    void CreateControls();
    void Observe(TRps* pontal);
    void ShowReason();
    void RebuildColumns();
    // True when some column had a saved state.
    bool ApplyColumnStates();
    void RefreshColumns();
    void RecordsAdded();
    void UpdateCaption();
    void ClearList();
    void ColumnResized(int section, int newSize);
    std::vector<TColumnDef*> Columns() const;

    QWidget* FOwner;
    QWidget* FListPage = nullptr;
    QWidget* FReasonPage = nullptr;
    TRps* FPontal = nullptr;
    int FGroupNumber = -1;
    TRestrictionState FRestriction;
    std::unique_ptr<TPontalDataLogModel> FModel;
    std::unique_ptr<TPontalDataManager> FManager;
    int FChangeNotices = 0;
    std::unique_ptr<TPontalDataLogFormState> FFormState;
    bool FRefreshingColumns = false;
};

// The page's factory and its state's reader for the browser, and the main window's refresh of
// every open page when a Pontal's channels or groups change.
void RegisterPontalDataLogPage();

}  // namespace ovd
