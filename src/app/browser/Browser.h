#pragma once
// The logic behind one browser window: the current node and view, the page shown for them, the
// settings kept for every view and every device page so that they come back when the user returns,
// the device observed for the status bar, navigation over the tree in full item order, and the
// map-edit mode whose end saves the layout or reloads it from disk, purging the data of devices
// that no longer exist.

#include "app/model/NodeList.h"
#include "app/browser/ViewServices.h"
#include "app/maps/MapPageBrowser.h"
#include "app/pages/RpsFormState.h"
#include "app/pages/SystemFrm.h"
#include "devices/framework/Rps.h"
#include "app/browser/TreeWidgetItems.h"

#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace ovd {

class TRPSForm;

// Device page states by page key, sorted without regard to case as the layout file keeps them.
struct TPageKeyLess {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};
using TRpsFormStates = std::map<QString, std::unique_ptr<TRpsFormState>, TPageKeyLess>;

// What the window-layout file keeps of a browser.
class TBrowserState {
public:
    static inline const QString kClassName = QStringLiteral("TBrowserState");

    // The record after its identifier. Raises EStreamError descendants.
    static std::unique_ptr<TBrowserState> CreateFromReader(TReader& reader);
    // The identifier, then the record.
    void SaveToWriter(TWriter& writer) const;

    int ViewType = bvSystem;
    QString Path;
    std::array<std::unique_ptr<TViewFormState>, kViewPageKindCount> ViewStates;
    TRpsFormStates RpsFormStates;
    TRestrictionState Restriction;
};

// What the browser asks of its window.
class IBrowserWindow {
public:
    virtual ~IBrowserWindow() = default;
    virtual QWidget* Widget() = 0;
    virtual void UpdateCaptions() = 0;
    virtual void SetStatus(const QString& text, double dataAge) = 0;
    virtual void EndTreeEdit() = 0;
    virtual void ForgetFlashingItem(QTreeWidgetItem* item) = 0;
    virtual void RefreshAlarmMarks() = 0;
};

// Where the data of deleted and discarded devices goes; the purge manager unless a test sets its own.
struct TMapEditPurge {
    std::function<void(int rpsId)> DeleteRpsData;
    std::function<void(int pontalId)> DeletePontalData;
};
// Empty members restore the purge manager.
void SetMapEditPurge(TMapEditPurge purge);

class TBrowser : public INodeListBrowser, public IRpsObserver, public ISystemFormBrowser, public IMapPageBrowser {
public:
    TBrowser(IBrowserWindow& window, QTreeWidget& tree, QWidget& panel, QList<QIcon> images = {});
    // From a saved state: the deepest node of its path that still exists, its view and settings.
    TBrowser(IBrowserWindow& window, const TBrowserState& state, QTreeWidget& tree, QWidget& panel,
             QList<QIcon> images = {});
    ~TBrowser() override;
    TBrowser(const TBrowser&) = delete;
    TBrowser& operator=(const TBrowser&) = delete;

    std::unique_ptr<TBrowserState> CreateState();

    // Navigation.
    void GoToHome() override;
    void GoToParent();
    void GoToNext() override;
    void GoToPrevious() override;
    void GoToNode(TNode& node) override;
    void GoToNodePath(const QString& path);
    bool CanGoToNext() const override;
    bool CanGoToPrevious() const override;
    bool CanGoToParent() const;
    bool CanGoHome() const override;
    void SelectNode(TNode* node);
    void SelectTreeItem(TNode* node);

    void SetViewType(int view);
    int ViewType() const { return FViewType; }
    void RecreatePage();
    QString GetCurrentPath() const;
    TNode* CurrentNode() const { return FCurrentNode; }
    TRps* ObservedRps() const { return FObservedRps; }
    // The page shown: a device or map page in view 0, a list view otherwise; null when none.
    QWidget* Page() const { return FPage.data(); }
    TSystemForm* SystemPage() const;
    IBrowserViewPage* ViewPage() const { return FPage ? FViewPage : nullptr; }
    void PagePropertiesChanged();
    void UpdatePageAlarmIndicators();

    // Tree popup actions.
    void ShowProperties(TNode& node);
    void DeleteHotSpot(TNode& node);
    void EnableComms(TNode& node);
    void DisableComms(TNode& node);

    // Map editing.
    void SetEditMode(bool on);
    void EndEditMode();
    bool EditMode() const override { return FEditMode; }
    bool LayoutModified() const { return FLayoutModified; }
    const QStringList& DeletedRpsIds() const { return FDeletedRpsIds; }
    const QStringList& DeletedPontalIds() const { return FDeletedPontalIds; }
    const QStringList& AddedRpsIds() const { return FAddedRpsIds; }
    const QStringList& AddedPontalIds() const { return FAddedPontalIds; }

    const TRpsFormStates& RpsFormStates() const { return FRpsFormStates; }
    const TViewFormState* KeptViewState(TViewPageKind kind) const { return FViewStates[kind].get(); }
    const TRestrictionState& Restriction() const { return FRestriction; }
    TTreeWidgetItems& Items() { return FItems; }
    QTreeWidgetItem* ItemOf(const TNode& node) const;
    static TNode* NodeOf(QTreeWidgetItem* item);
    // The page key of a device page.
    static QString PageKey(const TSystemForm& page);
    // The device of a device node (root or page node), else null.
    static TRps* DeviceOf(const TNode& node);

    // INodeListBrowser
    void NodeRenamed(TNode& node) override;
    void NodeDeleting(TNode& node) override;
    void NodeAdded(TNode& node) override;
    void NodeImageChanged(TNode& node) override;
    void RefreshTree() override;
    void RpsAdded(int rpsId) override { Record(FAddedRpsIds, rpsId); }
    void RpsDeleted(int rpsId) override { Record(FDeletedRpsIds, rpsId); }
    void PontalAdded(int pontalId) override { Record(FAddedPontalIds, pontalId); }
    void PontalDeleted(int pontalId) override { Record(FDeletedPontalIds, pontalId); }
    bool IsMapEditMode() const override { return FEditMode; }
    void SetLayoutModified() override { FLayoutModified = true; }
    void MoveTreeItem(TNode& node, TNode& target, int mode) override;

    // IRpsObserver
    void RpsMessage(TMessage& message) override;
    QString ObserverClassName() const override { return QStringLiteral("TBrowser"); }

    // ISystemFormBrowser
    void PrepareAlarmBehaviourMenu(TNode& node, const TAlarmBehaviourMenuItems& items) override;

    // IMapPageBrowser: the map page places with the main window's tool buttons while this browser
    // edits the map layout.
    ITreeItems* TreeItems() override { return &FItems; }
    TMapTool PlacingTool() const override;
    void SelectCursorTool() override;
    bool CanOpenWebView(const TRps& rps) const override;
    void OpenWebView(const TRps& rps) override;
    bool HoldsLoggedChannels(const TNode& node) const override;

private:
    void Init();
    void CreateViewPage();
    void ClosePage();
    void SaveRpsFormState();
    void RestoreRpsFormState();
    void ObserveCurrentRps();
    void Observe(TRps* rps);
    void UpdateStatusInfo();
    void GatherIds(TIntList& ids) const;
    bool IsPontalGroupNode(const TNode& node) const;
    void ShowViewPage(TViewPageKind kind);
    // False when a file could not be written: nothing is purged and editing may go on.
    bool SaveEdit();
    void DiscardEdit();
    void PurgeRecorded(const QStringList& rpsIds, const QStringList& pontalIds);
    void LeaveEditRecords();
    void Record(QStringList& list, int id);
    void UpdateItemImages(QTreeWidgetItem* item);

    IBrowserWindow& FWindow;
    QTreeWidget& FTree;
    QWidget& FPanel;
    TTreeWidgetItems FItems;
    bool FEditMode = false;
    bool FLayoutModified = false;
    TRps* FObservedRps = nullptr;
    TNode* FCurrentNode = nullptr;
    QPointer<QWidget> FPage;
    IBrowserViewPage* FViewPage = nullptr;
    TViewPageKind FViewPageKind = vpAlarms;
    int FViewType = bvSystem;
    std::array<std::unique_ptr<TViewFormState>, kViewPageKindCount> FViewStates;
    TRpsFormStates FRpsFormStates;
    TRestrictionState FRestriction;
    QStringList FDeletedRpsIds;
    QStringList FDeletedPontalIds;
    QStringList FAddedRpsIds;
    QStringList FAddedPontalIds;
};

}  // namespace ovd
