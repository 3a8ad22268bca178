/*
 * Saves the arrangement of the main window and its browser windows to a file and builds it up
 * again. Saving captures each window into a state object, serialises the whole into memory and
 * only then touches the disk. Restoring closes the windows, reads the file back into the same kind
 * of object and recreates the windows from it, falling back to a fixed default layout. Reader and
 * writer share one field order without field names, so the two must change together. A new browser
 * window is made through the same capture and recreate path, and all three actions reach the main
 * window through registered callbacks.
 */
#include "app/browser/FormStateFile.h"

#include "app/browser/BrowserFrm.h"
#include "app/browser/ViewServices.h"
#include "app/main/MainFrm.h"
#include "app/properties/PropertiesFrm.h"
#include "core/AppConfig.h"
#include "core/FileSave.h"
#include "core/Filer.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "i18n/forms/MessageDlg.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <algorithm>

namespace ovd {
namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

// The flags can be set together, and minimised wins: a window that is both minimised and maximised
// gives 1.
int TrackedState(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return 1;
    return states & Qt::WindowMaximized ? 2 : 0;
}

void SetChecked(QAction* action, bool checked)
{
    // Triggering runs the handlers connected to the action, which setting the check mark alone
    // would not do for the triggered signal. As it also flips the mark, it must be skipped when
    // the state already fits.
    if (action->isChecked() != checked)
        action->trigger();
}

// Drawing stops while the windows are rebuilt.
class TRebuilding {
public:
    explicit TRebuilding(TMainForm& main) : FMain(main) { FMain.LockUpdates(); }
    // Unlocking in the destructor covers early returns and exceptions, so the updates cannot stay
    // locked.
    ~TRebuilding() { FMain.UnlockUpdates(); }
    TRebuilding(const TRebuilding&) = delete;
    TRebuilding& operator=(const TRebuilding&) = delete;

private:
    TMainForm& FMain;
};

// Failure to open is raised as the same kind of error as bad content, so RestoreLayout handles
// both in one place.
std::unique_ptr<TMainFormState> ReadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(TranslateFormat(QStringLiteral("Cannot open file \"%s\". %s"), {fileName, file.errorString()}));
    TReader reader(file);
    return TMainFormState::CreateFromReader(reader);
}

void ApplyDefaultLayout(TMainForm& main)
{
    main.setWindowState(Qt::WindowNoState);
    main.setGeometry(0, 0, kDefaultWidth, kDefaultHeight);
    SetChecked(main.ToolbarItem, true);
    SetChecked(main.StatusbarItem, true);
    TMDIContainerForm::CreateDefault(main);
}

}  // namespace

std::unique_ptr<TMainFormState> TMainFormState::CreateFromReader(TReader& reader)
{
    // Class name and version are checked before anything else is read, because the fields that
    // follow can only be told apart by their position.
    if (reader.ReadIdent() != kClassName)
        throw EReadError(TranslateText(QStringLiteral("The form state file is invalid.")));
    const int version = reader.ReadInteger();
    if (version != kVersion)
        throw EReadError(TranslateFormat(QStringLiteral("The form state file is version %d. A version %d file is required"),
                                         {version, kVersion}));
    auto state = std::make_unique<TMainFormState>();
    state->WindowState = reader.ReadInteger();
    state->Top = reader.ReadInteger();
    state->Left = reader.ReadInteger();
    state->Height = reader.ReadInteger();
    state->Width = reader.ReadInteger();
    state->ToolBarVisible = reader.ReadBoolean();
    state->StatusBarVisible = reader.ReadBoolean();
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        // The window record's own reader starts after the identifier, so it is consumed here.
        reader.ReadIdent();
        state->Windows.push_back(TMDIContainerFormState::CreateFromReader(reader));
    }
    reader.ReadListEnd();
    state->ActiveIndex = reader.ReadInteger();
    const int count = static_cast<int>(state->Windows.size());
    // With three windows, -1 to 2 are accepted; with none, only -1.
    if (state->ActiveIndex < -1 || state->ActiveIndex >= count)
        throw EReadError(TranslateText(QStringLiteral("Invalid property value")));
    return state;
}

// The order must match CreateFromReader exactly. A field added, removed or moved needs a new
// kVersion, or older files would be read with shifted values.
void TMainFormState::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(kClassName);
    writer.WriteInteger(kVersion);
    writer.WriteInteger(WindowState);
    writer.WriteInteger(Top);
    writer.WriteInteger(Left);
    writer.WriteInteger(Height);
    writer.WriteInteger(Width);
    writer.WriteBoolean(ToolBarVisible);
    writer.WriteBoolean(StatusBarVisible);
    writer.WriteListBegin();
    for (const auto& window : Windows)
        window->SaveToWriter(writer);
    writer.WriteListEnd();
    writer.WriteInteger(ActiveIndex);
}

std::vector<TMDIContainerForm*> BrowserWindows(const TMainForm& main)
{
    std::vector<TMDIContainerForm*> windows;
    // Qt lists the topmost window last in stacking order, so the list is walked backwards to put
    // it first. Subwindows that hold something other than a browser are passed over.
    const QList<QMdiSubWindow*> stacking = main.MdiArea()->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
        if (auto* form = qobject_cast<TMDIContainerForm*>((*it)->widget()))
            windows.push_back(form);
    return windows;
}

TMDIContainerForm* ActiveBrowserWindow(const TMainForm& main)
{
    QMdiSubWindow* active = main.MdiArea()->activeSubWindow();
    return active ? qobject_cast<TMDIContainerForm*>(active->widget()) : nullptr;
}

void SaveLayout(TMainForm& main)
{
    TMainFormState state;
    state.WindowState = TrackedState(main.windowState());
    // A minimised or maximised main window has no normal bounds here, so zeros are written, and
    // RestoreLayout ignores them.
    if (state.WindowState == 0) {
        const QRect bounds = main.geometry();
        state.Top = bounds.top();
        state.Left = bounds.left();
        state.Height = bounds.height();
        state.Width = bounds.width();
    }
    state.ToolBarVisible = main.ToolbarItem->isChecked();
    state.StatusBarVisible = main.StatusbarItem->isChecked();
    TMDIContainerForm* active = ActiveBrowserWindow(main);
    for (TMDIContainerForm* window : BrowserWindows(main)) {
        // The size before the push is the position the window is about to take: the third window
        // captured gets index 2.
        if (window == active)
            state.ActiveIndex = static_cast<int>(state.Windows.size());
        state.Windows.push_back(window->CaptureState());
    }
    QByteArray bytes;
    {
        // The inner scope destroys the writer before the bytes are handed on.
        TWriter writer(bytes);
        state.SaveToWriter(writer);
    }
    // Written beside the old file and renamed over it: a failed write keeps the saved layout.
    const QString fileName = GetAppConfig().GetFormStateFileName();
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    SaveFile(fileName, bytes);
}

void RestoreLayout(TMainForm& main)
{
    // Held to the end of the function, so the closing and rebuilding below happen under one lock.
    TRebuilding rebuilding(main);
    main.MdiArea()->closeAllSubWindows();
    std::unique_ptr<TMainFormState> state;
    QString error;
    const QString fileName = GetAppConfig().GetFormStateFileName();
    // A new data directory has no saved layout: the default one, without a box.
    const bool saved = QFile::exists(fileName);
    try {
        if (saved)
            state = ReadFile(fileName);
    } catch (const EStreamError& e) {
        error = e.Text();
    }
    // Three outcomes are told apart: no file, a file that was read, and a file that raised an
    // error and left state empty.
    if (!saved) {
        ApplyDefaultLayout(main);
    } else if (state) {
        const Qt::WindowStates states[] = {Qt::WindowNoState, Qt::WindowMinimized, Qt::WindowMaximized};
        // The reader does not check this value's range, so it is clamped before it indexes the
        // array: 5 is treated as 2, maximised.
        main.setWindowState(states[std::clamp(state->WindowState, 0, 2)]);
        if (state->WindowState == 0)
            main.setGeometry(state->Left, state->Top, state->Width, state->Height);
        SetChecked(main.ToolbarItem, state->ToolBarVisible);
        SetChecked(main.StatusbarItem, state->StatusBarVisible);
        // The records run front to back and a newly shown window comes out on top, so the rearmost
        // is created first.
        for (auto it = state->Windows.crbegin(); it != state->Windows.crend(); ++it)
            TMDIContainerForm::CreateFromState(main, false, **it);
        // The list is fetched again front to back, which is the order ActiveIndex counts in.
        // Activation comes last, since creating a window would take it away again.
        const std::vector<TMDIContainerForm*> windows = BrowserWindows(main);
        if (state->ActiveIndex >= 0 && state->ActiveIndex < static_cast<int>(windows.size())) {
            main.MdiArea()->setActiveSubWindow(windows[static_cast<std::size_t>(state->ActiveIndex)]->SubWindow());
            windows[static_cast<std::size_t>(state->ActiveIndex)]->SubWindow()->setFocus();
        }
    } else {
        // The message text ends at its first null character, so that nothing from there on gets
        // into the box.
        if (const qsizetype nul = error.indexOf(QChar(0)); nul >= 0)
            error.truncate(nul);
        IvMessageDlg(TranslateFormat(QStringLiteral("The default screen layout will be used because the saved layout is of "
                                                    "an older format.\r\n(root cause: %s)"),
                                     {error}),
                     {}, TMsgDlgType::mtInformation, TMsgDlgButtons(TMsgDlgBtn::mbOK), 0);
        ApplyDefaultLayout(main);
    }
    main.EditToolBar()->hide();
}

void NewBrowserWindow(TMainForm& main)
{
    TRebuilding rebuilding(main);
    TMDIContainerForm* active = ActiveBrowserWindow(main);
    // Without a browser window in front there is nothing to copy, so a plain new one is made.
    if (!active) {
        TMDIContainerForm::Create(main);
        return;
    }
    // Noted before the copy exists, because showing another window can change the state of this
    // one.
    const bool maximised = active->TrackedWindowState() == TMDIContainerForm::wsMaximised;
    std::unique_ptr<TMDIContainerFormState> state = active->CaptureState();
    // Passing true copies the size but leaves the position to the area, so that the copy does not
    // cover its model exactly.
    TMDIContainerForm::CreateFromState(main, true, *state);
    state.reset();
    // The new window takes over the maximised state; the former one keeps its normal bounds.
    if (maximised)
        active->Restored(true);
}

void RegisterBrowserWindows()
{
    TMainWindowOpeners& openers = MainWindowOpeners();
    // Turns a function on the main form into a callback taking any widget. If the owner is not the
    // main form, the registered one is used, and with neither the call does nothing.
    auto call = [](void (*action)(TMainForm&)) {
        return [action](QWidget* owner) {
            if (auto* main = qobject_cast<TMainForm*>(owner))
                action(*main);
            else if (TMainForm* registered = GetMainForm())
                action(*registered);
        };
    };
    openers.NewBrowserWindow = call(&NewBrowserWindow);
    openers.SaveLayout = call(&SaveLayout);
    openers.RestoreLayout = call(&RestoreLayout);

    // The tree's "Properties..." and alarm-behaviour items open the properties dialogs.
    TBrowserModelServices& services = BrowserModelServices();
    services.ShowProperties = [](QWidget* owner, TNode& node, TBrowserModelServices::TPropertiesKind kind,
                                 std::function<void()> afterStore) {
        // A kind that is neither map nor hot spot opens the node's own properties.
        const TPropertiesTarget target = kind == TBrowserModelServices::pkMap       ? TPropertiesTarget::ptMap
                                         : kind == TBrowserModelServices::pkHotSpot ? TPropertiesTarget::ptHotSpot
                                                                                    : TPropertiesTarget::ptNode;
        return ShowNodeProperties(owner, node, target, afterStore);
    };
    services.ShowAlarmBehaviour = &ShowAlarmBehaviourProperties;
}

}  // namespace ovd
