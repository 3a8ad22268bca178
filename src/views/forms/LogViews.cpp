/*
 * Connects the log, list and pending-change pages to the browser windows and the main window.
 * RegisterLogViews enters a page factory and a saved-state reader for each view kind, then hands
 * the main window functions for its alarms view and its purge command. Those functions hold no
 * page: each looks up the active browser window's page when called and tests its class. A purge
 * copies the selected rows, reduces them to ids, asks the user and passes the ids to the purge
 * manager.
 */
#include "views/forms/LogViews.h"

#include "app/browser/Browser.h"
#include "app/browser/BrowserFrm.h"
#include "app/browser/MDIContainerFrm.h"
#include "app/main/MainFrm.h"
#include "core/Translations.h"
#include "db/PurgeData.h"
#include "db/purge/PurgeManager.h"
#include "forms/MultilingualFrm.h"
#include "i18n/forms/MessageDlg.h"
#include "views/DataLogQuery.h"
#include "views/EventLogQuery.h"
#include "views/MorraDataQuery.h"
#include "views/forms/AlarmFrm.h"
#include "views/forms/DataNoteEditorFrm.h"
#include "views/forms/DatalogFrm.h"
#include "views/forms/EventLogFrm.h"
#include "views/forms/PendingChangeFrm.h"
#include "views/forms/QueryListView.h"
#include "views/forms/RpsListFrm.h"

namespace ovd {
namespace {

template <class TForm>
IBrowserViewPage* MakePage(QWidget* owner, QWidget* panel)
{
    // release() gives up the smart pointer, so the page outlives this call and the caller receives
    // a plain pointer.
    return CreateForm<TForm>(owner, panel).release();
}

// Null without a main window, with an active window of another class, or when that window has no
// page. A dynamic_cast of null gives null, so callers cast the result without checking it first.
IBrowserViewPage* ActiveViewPage()
{
    TMainForm* main = GetMainForm();
    auto* window = main ? dynamic_cast<TMDIContainerForm*>(main->GetActiveBrowserForm()) : nullptr;
    return window ? window->BrowserForm().Browser().ViewPage() : nullptr;
}

IAlarmsView* ActiveAlarmsView()
{
    return dynamic_cast<TAlarmForm*>(ActiveViewPage());
}

// The active page's list whose selected rows "Purge selected" removes: an event log or a data log
// (a Pontal data-log page answers for itself).
TQueryListView* ActivePurgeList()
{
    IBrowserViewPage* page = ActiveViewPage();
    // A page without a query answers null here, as there are no rows to purge.
    if (auto* events = dynamic_cast<TEventLogForm*>(page))
        return events->Query() ? events->EventLogLV : nullptr;
    if (auto* data = dynamic_cast<TDatalogForm*>(page))
        return data->Query() ? data->DataLogLV : nullptr;
    return nullptr;
}

bool HasPurgeSelection()
{
    // IPontalPurgeView is no base of IBrowserViewPage, so this casts across to another interface
    // of the same object.
    if (const auto* pontal = dynamic_cast<const IPontalPurgeView*>(ActiveViewPage()))
        return pontal->HasSelectedRows();
    const TQueryListView* list = ActivePurgeList();
    return list && list->selectionModel() && list->selectionModel()->hasSelection();
}

// The row's key in the table that stores it; -1 for a row of no purgeable table.
int DataRowId(const TDataRecord& row)
{
    if (const auto* data = dynamic_cast<const TDataLogRec*>(&row))
        return data->DataId;
    if (const auto* morra = dynamic_cast<const TMorraDataRec*>(&row))
        return morra->Id;
    return -1;
}

// True only for Yes; No or a dismissed box counts as refusal. Without a main window the box gets
// no dictionary.
bool ConfirmPurge(const char* question)
{
    TMainForm* main = GetMainForm();
    return IvTranslatedMessageDlg(QString::fromLatin1(question), {}, TMsgDlgType::mtConfirmation,
                                  TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, 0, main ? main->Dictionary() : nullptr)
           == mrYes;
}

// Hands the active view's selected rows to the purge manager once the user confirms.
void PurgeSelected(QWidget*)
{
    IBrowserViewPage* page = ActiveViewPage();
    if (auto* pontal = dynamic_cast<IPontalPurgeView*>(page)) {
        // Building the data already clears the selection, so the rows are deselected even if the
        // user then answers No.
        std::unique_ptr<TPontalRPurgeData> data = pontal->CreatePurgeData();
        if (data && data->GetEventIdCount() > 0 && ConfirmPurge("Purge the selected data log records?"))
            GetPurgeManager().PurgeSelectedPontalData(std::move(data));
        // A Pontal page ends here even when nothing was purged, so the tests below never see it.
        return;
    }
    if (auto* events = dynamic_cast<TEventLogForm*>(page); events && events->Query()) {
        TDataQuery& query = *events->Query();
        query.CopySelectedRecords();
        std::vector<int> ids;
        // Rows of another class or with a negative id are left out: ids 12, -1 and 0 give {12, 0}.
        for (const auto& row : query.SelectedRecords)
            if (const auto* event = dynamic_cast<const TEventLogRec*>(row.get()); event && event->EventId >= 0)
                ids.push_back(event->EventId);
        // The ids are plain numbers by now, so the copied rows can go before the question opens.
        query.ClearSelectedRecords();
        if (!ids.empty() && ConfirmPurge("Purge the selected event log records?"))
            GetPurgeManager().PurgeSelectedEventLogRecords(ids);
        return;
    }
    if (auto* data = dynamic_cast<TDatalogForm*>(page); data && data->Query()) {
        TDataQuery& query = *data->Query();
        query.CopySelectedRecords();
        std::vector<TSelectedLogRecord> records;
        // The id goes together with its storage table, since DataRowId takes ids from two kinds of
        // record. The cast keeps eight bits, so the table number must lie within 0 to 255.
        for (const auto& row : query.SelectedRecords)
            if (const int id = DataRowId(*row); id >= 0)
                records.push_back({id, static_cast<std::uint8_t>(row->GetStorageTable())});
        query.ClearSelectedRecords();
        if (!records.empty() && ConfirmPurge("Purge the selected data log records?"))
            GetPurgeManager().PurgeSelectedDataLogRecords(records);
    }
}

}  // namespace

void RegisterLogViews()
{
    RegisterViewPageFactory(vpAlarms, MakePage<TAlarmForm>);
    RegisterViewPageFactory(vpEventLog, MakePage<TEventLogForm>);
    // The lambda turns the owning pointer to the concrete state into one to the base class, which
    // the reader's signature asks for.
    RegisterViewStateReader(vpAlarms, [](TReader& reader) -> std::unique_ptr<TViewFormState> {
        return TAlarmFormState::CreateFromReader(reader);
    });
    RegisterViewStateReader(vpEventLog, [](TReader& reader) -> std::unique_ptr<TViewFormState> {
        return TEventLogFormState::CreateFromReader(reader);
    });
    RegisterViewPageFactory(vpDataLog, MakePage<TDatalogForm>);
    RegisterViewStateReader(vpDataLog, [](TReader& reader) -> std::unique_ptr<TViewFormState> {
        return TDataLogFormState::CreateFromReader(reader);
    });
    // No page need exist yet: these functions look for the active one at each call.
    MainWindowOpeners().ActiveAlarmsView = ActiveAlarmsView;
    MainWindowOpeners().HasPurgeSelection = HasPurgeSelection;
    MainWindowOpeners().PurgeSelected = PurgeSelected;
    RegisterAlarmNoteEditor();
    RegisterViewPageFactory(vpRpsList, MakePage<TRpsListForm>);
    RegisterViewPageFactory(vpPendingChanges, MakePage<TPendingChangeForm>);
    RegisterViewStateReader(vpRpsList, [](TReader& reader) -> std::unique_ptr<TViewFormState> {
        return TRpsListFormState::CreateFromReader(reader);
    });
    RegisterViewStateReader(vpPendingChanges, [](TReader& reader) -> std::unique_ptr<TViewFormState> {
        return TPendingChangeFormState::CreateFromReader(reader);
    });
}

}  // namespace ovd
