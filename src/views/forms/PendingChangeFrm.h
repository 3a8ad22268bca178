#pragma once
// The "Pending Changes" page of a browser window: the device values users have edited but not yet
// written, for the devices below the selected node, kept in step with the global pending-change
// list while the page is open. From it the user downloads all changes of those devices, clears
// single changes or all of them, and retries changes that conflict with a newer polled value.

#include "app/browser/ViewServices.h"
#include "core/IntList.h"
#include "forms/MultilingualFrm.h"
#include "polling/PendingChangeView.h"

#include <array>
#include <memory>

class QAction;
class QMenu;

namespace ovd {

class TPendingChangeQuery;
class TQueryListView;

class TPendingChangeFormState : public TViewFormState {
public:
    // One more than the columns shown: the stream keeps twelve.
    static constexpr int kColumnCount = 12;
    TPendingChangeFormState();
    // The fields after the class name.
    static std::unique_ptr<TPendingChangeFormState> CreateFromReader(TReader& reader);
    void SaveToWriter(TWriter& writer) const override;
    std::unique_ptr<TViewFormState> Clone() const override;

    std::array<int, kColumnCount> ColumnWidths{};
    TIntStringList SortSpec;
};

class TPendingChangeForm : public TMultilingualForm, public IBrowserViewPage, public IPendingChangeView {
    Q_OBJECT
public:
    TPendingChangeForm(QWidget* owner, QWidget* panel);
    ~TPendingChangeForm() override;

    // IBrowserViewPage
    QWidget* Widget() override { return this; }
    bool SetRpsIds(const TIntList& ids) override;
    void Reload() override { ReloadPendingChanges(); }
    std::unique_ptr<TViewFormState> SaveState(TViewFormState* dataLogState) override;
    void RestoreState(const TViewFormState& state, const TViewFormState* dataLogState) override;
    int HelpContext() const override { return 1078; }

    // IPendingChangeView: each acts only on a change of this page's devices.
    void PendingChangeAdded(TEditableMibObject& change) override;
    void PendingChangeChanged(TEditableMibObject& change) override;
    void PendingChangeRemoved(TEditableMibObject& change) override;

    void ReloadPendingChanges();
    bool IsForThisView(const TEditableMibObject& change) const;

    // The popup's handlers; Clear and Retry share one, told apart by the item.
    void PopupMenu1Popup();
    void DownloadAllMIClick();
    void ClearOrRetryClick(const QAction& item);
    void ClearAllMIClick();

    TPendingChangeQuery& Query() const { return *FQuery; }
    TQueryListView* PendingChangeLV = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* DownloadAllMI = nullptr;
    QAction* ClearMI = nullptr;
    QAction* ClearAllMI = nullptr;
    QAction* RetryMI = nullptr;

    TIntList RpsIds;
    std::array<int, TPendingChangeFormState::kColumnCount> ColumnWidths{};
    bool BulkUpdate = false;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void SetHelpContexts() override;

private:
    void CreateControls();
    void Unregister();
    void Update();

    std::unique_ptr<TPendingChangeQuery> FQuery;
    bool FRegistered = false;
};

}  // namespace ovd
