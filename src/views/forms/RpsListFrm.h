#pragma once
// The "RPS List" page of a browser window: one row per device below the selected node, each
// following its device. From it the user edits device notes, enables and disables comms, asks
// for an immediate poll, opens a device's web page, properties or pages, filters and exports.

#include "app/browser/ViewServices.h"
#include "core/IntList.h"
#include "forms/MultilingualFrm.h"

#include <array>
#include <memory>

class QAction;
class QMenu;

namespace ovd {

class TBrowser;
class TConditionListState;
class TQueryListView;
class TRps;
class TRpsQuery;

class TRpsListFormState : public TViewFormState {
public:
    static constexpr int kColumnCount = 14;
    TRpsListFormState();
    ~TRpsListFormState() override;
    // The fields after the class name.
    static std::unique_ptr<TRpsListFormState> CreateFromReader(TReader& reader);
    void SaveToWriter(TWriter& writer) const override;
    std::unique_ptr<TViewFormState> Clone() const override;

    std::array<int, kColumnCount> ColumnWidths{};
    TIntStringList SortSpec;
    std::unique_ptr<TConditionListState> FilterState;
    QString ExportDirectory;
    QString ExportFileName;
};

class TRpsListForm : public TMultilingualForm, public IBrowserViewPage {
    Q_OBJECT
public:
    TRpsListForm(QWidget* owner, QWidget* panel);
    ~TRpsListForm() override;

    // IBrowserViewPage
    QWidget* Widget() override { return this; }
    bool SetRpsIds(const TIntList& ids) override;
    void Reload() override { ReloadRpsList(); }
    std::unique_ptr<TViewFormState> SaveState(TViewFormState* dataLogState) override;
    void RestoreState(const TViewFormState& state, const TViewFormState* dataLogState) override;
    bool IsFiltered() const override;
    int HelpContext() const override { return 1077; }

    void ReloadRpsList();

    // The popup's handlers.
    void PopupMenu1Popup();
    void EditNoteMIClick();
    void DeleteNoteMIClick();
    void EnableCommsMIClick();
    void DisableCommsMIClick();
    void RefreshAlarmsMIClick();
    void RefreshDataMIClick();
    void OpenWebViewMIClick();
    void FilterMIClick();
    void ClearFilterMIClick();
    void FilteredExportMIClick();
    void SelectedExportMIClick();
    void PropertiesMIClick();
    // The double-click on a row: the device's node and its own pages.
    void RpsLVDblClick();

    TRpsQuery& Query() const { return *FQuery; }
    TQueryListView* RpsLV = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* EditNoteMI = nullptr;
    QAction* DeleteNoteMI = nullptr;
    QAction* NoteSeparator = nullptr;
    QAction* EnableCommsMI = nullptr;
    QAction* DisableCommsMI = nullptr;
    QAction* RefreshAlarmsMI = nullptr;
    QAction* RefreshDataMI = nullptr;
    QAction* OpenWebViewMI = nullptr;
    QAction* FilterMI = nullptr;
    QAction* ClearFilterMI = nullptr;
    QAction* AllExportMI = nullptr;
    QAction* DisplayedExportMI = nullptr;
    QAction* SelectedExportMI = nullptr;
    QAction* PropertiesMI = nullptr;

    TIntList RpsIds;
    std::array<int, TRpsListFormState::kColumnCount> ColumnWidths{};
    QString ExportDirectory;
    QString ExportFileName = QStringLiteral("RpsList Export.csv");

protected:
    void showEvent(QShowEvent* e) override;
    void SetHelpContexts() override;

private:
    void CreateControls();
    // The devices of the selected rows that are still listed.
    QList<TRps*> SelectedDevices() const;
    void SwitchComms(bool enable);
    // The layout is marked modified while the map is edited; otherwise the RPS list is saved.
    void DevicesChanged();
    TBrowser* Browser() const;

    QWidget* FOwner;
    std::unique_ptr<TRpsQuery> FQuery;
};

}  // namespace ovd
