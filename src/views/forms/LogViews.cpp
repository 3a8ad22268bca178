#include "views/forms/LogViews.h"

#include "app/browser/Browser.h"
#include "app/browser/BrowserFrm.h"
#include "app/browser/MDIContainerFrm.h"
#include "app/main/MainFrm.h"
#include "forms/MultilingualFrm.h"
#include "views/forms/AlarmFrm.h"
#include "views/forms/DataNoteEditorFrm.h"
#include "views/forms/DatalogFrm.h"
#include "views/forms/EventLogFrm.h"
#include "views/forms/PendingChangeFrm.h"
#include "views/forms/RpsListFrm.h"

namespace ovd {
namespace {

template <class TForm>
IBrowserViewPage* MakePage(QWidget* owner, QWidget* panel)
{
    return CreateForm<TForm>(owner, panel).release();
}

IAlarmsView* ActiveAlarmsView()
{
    TMainForm* main = GetMainForm();
    auto* window = main ? dynamic_cast<TMDIContainerForm*>(main->GetActiveBrowserForm()) : nullptr;
    return window ? dynamic_cast<TAlarmForm*>(window->BrowserForm().Browser().ViewPage()) : nullptr;
}

}  // namespace

void RegisterLogViews()
{
    RegisterViewPageFactory(vpAlarms, MakePage<TAlarmForm>);
    RegisterViewPageFactory(vpEventLog, MakePage<TEventLogForm>);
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
    MainWindowOpeners().ActiveAlarmsView = ActiveAlarmsView;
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
