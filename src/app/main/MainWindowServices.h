#pragma once
// What the main window needs of the subsystems that live above it or come later: the alarm
// counts, the notifier's log file, the log views it refreshes, the active alarms view, and the
// windows its menus open. Each is registered by its owner; unregistered ones simply do nothing.

#include "app/shell/CloseGates.h"

#include <QString>
#include <array>
#include <functional>

class QWidget;

namespace ovd {

class IAlarmCounts {
public:
    virtual ~IAlarmCounts() = default;
    virtual int GetUnacknowledgedCount() const = 0;
    virtual int GetAcknowledgedCount() const = 0;
};

// An open event-log view.
class IEventLogView {
public:
    virtual ~IEventLogView() = default;
    virtual void RefreshLog(bool newRowsOnly) = 0;
    // After a database reconnection: the view forgets its rows' positions.
    virtual void ResetLog() = 0;
};

// An open data-log view; a Pontal data-log view answers true to IsPontal.
class IDataLogView {
public:
    virtual ~IDataLogView() = default;
    virtual bool IsPontal() const { return false; }
    virtual int RpsId() const = 0;
    // New rows of its device; for a Pontal view, new rows of any of its members.
    virtual void RefreshLog() = 0;
    virtual void ReloadLog() = 0;
};

// The alarms view of the active page.
class IAlarmsView {
public:
    virtual ~IAlarmsView() = default;
    virtual bool HasUnacknowledgedSelection() const = 0;
    virtual void Acknowledge() = 0;
    virtual void AcknowledgeWithNote() = 0;
    // Tag selects the device model; the view's own item of that tag decides the visibility.
    virtual void ClearLatchedAlarms(int tag) = 0;
    virtual bool ClearLatchedVisible(int tag) const = 0;
};

// The clear-latched items of the Alarm menu and the alarm view: tag and caption, in menu order.
struct TClearLatchedItem {
    int Tag;
    const char* Caption;
};
inline constexpr std::array<TClearLatchedItem, 8> kClearLatchedItems = {{
    {1, "&Clear 'Latched' Morra Alarms"}, {2, "Clear 'Latched' Gelvo Alarms"},
    {3, "Clear 'Latched' Dumar Alarms"},  {8, "Clear 'Latched' Eskel-00c Alarms"},
    {4, "Clear 'Latched' Hesta Alarms"},  {5, "Clear 'Latched' Eskel Alarms"},
    {6, "Clear 'Latched' Jarol Alarms"},  {7, "Clear 'Latched' Kemba Alarms"},
}};

// What the main window asks of a browser window: the widget of each of its frame's sub-windows
// that is one implements this.
class IMainFormBrowser {
public:
    virtual ~IMainFormBrowser() = default;
    // Asks the window to enter or leave map-layout editing; returns the mode it is in afterwards.
    virtual bool SetEditMode(bool editing) = 0;
    // Leaves editing at once, discarding nothing it cannot keep.
    virtual void EndEditMode() = 0;

    // Navigation of the window's browser.
    enum TDirection { goNext, goPrevious, goParent, goHome };
    virtual bool CanGo(TDirection direction) const { (void)direction; return false; }
    virtual void Go(TDirection direction) { (void)direction; }
    // The parts the Browser menu shows and hides.
    virtual bool TreeShown() const { return false; }
    virtual bool PageShown() const { return false; }
    virtual void ToggleTreeView() {}
    virtual void TogglePageView() {}
    virtual bool BannerShown() const { return false; }
    virtual void SetBannerShown(bool shown) { (void)shown; }
    virtual bool StatusBarShown() const { return false; }
    virtual void SetStatusBarShown(bool shown) { (void)shown; }
    // After the main window has translated its children into a new language.
    virtual void LanguageChanged() {}
    // After alarms changed: the window's page indicators and tree marks follow them.
    virtual void RefreshAlarmMarks() {}
};

// Openers of the windows that the menus reach; the window passed is the owner.
struct TMainWindowOpeners {
    std::function<void(QWidget*)> LogOn;
    // The log-on dialog of the start-up, shown without being modal; the shell calls it at the
    // window's first showing when the security settings ask for a log-on.
    std::function<void(QWidget*)> StartupLogOn;
    // The log-on dialog of the close gates, modal.
    std::function<ICloseQuery::TLogonResult(QWidget*)> ShutdownLogOn;
    std::function<void(QWidget*)> UserAdministration;
    std::function<void(QWidget*)> ChangePassword;
    std::function<void(QWidget*)> CommunicationOptions;
    std::function<void(QWidget*)> AlarmNotificationOptions;
    std::function<void(QWidget*)> Backup;
    std::function<void(QWidget*)> Purging;
    // The purge of the active log view's selection; true when the active view has one.
    std::function<bool()> HasPurgeSelection;
    std::function<void(QWidget*)> PurgeSelected;
    std::function<bool()> PurgeRunning;
    std::function<void(QWidget*)> NewBrowserWindow;
    std::function<void(QWidget*)> SaveLayout;
    std::function<void(QWidget*)> RestoreLayout;
    // The alarms view of the active page, if any.
    std::function<IAlarmsView*()> ActiveAlarmsView;
    // The notifier's current log file.
    std::function<QString()> NotificationLogFileName;
    // Broadcasts the heartbeat through the instance layer; set before the window runs, since the
    // heartbeat keeper thread calls it too.
    std::function<void()> SendHeartBeat;
    // The close gates of the shutdown: true lets the window close.
    std::function<bool()> CloseQuery;
};

TMainWindowOpeners& MainWindowOpeners();
// Registered by the alarm list; null unregisters. Returns the previous one.
IAlarmCounts* SetAlarmCounts(IAlarmCounts* counts);
IAlarmCounts* GetAlarmCounts();

}  // namespace ovd
