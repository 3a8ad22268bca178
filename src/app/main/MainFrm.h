#pragma once
// The application's main window: a frame of browser windows with the menus and toolbars through
// which the operator reaches every global function, and a status bar with the clock, the alarm
// counters, the active page's status and data age and the current user. It owns the program's
// dictionary and the current user, sends the heartbeat to the Guardian, flashes the task-bar
// button while alarms wait to be acknowledged and refreshes the log views when the database
// layer says they are out of date.

#include "app/users/CurrentUser.h"
#include "app/main/MainWindowServices.h"
#include "app/shell/CloseGates.h"
#include "app/shell/ShellParts.h"
#include "db/EventLogContext.h"
#include "db/facade/DBQueuer.h"
#include "forms/MultilingualFrm.h"
#include "i18n/Dictionary.h"
#include "platform/WindowHandle.h"

#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMainWindow;
class QMdiArea;
class QMenu;
class QStatusBar;
class QToolBar;
class QUrl;

namespace ovd {

class TAlarmPanel;
class TAppInstanceReporter;
class TDeviceDeleteWindow;
class TMainWindowShell;
class TNotificationLogKeeper;

// Sets the dictionary's start language from the configured value: -1 (none chosen) opens it in the
// language of the user's locale, which it then holds by its index; values below 1, past the language count or of a code page the system cannot show become 1. Any
// failure falls back to language 1 when that can be shown, else to no translation, silently.
void StartDictionaryLanguage(TIvDictionary& dictionary, int configured);
// The temperature scale that follows the locale's measurement system (0 metric, 1 U.S.).
void ApplyMeasurementSystem(int measurementSystem);
// The shipped help page in the installed directory (its name translated), at the topic of the
// help context; 0 gives the contents.
QUrl HelpPageUrl(int context);
// Opens the help page at a topic (0: the contents) in the desktop's browser; says so when none starts.
void OpenHelpPage(int context);
// The program's own icon, which every window of the program shows.
QIcon ProgramIcon();

class TMainForm : public TMultilingualForm,
                  public ICurrentUserHolder,
                  public IEventLogUser,
                  public IDBMainWindow,
                  public IShellMainWindow,
                  public ICloseQuery {
    Q_OBJECT
public:
    // Without a dictionary the installed dictionary file is used.
    explicit TMainForm(std::unique_ptr<TIvDictionary> dictionary = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    TIvDictionary* OwnDictionary() const override { return FDictionary.get(); }
    TIvDictionary* Dictionary() const { return FDictionary.get(); }

    // Users.
    const TUser& CurrentUser() const override { return *FCurrentUser; }
    void SetDefaultUser() override;
    void SetCurrentUser(std::unique_ptr<TUser> user);
    // Every event logged while this window is open carries its current user.
    QString LoggedOnUserName() const override { return FCurrentUser ? FCurrentUser->UserId() : QString(); }
    void UpdateUserMenus();
    void NotifyUserChanged();

    // The program's own window: the heartbeat goes to the Guardian through reporter, the close
    // passes the shutdown's gates, and the soft start and sleep watching run.
    void AttachToShell(TAppInstanceReporter& reporter);
    TMainWindowShell* Shell() const { return FShell; }

    // IShellMainWindow
    void HideMainWindow() override { hide(); }
    void ShowCloseForm() override;

    // ICloseQuery
    bool IsDefaultUser() const override { return FCurrentUser->IsDefault; }
    bool PasswordForShutdown() const override;
    bool HasPendingChanges() const override;
    bool AnyRpsSendingPendingChanges() const override;
    void Warning(const QString& text) override { Warn(text); }
    bool Ask(const QString& text) override;
    // Without a registered log-on dialog the close is refused.
    TLogonResult ShutdownLogon() override;
    bool LeaveEditMode() override { return !EndLayoutEditing(); }

    bool HeartBeatEnabled() const { return FHeartBeatEnabled.load(); }
    // Any thread.
    void SendHeartBeatIfEnabled() const;

    bool EditingLayout = false;
    // Enters or leaves map-layout editing through the browser window; returns the resulting mode.
    bool SetEditLayoutMode(bool editing);
    // The browser windows in opening order.
    std::vector<IMainFormBrowser*> Browsers() const;
    // The browser of the active window; null without one.
    IMainFormBrowser* GetActiveBrowserForm() const;
    // The Browser menu and the navigation buttons follow the active browser window.
    void UpdateNavigation();
    bool RackLayoutEditing = false;

    // Log views.
    void BeginEventLogUpdate();
    void EndEventLogUpdate();
    int PendingEventLogUpdates() const { return FPendingEventLogUpdates; }
    void RegisterEventLogForm(IEventLogView* view);
    void UnregisterEventLogForm(IEventLogView* view);
    void RegisterDataLogForm(IDataLogView* view);
    void UnregisterDataLogForm(IDataLogView* view);
    void RefreshEventLogForms();
    void ReloadEventLogForms();
    void RefreshDataLogForms(int rpsId);
    void ReloadDataLogForms();
    void RefreshPontalDataLogForms();
    void ResetEventLogForms();

    void UpdateAlarmIndicators();
    bool LockUpdates();
    void UnlockUpdates();
    void SetStatusText(const QString& text);
    void SetDataAgeText(const QString& text);
    void ViewNotificationLogClick();

    // IDBMainWindow
    HWND MainWindowHandle() const override { return FHandle.Get(); }
    void SendToBrowsers(unsigned msg) override;

    // The window's parts, for the browser windows and the tests.
    QMainWindow* Frame() const { return FFrame; }
    QMdiArea* MdiArea() const { return FMdiArea; }
    QStatusBar* StatusBar() const { return FStatusBar; }
    QLabel* StatusPanel(int index) const { return FPanels[index]; }
    QToolBar* EditToolBar() const { return FEditToolBar; }
    QTimer SecondsClock;
    QTimer FlashTaskbarIcon;
    // Raised on each flash while the program is in the background; the default alerts the window.
    std::function<void()> OnFlash;
    // Whether the program is the active application; tests decide it.
    std::function<bool()> ApplicationActive;
    // Flash tick and clock tick, called by their timers.
    void FlashTick();
    void ClockTick();
    // The five panels laid out for the current texts and width.
    void LayoutStatusPanels();
    // Enables and shows the menu items for the current user, edit mode and database.
    void UpdateMenus();
    QMenu* WindowMenu() const { return FWindowMenu; }
    QAction* FindAction(const QString& caption) const;

    // Menu items.
    QMenu* BrowserMenu;
    QMenu* GoToMenu;
    // Next, Previous, Parent and Home, in the Go To menu and on the toolbar.
    QAction* GoToItems[4];
    QAction* GoToButtons[4];
    QAction* TreeViewItem;
    QAction* SystemViewItem;
    QAction* BannerItem;
    QAction* BrowserStatusBarItem;
    QAction* NewWindowItem;
    QAction* LogOnItem;
    QAction* LogOffItem;
    QAction* ExitItem;
    QAction* ToolbarItem;
    QAction* StatusbarItem;
    QAction* AcknowledgeItem;
    QAction* AcknowledgeWithNoteItem;
    QAction* ClearLatchedItem;
    std::vector<QAction*> ClearLatchedModelItems;
    QAction* ViewNotificationLogItem;
    QAction* EditLayoutSeparator;
    QAction* EditLayoutItem;
    QAction* LanguageItem;
    QAction* CommunicationsItem;
    QAction* AlarmNotificationsItem;
    QMenu* DataLoggingMenu;
    QAction* BackupItem;
    QAction* PurgingItem;
    QAction* PurgeSelectedItem;
    QAction* ResetItem;
    QAction* UserAdministrationItem;
    QAction* ChangePasswordItem;
    QAction* WindowNewWindowItem;
    QAction* SaveLayoutItem;
    QAction* RestoreLayoutItem;
    QAction* SaveLayoutOnExitItem;
    QAction* ContentsItem;
    QAction* AboutItem;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void SetHelpContexts() override;

private:
    void BuildMenus();
    void BuildToolBars();
    void RebuildWindowMenu();
    void GoTo(int direction);
    void RestoreMaximised();
    // Arranges the browser windows one above the other (Vertical) or side by side.
    void Tile(Qt::Orientation stacking);
    void BuildStatusBar();
    void HandleMessage(unsigned msg, WParam wParam);
    void EventUpdatesArrived();
    void LogOffClick();
    void LanguageClick();
    void ResetClick();
    void PurgeSelectedClick();
    void ContentsClick();
    void ChangeLanguage(int language);
    void TranslateWindows();
    bool ConfirmTranslated(const QString& text);
    void WarnTranslated(const QString& text);
    void Warn(const QString& text);
    // Leaves map-layout editing first; false when the browser stays in it.
    bool EndLayoutEditing();
    static void Call(const std::function<void(QWidget*)>& opener, QWidget* owner);

    std::unique_ptr<TIvDictionary> FDictionary;
    std::unique_ptr<TUser> FCurrentUser;
    IEventLogUser* FPreviousEventLogUser = nullptr;
    std::atomic<bool> FHeartBeatEnabled{true};
    std::vector<IEventLogView*> FEventLogForms;
    std::vector<IDataLogView*> FDataLogForms;
    int FPendingEventLogUpdates = 0;
    int FLockCount = 0;
    TWindowHandle FHandle;
    std::unique_ptr<TNotificationLogKeeper> FNotificationLog;
    std::unique_ptr<TDeviceDeleteWindow> FDeviceDeleteWindow;
    QMainWindow* FFrame;
    QMdiArea* FMdiArea;
    QMenu* FWindowMenu = nullptr;
    QToolBar* FBrowserToolBar = nullptr;
    QToolBar* FEditToolBar = nullptr;
    QStatusBar* FStatusBar = nullptr;
    TAlarmPanel* FAlarmPanel = nullptr;
    QLabel* FPanels[5] = {};
    QPointer<QWidget> FDatabaseWarning;
    TMainWindowShell* FShell = nullptr;
};

// The registered main window, while one exists.
TMainForm* GetMainForm();

}  // namespace ovd
