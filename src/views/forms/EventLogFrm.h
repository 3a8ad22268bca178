#pragma once
// The "Event Log" page of a browser window: one of the ten event lists for the devices under the
// selected node, with a filter, a date restriction, notes and exports. The filter, the sort and the
// column widths (by caption) are kept when another list is picked. It is one of the main window's
// event-log views, refreshed when new events are written.

#include "app/browser/ViewServices.h"
#include "app/main/MainWindowServices.h"
#include "core/IntList.h"
#include "forms/MultilingualFrm.h"
#include "platform/WindowHandle.h"
#include "core/Translations.h"

#include <QMap>
#include <array>
#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStackedLayout;

namespace ovd {

class TConditionList;
class TConditionListState;
class TEventLogQuery;
class TQueryListView;

class TEventLogFormState : public TViewFormState {
public:
    TEventLogFormState();
    ~TEventLogFormState() override;
    // The fields after the class name.
    static std::unique_ptr<TEventLogFormState> CreateFromReader(TReader& reader);
    void SaveToWriter(TWriter& writer) const override;
    std::unique_ptr<TViewFormState> Clone() const override;

    int QueryKind = 0;
    QMap<QString, int> ColumnWidths;
    TIntStringList SortSpec;
    std::unique_ptr<TConditionListState> FilterState;
    QString ExportDirectory;
    QString ExportFileName = QStringLiteral("EventLog Export.txt");
};

// The radio items: caption and the list kind saved for it, in the menu's order.
struct TEventLogKindItem {
    const char* Caption;
    int Kind;
};
extern const std::array<TEventLogKindItem, 10> kEventLogKindItems;

class TEventLogForm : public TMultilingualForm, public IBrowserViewPage, public IEventLogView {
    Q_OBJECT
public:
    TEventLogForm(QWidget* owner, QWidget* panel);
    ~TEventLogForm() override;

    // IBrowserViewPage
    QWidget* Widget() override { return this; }
    bool SetRpsIds(const TIntList& ids) override;
    void RefreshLog(bool newRowsOnly) override;
    void SelectDefaultQuery() override { Reset(); }
    std::unique_ptr<TViewFormState> SaveState(TViewFormState* dataLogState) override;
    void RestoreState(const TViewFormState& state, const TViewFormState* dataLogState) override;
    TRestrictionState* Restriction() override { return &FRestriction; }
    void CancelReads() override;
    bool IsFiltered() const override;
    bool IsWaiting() const override;
    QString QueryCaption() const override { return TranslateText(SourceCaption); }
    int HelpContext() const override { return 1074; }

    // IEventLogView: after a database reconnection.
    void ResetLog() override;

    void Reset();
    // Picks the list of a radio item (its index in kEventLogKindItems).
    void AllEventsMenuItemClick(int item);
    void FilterMIClick();
    void ClearFilterMIClick();
    void RestrictionMIClick();
    void FilteredExportMIClick();
    void SelectedExportMIClick();
    void EditNoteMIClick();
    void DeleteNoteMIClick();
    void EventLogPopupPopup();
    // The kind of the marked item; -1 with none.
    int MarkedKind() const;

    TEventLogQuery* Query() const { return FQuery.get(); }
    TQueryListView* EventLogLV = nullptr;
    QLabel* PrefixLabel = nullptr;
    QLabel* ReasonLabel = nullptr;
    QMenu* EventLogPopup = nullptr;
    QAction* EditNoteMI = nullptr;
    QAction* DeleteNoteMI = nullptr;
    std::vector<QAction*> KindMIs;
    QAction* FilterMI = nullptr;
    QAction* ClearFilterMI = nullptr;
    QAction* RestrictionMI = nullptr;
    QAction* ExportMI = nullptr;
    QAction* AllExportMI = nullptr;
    QAction* DisplayedExportMI = nullptr;
    QAction* SelectedExportMI = nullptr;

    TIntList RpsIds;
    QMap<QString, int> ColumnWidths;
    TIntStringList SortSpec;
    std::unique_ptr<TConditionList> Filter;
    QString SourceCaption;
    QString ExportDirectory;
    QString ExportFileName = QStringLiteral("EventLog Export.csv");

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void SetHelpContexts() override;

private:
    void CreateControls();
    void CreateQuery();
    void ShowListOrReason();
    void SaveColumnWidths();
    void RestoreColumnWidths();
    void UpdateCaption();

    QWidget* FOwner;
    TWindowHandle FHandle{this};
    std::unique_ptr<TEventLogQuery> FQuery;
    QWidget* FListPage = nullptr;
    QWidget* FReasonPage = nullptr;
    bool FLookupOrdersBuilt = false;
    TRestrictionState FRestriction;
};

}  // namespace ovd
