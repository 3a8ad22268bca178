/*
 * Runs the program's main window: it opens the dictionary, builds menus, toolbars and a status bar
 * around an MDI area, and registers itself with the global services that need a main window. Menu
 * commands go to functions in the MainWindowOpeners table, to the active browser window or to
 * methods here. Posted messages arrive through event and are sorted by HandleMessage, largely into
 * refreshes of the registered log views. The current user's rights and the layout-editing flag
 * decide which items can be used. The destructor takes back the global registrations.
 */
#include "app/main/MainFrm.h"

#include "app/shell/AppGlobals.h"

#include "app/instance/AppInstance.h"
#include "app/model/NodeClassTable.h"
#include "app/users/UserList.h"
#include "app/forms/AboutBoxFrm.h"
#include "app/forms/AlarmNotificationLogFrm.h"
#include "app/forms/LogOffTimer.h"
#include "app/main/DeviceDeleteWindow.h"
#include "app/main/HintWidth.h"
#include "app/shell/MainWindowShell.h"
#include "core/AppConfig.h"
#include "devices/framework/NodeClasses.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"
#include "core/CommandLine.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "db/DBUpgrade.h"
#include "i18n/BinaryDictionary.h"
#include "i18n/SystemLocaleProvider.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/LanguageDialog.h"
#include "i18n/forms/MessageDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QActionGroup>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QIcon>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace ovd {

namespace {

// Set by the constructor and cleared by the destructor, so the menu openers and OpenHelpPage check
// it for null before use.
TMainForm* GMainForm = nullptr;

// These numbers index both FPanels and the widths in LayoutStatusPanels, and BuildStatusBar adds
// the panels to the bar in this order.
constexpr int kPanelTime = 0;
constexpr int kPanelAlarms = 1;
constexpr int kPanelStatus = 2;
constexpr int kPanelDataAge = 3;
constexpr int kPanelUser = 4;


// The Window menu's own items (New Window, the three arrangements and Layout, with their separators); the rest is
// rebuilt from the open browser windows each time it opens.
constexpr qsizetype kWindowMenuFixedItems = 7;
// Menu items carry their help context as a property, the bars as widgets.
constexpr const char* kHelpContextProperty = "HelpContext";

// The edit toolbar's kinds of map item with their pictures.
constexpr std::pair<const char*, const char*> kEditItems[] = {
    {"Map hotspot", "hotspot"}, {"Text Label", "label"}, {"Pontal", "pontal"}, {"Kemba", "kemba"},
    {"Jarol", "jarol"},         {"Hesta", "hesta"},      {"Gelvo", "gelvo"},   {"Fyrna", "fyrna"},
    {"Eskel", "eskel"},         {"Eskel_00c", "eskel_00c"}, {"Dumar", "dumar"}, {"Caspe", "caspe"},
    {"Belko", "belko"},         {"Abrin", "abrin"},      {"Lisko", "lisko"},   {"Morra", "morra"}};

// A Pontal's or a device model's tool places a node only once its model has registered the node
// class; until then the tool stays hidden instead of doing nothing when used.
bool EditToolPlaces(const QString& name)
{
    if (name == QLatin1String("Pontal"))
        return FindNodeClass(kPontalNodeIdent) != nullptr;
    // A tool's name may be either the name or the enum name of a monitor type; the first type that
    // matches decides.
    for (int type = 0; type < kMonitorTypeCount; ++type) {
        const auto monitorType = static_cast<TMonitorType>(type);
        if (name == MonitorTypeName(monitorType) || name == MonitorTypeEnumName(monitorType))
            return HasDeviceNodeClass(monitorType);
    }
    return true;  // the map hotspot and the text label
}

// The toolbars' pictures are the program's own drawings, compiled into its resources.
QIcon ToolbarPicture(const QString& name)
{
    return QIcon(QStringLiteral(":/toolbar/%1.png").arg(name));
}

// Sets the language before Open, so that the dictionary opens in it, and brings the locale in line
// last. The result is true whenever it returns, so a failure reaches the callers as an exception,
// which their try blocks catch.
bool OpenInLanguage(TIvDictionary& d, int language)
{
    d.SetLanguage(language);
    d.Open();
    d.UpdateLocale();
    return true;
}

}  // namespace

QIcon ProgramIcon()
{
    return ToolbarPicture(QStringLiteral("ovidane"));
}

// Panel 1: the unacknowledged and acknowledged counts beside their pictures.
class TAlarmPanel : public QLabel {
public:
    using QLabel::QLabel;
    static constexpr int kGap = 5;
    static constexpr int kPicture = 12;

    int Unacknowledged = 0;
    int Acknowledged = 0;

    // Adds up what paintEvent advances: two pictures, two numbers and five gaps of kGap, which
    // make the 25. Numbers 10 and 14 pixels wide need 10 + 14 + 24 + 25 = 73. A change to the
    // drawing has to be made here too, or the fixed width of the panel cuts off the last number.
    int NeededWidth() const
    {
        const QFontMetrics fm(font());
        return fm.horizontalAdvance(QString::number(Unacknowledged))
               + fm.horizontalAdvance(QString::number(Acknowledged)) + 2 * kPicture + 25;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics fm(font());
        const int top = (height() - kPicture) / 2;
        int x = kGap;
        // Draws at x and then moves x on by the picture and a gap, so the order of the four calls
        // below is the order on the panel.
        auto bell = [&](bool acknowledged) {
            p.setPen(Qt::black);
            p.setBrush(QColor(220, 30, 30));
            // The outline adds one pixel to the ellipse's size, so kPicture - 1 makes the picture
            // kPicture wide.
            p.drawEllipse(x, top, kPicture - 1, kPicture - 1);
            if (acknowledged) {  // the tick drawn over the alarm picture
                p.setPen(QPen(Qt::white, 2));
                p.drawLine(x + 3, top + 6, x + 5, top + 9);
                p.drawLine(x + 5, top + 9, x + 9, top + 3);
            }
            x += kPicture + kGap;
        };
        auto text = [&](int n) {
            const QString s = QString::number(n);
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QRect(x, 0, fm.horizontalAdvance(s), height()), Qt::AlignVCenter, s);
            x += fm.horizontalAdvance(s) + kGap;
        };
        bell(false);
        text(Unacknowledged);
        bell(true);
        text(Acknowledged);
    }
};

// Opens the dictionary and keeps a failed opening from the caller: a language that cannot be
// opened gives way to language 1, and if that fails as well the dictionary stays closed. Callers
// learn the outcome from GetActive.
void StartDictionaryLanguage(TIvDictionary& d, int configured)
{
    try {
        if (configured == TIvDictionary::kUserLanguage) {
            // None chosen yet: the language of the user's locale, as a translation would open it,
            // held by its index from now on.
            OpenInLanguage(d, TIvDictionary::kUserLanguage);
            // Replaces the user-language marker by the index it led to, which is the value the
            // constructor then writes to the configuration.
            d.SetLanguage(d.CurrentLanguageIndex());
            d.UpdateLocale();
            return;
        }
        // Values below 1 become 1. With a language count of 4, the indexes 1 to 3 are accepted and
        // a configured 4 or more falls back to 1, as does a language whose code page does not fit.
        int language = std::max(configured, 1);
        if (language >= d.GetLanguageCount() || !d.IsCodePageCompatible(d.ReadLanguage(language)))
            language = 1;
        OpenInLanguage(d, language);
    } catch (...) {
        // The failed attempt may have left the dictionary partly open, so it is closed before
        // language 1 is tried.
        d.Close();
        try {
            if (d.GetLanguageCount() > 1 && d.IsCodePageCompatible(d.ReadLanguage(1)))
                OpenInLanguage(d, 1);
        } catch (...) {
            d.Close();  // the program runs untranslated
        }
    }
}

// 0 selects Celsius and 1 Fahrenheit; another value leaves the scale as it was.
void ApplyMeasurementSystem(int measurementSystem)
{
    if (measurementSystem == 0)
        GetTemperatureScale().SetScale(TTemperatureScale::kCelsius);
    else if (measurementSystem == 1)
        GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
}

TMainForm* GetMainForm()
{
    return GMainForm;
}

// The order of the steps matters. The dictionary is registered before the window is built,
// BuildMenus connects to FMdiArea and so needs it to exist, and SetDefaultUser writes to the user
// panel and the menu items, so it has to follow the three Build methods. A null dictionary is
// replaced by the OVD2.MLD file in the installed directory.
TMainForm::TMainForm(std::unique_ptr<TIvDictionary> dictionary, QWidget* parent)
    : TMultilingualForm(parent), FDictionary(std::move(dictionary)), FHandle(this)
{
    setWindowFlags(Qt::Window);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("OvidaneII"));
    if (!FDictionary) {
        auto file = std::make_unique<TIvBinaryDictionary>(GetSystemLocaleProvider());
        file->SetFileName(QDir(GetAppConfig().GetInstalledDirectory()).filePath(QStringLiteral("OVD2.MLD")));
        FDictionary = std::move(file);
    }
    FDictionary->SetDictionaryName(QStringLiteral("Dictionary"));
    TIvDictionary* d = FDictionary.get();
    // The handler captures the raw pointer; as the dictionary itself holds the handler, the
    // pointer is valid as long as the handler can run. It is set before the start below, so that a
    // locale change during the opening is not missed.
    FDictionary->OnLocaleChange = [d] { ApplyMeasurementSystem(d->CurrentLocale().MeasurementSystem); };
    // A dictionary handed in already open keeps its language, and the configured one is not
    // applied.
    if (!FDictionary->GetActive()) {
        const int configured = GetAppConfig().GetLanguage();
        StartDictionaryLanguage(*FDictionary, configured);
        // The language this first start chose is the one every later start uses: with none
        // written, the next start would run in whatever language its first message box opened.
        if (configured == TIvDictionary::kUserLanguage && FDictionary->GetActive())
            GetAppConfig().SetLanguage(FDictionary->Language());
    }
    SetMainWindowDictionary(FDictionary.get());
    SetHelpTopicHandler([](int context) { OpenHelpPage(context); });
    SetApplicationMainForm(this);
    GMainForm = this;
    FDeviceDeleteWindow = std::make_unique<TDeviceDeleteWindow>(*this);

    // A main window inside the form: it adds the window flag itself, which would make it a window apart.
    FFrame = new QMainWindow(this);
    FFrame->setWindowFlags(Qt::Widget);
    FMdiArea = new QMdiArea(FFrame);
    FFrame->setCentralWidget(FMdiArea);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FFrame);
    BuildMenus();
    BuildToolBars();
    BuildStatusBar();

    SetDefaultUser();
    // The previous holder is kept so that the destructor can put it back.
    FPreviousEventLogUser = SetEventLogUser(this);
    GetLogOffTimer().SetCurrentUserHolder(this);
    GetLogOffTimer().Configure();
    // Started with NoGuardian, the window sends no heartbeats: SendHeartBeatIfEnabled checks this
    // flag for the clock and for the hook that AttachToShell sets.
    FHeartBeatEnabled = !HasCommandLineSwitch(QStringLiteral("NoGuardian"));
    // A name without an instance in this process is skipped. For the others, a startup signal
    // brings this window forward: showNormal undoes a minimised state, raise puts it on top and
    // activateWindow asks for the focus.
    for (const char* name : {kMainInstanceName, kGuardianInstanceName})
        if (TAppInstance* instance = FindAppInstance(QString::fromLatin1(name)))
            instance->OnStartupCommence = [this](TAppInstance&) {
                showNormal();
                raise();
                activateWindow();
            };
    SetDBMainWindow(this);

    // The keeper gets a function and not a name, so the opener that supplies the name may be
    // registered after this constructor has run; until then the name is empty.
    FNotificationLog = std::make_unique<TNotificationLogKeeper>(this, [] {
        const auto& name = MainWindowOpeners().NotificationLogFileName;
        return name ? name() : QString();
    });

    SecondsClock.setInterval(1000);
    connect(&SecondsClock, &QTimer::timeout, this, &TMainForm::ClockTick);
    FlashTaskbarIcon.setInterval(500);
    connect(&FlashTaskbarIcon, &QTimer::timeout, this, &TMainForm::FlashTick);
    // Every hint of the program wraps at the right edge of its window.
    qApp->installEventFilter(new THintWidthFilter(this));
    ApplicationActive = [] { return QApplication::activeWindow() != nullptr; };
    // An alert time of 0 keeps the taskbar entry marked until the window becomes active.
    OnFlash = [this] { QApplication::alert(this, 0); };
    // The first tick is made by hand, so that the time panel is filled at once and not a second
    // later.
    ClockTick();
    SecondsClock.start();
}

// Connects the window with the shell that answers the close query and restores the layout at the
// start. It works once: a second call returns at the FShell check. The reporter is captured by
// reference, so it must live until the destructor has cleared SendHeartBeat.
void TMainForm::AttachToShell(TAppInstanceReporter& reporter)
{
    if (FShell)
        return;
    FShell = new TMainWindowShell(this);
    SetShellMainWindow(this);
    MainWindowOpeners().SendHeartBeat = [&reporter] { reporter.SendHeartBeat(); };
    // A long database upgrade blocks this thread; its own thread keeps the Guardian's heartbeat
    // going through this (the flag is atomic and the broadcast a plain datagram send).
    SetHeartBeatHook([this] { SendHeartBeatIfEnabled(); });
    // closeEvent runs this query, and a false answer keeps the window open.
    MainWindowOpeners().CloseQuery = [this] { return FShell->CloseQuery(*this); };
    FShell->RestoreLayout = [this] { Call(MainWindowOpeners().RestoreLayout, this); };
    FShell->ShowStartupLogon = [this] { Call(MainWindowOpeners().StartupLogOn, this); };
}

// Without a registered log-on function the answer is lrCancelled, so a missing window is not
// mistaken for a successful log-on.
ICloseQuery::TLogonResult TMainForm::ShutdownLogon()
{
    const auto& logOn = MainWindowOpeners().ShutdownLogOn;
    return logOn ? logOn(this) : lrCancelled;
}

void TMainForm::ShowCloseForm()
{
    TMainWindowShell::ShowCloseForm();
}

bool TMainForm::PasswordForShutdown() const
{
    return TMainWindowShell::PasswordForShutdown();
}

bool TMainForm::HasPendingChanges() const
{
    return TMainWindowShell::HasPendingChanges();
}

bool TMainForm::AnyRpsSendingPendingChanges() const
{
    return TMainWindowShell::AnyRpsSendingPendingChanges();
}

bool TMainForm::Ask(const QString& text)
{
    return ConfirmTranslated(text);
}

// Takes back the functions and pointers that lead into this object, since they could otherwise be
// used after it is gone. The shell's part is undone only if AttachToShell ran.
TMainForm::~TMainForm()
{
    if (FShell) {
        // The hook goes first, ahead of the SendHeartBeat function that it calls.
        SetHeartBeatHook(nullptr);
        MainWindowOpeners().SendHeartBeat = nullptr;
        MainWindowOpeners().CloseQuery = nullptr;
        SetShellMainWindow(nullptr);
    }
    SecondsClock.stop();
    FlashTaskbarIcon.stop();
    for (const char* name : {kMainInstanceName, kGuardianInstanceName})
        if (TAppInstance* instance = FindAppInstance(QString::fromLatin1(name)))
            instance->OnStartupCommence = nullptr;
    GetLogOffTimer().SetCurrentUserHolder(nullptr);
    // Its destructor may have to close its message and enable this window again, so it runs here,
    // while the form still exists.
    FDeviceDeleteWindow.reset();
    SetEventLogUser(FPreviousEventLogUser);
    // This global and the two below may name another window by now; they are cleared only while
    // they still name this one.
    if (GetDBMainWindow() == this)
        SetDBMainWindow(nullptr);
    if (ApplicationMainForm() == this)
        SetApplicationMainForm(nullptr);
    if (GMainForm == this)
        GMainForm = nullptr;
    SetMainWindowDictionary(nullptr);
    SetHelpTopicHandler(nullptr);
    if (FDictionary && FDictionary->GetActive())
        FDictionary->Close();
    // The base classes hide the sub-windows, which activates others: no handler of this window may
    // run once its own part is gone.
    if (FMdiArea)
        FMdiArea->disconnect(this);
}

// Creates the menus and connects their items. Slots may use the toolbars and the status bar
// although these are built later, because the slots run on a user's click and not during the
// building.
void TMainForm::BuildMenus()
{
    QMenuBar* bar = FFrame->menuBar();
    // The slot is connected to triggered, which setChecked does not emit: setting a check mark
    // from code, as UpdateNavigation does, therefore runs no slot. A slot may take the new check
    // state as a bool or leave it out.
    auto item = [this](QMenu* menu, const char* caption, auto slot) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Keeps a pointer to the member and not the function itself, so the opener is looked up at the
    // click. One that is registered after the menus were built still works, and an empty one does
    // nothing, thanks to Call.
    auto opener = [](std::function<void(QWidget*)> TMainWindowOpeners::*member) {
        return [member] {
            if (GMainForm)
                Call(MainWindowOpeners().*member, GMainForm);
        };
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    NewWindowItem = item(file, "&New Window", opener(&TMainWindowOpeners::NewBrowserWindow));
    file->addSeparator();
    // Another user may lack the right to edit the map layout, and Edit Layout would then be hidden
    // while the editing goes on. The log-on is therefore refused until the editing has ended.
    LogOnItem = item(file, "&Log On", [this] {
        if (EditingLayout)
            WarnTranslated(QStringLiteral("You cannot log on while editing the map layout."));
        else
            Call(MainWindowOpeners().LogOn, this);
    });
    LogOffItem = item(file, "Log &Off", &TMainForm::LogOffClick);
    file->addSeparator();
    ExitItem = item(file, "E&xit", [this] { close(); });

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    // Qt flips a checkable item before it emits triggered, so the argument is the new state and
    // can be used as the visibility directly.
    ToolbarItem = item(view, "&Toolbar", [this](bool on) {
        FBrowserToolBar->setVisible(on);
    });
    ToolbarItem->setCheckable(true);
    ToolbarItem->setChecked(true);
    StatusbarItem = item(view, "&Statusbar", [this](bool on) { FStatusBar->setVisible(on); });
    StatusbarItem->setCheckable(true);
    StatusbarItem->setChecked(true);

    QMenu* alarm = bar->addMenu(QStringLiteral("&Alarm"));
    // Asked anew at each use, because the active alarms view can change while the menu exists.
    // Null means that there is none, and the commands below then do nothing.
    auto alarmsView = [] {
        const auto& active = MainWindowOpeners().ActiveAlarmsView;
        return active ? active() : nullptr;
    };
    AcknowledgeItem = item(alarm, "&Acknowledge", [alarmsView] {
        if (IAlarmsView* v = alarmsView())
            v->Acknowledge();
    });
    AcknowledgeWithNoteItem = item(alarm, "A&cknowledge with note", [alarmsView] {
        if (IAlarmsView* v = alarmsView())
            v->AcknowledgeWithNote();
    });
    alarm->addSeparator();
    // UpdateMenus shows this disabled line when none of the model items below is visible, so that
    // the section is not left empty.
    ClearLatchedItem = alarm->addAction(QStringLiteral("&Clear 'Latched' Alarms"));
    ClearLatchedItem->setEnabled(false);
    // The tag is kept twice: in the slot, to tell the view which alarms to clear, and as the
    // item's data, with which UpdateMenus asks the view whether the item should show. The items
    // stay hidden until that first check.
    for (const auto& model : kClearLatchedItems) {
        QAction* a = item(alarm, model.Caption, [alarmsView, tag = model.Tag] {
            if (IAlarmsView* v = alarmsView())
                v->ClearLatchedAlarms(tag);
        });
        a->setData(model.Tag);
        a->setVisible(false);
        ClearLatchedModelItems.push_back(a);
    }
    alarm->addSeparator();
    ViewNotificationLogItem = item(alarm, "View Notification Log", &TMainForm::ViewNotificationLogClick);

    QMenu* browser = bar->addMenu(QStringLiteral("&Browser"));
    BrowserMenu = browser;
    QMenu* goTo = browser->addMenu(QStringLiteral("&Go To"));
    GoToMenu = goTo;
    const char* const goToCaptions[] = {"&Next", "&Previous", "P&arent", "&Home"};
    // The index is also the TDirection value handed to the browser: 0 next, 1 previous, 2 parent,
    // 3 home. The captions, these items and the toolbar buttons have to agree on it.
    for (int i = 0; i < 4; ++i) {
        GoToItems[i] = item(goTo, goToCaptions[i], [this, i] { GoTo(i); });
        GoToItems[i]->setEnabled(false);
    }
    goTo->setEnabled(false);
    // Makes a checkable item that starts disabled, as no browser window is open yet;
    // UpdateNavigation enables it later.
    auto toggle = [&](const char* caption, auto slot) {
        QAction* a = item(browser, caption, slot);
        a->setCheckable(true);
        a->setEnabled(false);
        return a;
    };
    // Qt has already flipped the check mark by now, whether or not a browser followed.
    // UpdateNavigation sets the mark to what the browser really shows.
    TreeViewItem = toggle("&Tree View", [this] {
        if (IMainFormBrowser* b = GetActiveBrowserForm())
            b->ToggleTreeView();
        UpdateNavigation();
    });
    SystemViewItem = toggle("&System View", [this] {
        if (IMainFormBrowser* b = GetActiveBrowserForm())
            b->TogglePageView();
        UpdateNavigation();
    });
    BannerItem = toggle("Banner", [this](bool on) {
        if (IMainFormBrowser* b = GetActiveBrowserForm())
            b->SetBannerShown(on);
    });
    BrowserStatusBarItem = toggle("Status Bar", [this](bool on) {
        if (IMainFormBrowser* b = GetActiveBrowserForm())
            b->SetStatusBarShown(on);
    });
    connect(browser, &QMenu::aboutToShow, this, &TMainForm::UpdateNavigation);
    // Closing sub-windows activates others, so without the check a shutdown would recompute the
    // navigation for windows that are about to go.
    connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this] {
        if (!ApplicationShuttingDown())
            UpdateNavigation();
    });
    EditLayoutSeparator = browser->addSeparator();
    EditLayoutItem = browser->addAction(QStringLiteral("&Edit Layout"));
    EditLayoutItem->setCheckable(true);
    // The slot ignores the item's own check state and asks for the opposite of EditingLayout;
    // SetEditLayoutMode corrects the check mark if the change was refused.
    connect(EditLayoutItem, &QAction::triggered, this, [this] { SetEditLayoutMode(!EditingLayout); });
    connect(browser, &QMenu::aboutToShow, this, [this] {
        EditLayoutItem->setEnabled(FMdiArea->activeSubWindow() != nullptr);
        EditLayoutItem->setChecked(EditingLayout);
    });

    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    LanguageItem = item(options, "&Language...", &TMainForm::LanguageClick);
    CommunicationsItem = item(options, "&Communications...", opener(&TMainWindowOpeners::CommunicationOptions));
    AlarmNotificationsItem =
        item(options, "&Alarm Notifications...", opener(&TMainWindowOpeners::AlarmNotificationOptions));
    DataLoggingMenu = options->addMenu(QStringLiteral("&Data Logging"));
    BackupItem = item(DataLoggingMenu, "&Backup...", opener(&TMainWindowOpeners::Backup));
    PurgingItem = item(DataLoggingMenu, "&Purging...", opener(&TMainWindowOpeners::Purging));
    PurgeSelectedItem = item(DataLoggingMenu, "Purge &selected", &TMainForm::PurgeSelectedClick);
    ResetItem = item(DataLoggingMenu, "&Reset", &TMainForm::ResetClick);
    options->addSeparator();
    UserAdministrationItem = item(options, "User Administration...", [this] {
        if (EditingLayout) {
            WarnTranslated(QStringLiteral("You cannot perform user administration while editing the map layout."));
            return;
        }
        Call(MainWindowOpeners().UserAdministration, this);
        UpdateUserMenus();
    });
    ChangePasswordItem = item(options, "Change Password...", opener(&TMainWindowOpeners::ChangePassword));

    QMenu* window = bar->addMenu(QStringLiteral("&Window"));
    FWindowMenu = window;
    WindowNewWindowItem = item(window, "&New Window", opener(&TMainWindowOpeners::NewBrowserWindow));
    window->addSeparator();
    // Qt::Vertical is the direction in which the windows are stacked, so the horizontal tiling
    // puts them one above the other.
    QAction* tileHorizontally = item(window, "Tile &Horizontally", [this] { Tile(Qt::Vertical); });
    QAction* tileVertically = item(window, "Tile &Vertically", [this] { Tile(Qt::Horizontal); });
    QAction* cascade = item(window, "&Cascade", [this] {
        RestoreMaximised();
        FMdiArea->cascadeSubWindows();
    });
    window->addSeparator();
    QMenu* layoutMenu = window->addMenu(QStringLiteral("&Layout"));
    SaveLayoutItem = item(layoutMenu, "&Save Layout ", [this] {
        // Painting is held back until the matching UnlockUpdates. The two have to stay paired, or
        // the window remains frozen.
        LockUpdates();
        Call(MainWindowOpeners().SaveLayout, this);
        UnlockUpdates();
    });
    RestoreLayoutItem = item(layoutMenu, "&Restore Layout", [this] {
        // The layout is not restored under a browser that is still being edited: if it refuses to
        // leave the edit mode, the command ends here.
        if (!EndLayoutEditing())
            return;
        LockUpdates();
        Call(MainWindowOpeners().RestoreLayout, this);
        UnlockUpdates();
    });
    SaveLayoutOnExitItem = item(layoutMenu, "Save Layout on &Exit",
                                [](bool on) { GetAppConfig().SetSaveLayoutOnExit(on); });
    SaveLayoutOnExitItem->setCheckable(true);
    // The setting is read when the submenu opens, so that a change made elsewhere shows in the
    // check mark.
    connect(layoutMenu, &QMenu::aboutToShow, this,
            [this] { SaveLayoutOnExitItem->setChecked(GetAppConfig().GetSaveLayoutOnExit()); });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    ContentsItem = item(help, "&Contents && Index", &TMainForm::ContentsClick);
    ContentsItem->setShortcut(QKeySequence(Qt::Key_F1));
    AboutItem = item(help, "&About OvidaneII", [this] { ShowAboutBox(this); });

    // The items of these menus are computed just before the menu opens and may be out of date
    // while it is closed. For the Window menu this connection is made ahead of the one to
    // RebuildWindowMenu, and Qt calls the slots in the order of connection.
    for (QMenu* menu : {file, alarm, options, window, DataLoggingMenu})
        connect(menu, &QMenu::aboutToShow, this, &TMainForm::UpdateMenus);
    connect(window, &QMenu::aboutToShow, this, &TMainForm::RebuildWindowMenu);

    const std::pair<QAction*, int> contexts[] = {
        {LogOnItem, 1001}, {LogOffItem, 1002}, {ExitItem, 1003}, {ToolbarItem, 1006}, {StatusbarItem, 1007},
        {AcknowledgeItem, 1011}, {TreeViewItem, 1012}, {SystemViewItem, 1013}, {EditLayoutItem, 1014},
        {BannerItem, 1016}, {GoToItems[1], 1386}, {GoToItems[0], 1387}, {GoToItems[2], 1388}, {GoToItems[3], 1389}, {LanguageItem, 1020}, {CommunicationsItem, 1021},
        {AlarmNotificationsItem, 1022}, {DataLoggingMenu->menuAction(), 1023}, {BackupItem, 1023},
        {PurgingItem, 1023}, {PurgeSelectedItem, 1023}, {ResetItem, 1023}, {UserAdministrationItem, 1024},
        {ChangePasswordItem, 1025}, {layoutMenu->menuAction(), 1028}, {SaveLayoutItem, 1028},
        {RestoreLayoutItem, 1028}, {SaveLayoutOnExitItem, 1028}, {NewWindowItem, 1030},
        {WindowNewWindowItem, 1030}, {tileHorizontally, 1031}, {tileVertically, 1029}, {cascade, 1032},
        {ContentsItem, 1034}, {AboutItem, 1037}, {GoToItems[0], 1387}, {GoToItems[1], 1386},
        {GoToItems[2], 1388}, {GoToItems[3], 1389}, {TreeViewItem, 1012}, {SystemViewItem, 1013},
        {BannerItem, 1016}};
    // eventFilter reads this property when F1 is pressed; an item without it, such as a browser
    // window's in the Window menu, yields 0 and gets no topic of its own.
    for (const auto& [action, context] : contexts)
        action->setProperty(kHelpContextProperty, context);
    // F1 on a highlighted item opens its topic.
    for (QMenu* menu : bar->findChildren<QMenu*>())
        menu->installEventFilter(this);
}

// Watches the menus of the bar, which take the keyboard while they are open. F1 on an item whose
// context is above 0 opens the topic and ends the event there; everything else goes on to the base
// class.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1)
        if (auto* menu = qobject_cast<QMenu*>(watched))
            if (const QAction* active = menu->activeAction())
                if (const int context = active->property(kHelpContextProperty).toInt(); context > 0) {
                    ShowHelpTopic(context);
                    return true;
                }
    return TMultilingualForm::eventFilter(watched, event);
}

// Called before the windows are arranged, as a maximised window fills the area and would cover the
// arrangement.
void TMainForm::RestoreMaximised()
{
    if (QMdiSubWindow* active = FMdiArea->activeSubWindow(); active && active->isMaximized())
        active->showNormal();
}

// Divides the area among the visible windows that are not minimised. The edges come from size * i
// / n and not from one rounded size per window, so neither gaps nor overlaps arise: a height of
// 100 with three windows gives the rows 0-32, 33-65 and 66-99.
void TMainForm::Tile(Qt::Orientation stacking)
{
    RestoreMaximised();
    QList<QMdiSubWindow*> windows;
    // The stacking order has the topmost window last, so that window gets the lowest or rightmost
    // place.
    for (QMdiSubWindow* w : FMdiArea->subWindowList(QMdiArea::StackingOrder))
        if (!w->isMinimized() && w->isVisible())
            windows << w;
    if (windows.isEmpty())
        return;
    const QRect area = FMdiArea->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QRect r = area;
        if (stacking == Qt::Vertical) {  // one above the other
            r.setTop(area.top() + area.height() * i / n);
            r.setBottom(area.top() + area.height() * (i + 1) / n - 1);
        } else {
            r.setLeft(area.left() + area.width() * i / n);
            r.setRight(area.left() + area.width() * (i + 1) / n - 1);
        }
        windows[i]->setGeometry(r);
    }
}

// Deletes the browser items of the previous opening together with their separator and adds the
// present ones. kWindowMenuFixedItems has to match what BuildMenus puts into this menu: too small
// a number would delete fixed items, too large a one would leave old browser items behind.
void TMainForm::RebuildWindowMenu()
{
    const QList<QAction*> items = FWindowMenu->actions();
    for (qsizetype i = kWindowMenuFixedItems; i < items.size(); ++i) {
        // removeAction just detaches the item from the menu, so it is deleted as well, which also
        // ends its connection.
        FWindowMenu->removeAction(items[i]);
        delete items[i];
    }
    const QList<QMdiSubWindow*> browsers = FMdiArea->subWindowList(QMdiArea::CreationOrder);
    if (browsers.isEmpty())
        return;
    FWindowMenu->addSeparator();
    for (qsizetype i = 0; i < browsers.size(); ++i) {
        QMdiSubWindow* browser = browsers[i];
        // A maximised browser window's caption may be empty; its title stays in this property.
        const QVariant browserTitle = browser->property("BrowserTitle");
        const QString title = browserTitle.isValid() ? browserTitle.toString() : browser->windowTitle();
        // The first nine windows get their number as access key, so the third item starts with 3;
        // from the tenth on, blanks take the number's place.
        QAction* a = FWindowMenu->addAction(i < 9 ? QStringLiteral("&%1 ").arg(i + 1) + title
                                                  : QStringLiteral("   ") + title);
        a->setData(static_cast<int>(i));
        a->setCheckable(true);
        a->setChecked(browser == FMdiArea->activeSubWindow());
        // The window may be closed between the building of the menu and the click, so it is held
        // by a QPointer, which turns null with it.
        connect(a, &QAction::triggered, this, [this, browser = QPointer<QMdiSubWindow>(browser)] {
            if (!browser)
                return;
            const QMdiSubWindow* active = FMdiArea->activeSubWindow();
            // Read before the switch, because afterwards the active window is the chosen one. The
            // chosen window is then maximised if the one left was.
            const bool maximised = active && active->isMaximized();
            FMdiArea->setActiveSubWindow(browser);
            if (maximised)
                browser->showMaximized();
            browser->setFocus();
        });
    }
}

// Builds the browser bar, whose buttons mirror the Go To items, and the edit bar, which stays
// hidden until SetEditLayoutMode shows it.
void TMainForm::BuildToolBars()
{
    FBrowserToolBar = FFrame->addToolBar(QStringLiteral("Toolbar"));
    FBrowserToolBar->setObjectName(QStringLiteral("BrowserToolBar"));
    // The buttons in their order on the bar, each with its Go To item.
    const std::pair<const char*, int> buttons[] = {
        {"Go to home", 3}, {"Go to previous", 1}, {"Go to next", 0}, {"Go to parent", 2}};
    for (const auto& [hint, direction] : buttons) {
        // The part after the second blank names both the button and its picture: "Go to home"
        // gives home.
        const QString name = QString::fromLatin1(hint).section(' ', 2);
        QAction* a = FBrowserToolBar->addAction(ToolbarPicture(name), name);
        a->setToolTip(QString::fromLatin1(hint));
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, direction = direction] { GoTo(direction); });
        // Stored under the direction and not under the place on the bar, because UpdateNavigation
        // sets items and buttons with one shared index.
        GoToButtons[direction] = a;
    }
    FEditToolBar = FFrame->addToolBar(QStringLiteral("Edit"));
    FEditToolBar->setObjectName(QStringLiteral("EditToolBar"));
    auto* group = new QActionGroup(FEditToolBar);
    group->setExclusive(true);
    // The cursor has to stay the first action on the bar: SetEditLayoutMode selects the first one
    // and runs the others through EditToolPlaces.
    QAction* cursor = FEditToolBar->addAction(ToolbarPicture(QStringLiteral("cursor")), QStringLiteral("Cursor"));
    cursor->setCheckable(true);
    group->addAction(cursor);
    for (const auto& [name, picture] : kEditItems) {
        QAction* a = FEditToolBar->addAction(ToolbarPicture(QString::fromLatin1(picture)), QString::fromLatin1(name));
        a->setToolTip(QString::fromLatin1(name));
        a->setCheckable(true);
        // EditToolPlaces decides by this object name, which stays the same whatever becomes of the
        // caption.
        a->setObjectName(QString::fromLatin1(name));
        group->addAction(a);
    }
    FEditToolBar->hide();
}

void TMainForm::BuildStatusBar()
{
    FStatusBar = FFrame->statusBar();
    FStatusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        // The alarm panel is reachable through two pointers: FPanels for the common layout and
        // FAlarmPanel for its counts and its own width.
        QLabel* panel = i == kPanelAlarms ? (FAlarmPanel = new TAlarmPanel(FStatusBar)) : new QLabel(FStatusBar);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // A stretch of 1 for the status panel and 0 for the others gives the spare width to the
        // status panel.
        FStatusBar->addWidget(panel, i == kPanelStatus ? 1 : 0);
        FPanels[i] = panel;
    }
    FPanels[kPanelUser]->setToolTip(QStringLiteral("Current User"));
}

// Skips an opener that is not registered; calling an empty std::function would throw
// std::bad_function_call.
void TMainForm::Call(const std::function<void(QWidget*)>& opener, QWidget* owner)
{
    if (opener)
        opener(owner);
}

// Yes alone counts as consent; another result is taken as a refusal.
bool TMainForm::ConfirmTranslated(const QString& text)
{
    return IvMessageDlg(text, {}, TMsgDlgType::mtConfirmation, TMsgDlgButtons(TMsgDlgBtn::mbYes) | TMsgDlgBtn::mbNo,
                        0, FDictionary.get())
           == mrYes;
}

// Translates the text itself, whereas Warn expects one that is already translated, for example one
// put together from two translated sentences.
void TMainForm::WarnTranslated(const QString& text)
{
    Warn(TranslateText(text));
}

void TMainForm::Warn(const QString& text)
{
    IvMessageDlg(text, {}, TMsgDlgType::mtWarning, TMsgDlgButtons(TMsgDlgBtn::mbOK), 0, FDictionary.get());
}

// Sub-windows whose content is not a browser are left out. The order is that of creation, so
// front() is the oldest open browser. The pointers are not owned and are meant for use at once.
std::vector<IMainFormBrowser*> TMainForm::Browsers() const
{
    std::vector<IMainFormBrowser*> browsers;
    for (QMdiSubWindow* w : FMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* browser = dynamic_cast<IMainFormBrowser*>(w->widget()))
            browsers.push_back(browser);
    return browsers;
}

// Null when no sub-window is active or the active one holds something other than a browser; the
// callers check for it.
IMainFormBrowser* TMainForm::GetActiveBrowserForm() const
{
    QMdiSubWindow* active = FMdiArea->activeSubWindow();
    return active ? dynamic_cast<IMainFormBrowser*>(active->widget()) : nullptr;
}

// A move changes which further moves are possible, so the items and buttons are computed again
// after it.
void TMainForm::GoTo(int direction)
{
    if (IMainFormBrowser* b = GetActiveBrowserForm())
        b->Go(static_cast<IMainFormBrowser::TDirection>(direction));
    UpdateNavigation();
}

// Brings the menu items and toolbar buttons in line with the active browser. Without one, they are
// disabled and the check marks are removed.
void TMainForm::UpdateNavigation()
{
    IMainFormBrowser* b = GetActiveBrowserForm();
    GoToMenu->setEnabled(b != nullptr);
    for (int i = 0; i < 4; ++i) {
        const bool can = b && b->CanGo(static_cast<IMainFormBrowser::TDirection>(i));
        GoToItems[i]->setEnabled(can);
        GoToButtons[i]->setEnabled(can);
    }
    const bool tree = b && b->TreeShown();
    const bool page = b && b->PageShown();
    TreeViewItem->setChecked(tree);
    SystemViewItem->setChecked(page);
    // Each of the two views can be switched only while the other is shown, so these items cannot
    // leave the browser with neither. With the tree alone shown, Tree View is disabled and System
    // View stays available.
    TreeViewItem->setEnabled(page);
    SystemViewItem->setEnabled(tree);
    BannerItem->setEnabled(b != nullptr);
    BannerItem->setChecked(b && b->BannerShown());
    BrowserStatusBarItem->setEnabled(b != nullptr);
    BrowserStatusBarItem->setChecked(b && b->StatusBarShown());
}

// Asks the one open browser to enter or leave the edit mode and returns the state that results,
// which can differ from the one asked for. Entering is refused with a warning when several
// browsers are open or a rack layout is being edited, and the browser itself can refuse through
// the result of SetEditMode.
bool TMainForm::SetEditLayoutMode(bool editing)
{
    if (editing == EditingLayout)
        return EditingLayout;
    const std::vector<IMainFormBrowser*> browsers = Browsers();
    if (editing) {
        if (browsers.size() > 1)
            Warn(TranslateText(QStringLiteral("The map layout cannot be edited while there are multiple browsers. "))
                 + TranslateText(QStringLiteral("Close all browsers except one and try again.")));
        else if (browsers.size() == 1 && RackLayoutEditing)
            WarnTranslated(
                QStringLiteral("The map layout cannot be edited while a Belko's Rack Layout is being edited."));
        else if (browsers.size() == 1)
            EditingLayout = browsers.front()->SetEditMode(true);
    } else if (!browsers.empty()) {
        EditingLayout = browsers.front()->SetEditMode(false);
    }
    // The toolbar follows only if the change took place. The tools are tested again at each start
    // of editing, since more node classes may have been registered since the last time.
    if (EditingLayout == editing) {
        if (editing) {
            const QList<QAction*> tools = FEditToolBar->actions();
            for (qsizetype i = 1; i < tools.size(); ++i)
                tools[i]->setVisible(EditToolPlaces(tools[i]->objectName()));
            tools.first()->setChecked(true);  // the cursor
        }
        FEditToolBar->setVisible(editing);
    }
    SaveLayoutItem->setEnabled(!EditingLayout);
    RestoreLayoutItem->setEnabled(!EditingLayout);
    // A click on the item has already flipped its check mark; this sets it right after a refusal.
    EditLayoutItem->setChecked(EditingLayout);
    return EditingLayout;
}

// True when no editing is going on afterwards. SetEditLayoutMode(false) returns the resulting
// state, so true from it means that the editing could not be ended, and the callers then give up
// their own action.
bool TMainForm::EndLayoutEditing()
{
    return !EditingLayout || !SetEditLayoutMode(false);
}

// Users.

void TMainForm::SetDefaultUser()
{
    // The default user is copied before the list is released, so that def is not read afterwards.
    // If the list has no default user, the newly made TUser is used as it is.
    TUserList& list = GetUserList();
    auto user = std::make_unique<TUser>();
    if (const TUser* def = list.GetDefaultUser())
        *user = *def;
    list.Release();
    SetCurrentUser(std::move(user));
}

// The user must not be null, as it is dereferenced here and in the menu updates. The panel's text
// is set before LayoutStatusPanels, which measures it, and the pages are told last, when the new
// user is in place.
void TMainForm::SetCurrentUser(std::unique_ptr<TUser> user)
{
    FCurrentUser = std::move(user);
    FPanels[kPanelUser]->setText(FCurrentUser->UserId());
    LayoutStatusPanels();
    UpdateUserMenus();
    NotifyUserChanged();
}

void TMainForm::NotifyUserChanged()
{
    // Every page re-applies the rights through its device's observers.
    TRpsList& list = GetRpsList();
    for (int i = 0; i < list.GetCount(); ++i)
        if (TRps* rps = list.GetRps(i))
            rps->NotifyValuesChanged();
}

// Being a named user decides what is enabled, the rights decide what is visible: the default user
// can neither log off nor change a password, and a user without the right does not see the item at
// all.
void TMainForm::UpdateUserMenus()
{
    const bool named = !FCurrentUser->IsDefault;
    LogOffItem->setEnabled(named);
    ChangePasswordItem->setEnabled(named);
    UserAdministrationItem->setVisible(FCurrentUser->HasRight(ar_EditUserSecurity));
    const bool layout = FCurrentUser->HasRight(ar_EditMapLayout);
    EditLayoutItem->setVisible(layout);
    EditLayoutSeparator->setVisible(layout);
}

// Computes the items anew from the edit mode, the user's rights, the active alarms view and the
// state of the database. It runs when one of the connected menus opens, so nothing has to report a
// change of these.
void TMainForm::UpdateMenus()
{
    NewWindowItem->setEnabled(!EditingLayout);
    WindowNewWindowItem->setEnabled(!EditingLayout);
    SaveLayoutItem->setEnabled(!EditingLayout);
    RestoreLayoutItem->setEnabled(!EditingLayout);

    const TMainWindowOpeners& o = MainWindowOpeners();
    IAlarmsView* view = o.ActiveAlarmsView ? o.ActiveAlarmsView() : nullptr;
    const bool ack = FCurrentUser->HasRight(ar_AcknowledgeAlarms);
    // Acknowledging needs the right, an active view and an unacknowledged selection together;
    // doing so with a note needs a ready database as well.
    const bool canAck = ack && view && view->HasUnacknowledgedSelection();
    const bool ready = GetDBQueuer().IsDatabaseReady();
    AcknowledgeItem->setEnabled(canAck);
    AcknowledgeWithNoteItem->setEnabled(canAck && ready);
    bool anyModel = false;
    for (QAction* a : ClearLatchedModelItems) {
        if (!view)
            a->setVisible(false);
        else if (ack)
            a->setVisible(view->ClearLatchedVisible(a->data().toInt()));
        anyModel = anyModel || a->isVisible();
    }
    // The general line and the model items exclude each other: one visible model item is enough to
    // hide it.
    ClearLatchedItem->setVisible(!anyModel);
    ViewNotificationLogItem->setEnabled(FNotificationLog->LogFileExists());
    // Until the alarm dialogs register their window, the item would do nothing.
    AlarmNotificationsItem->setEnabled(static_cast<bool>(o.AlarmNotificationOptions));

    DataLoggingMenu->menuAction()->setEnabled(GetAppConfig().GetDataLogEnabled()
                                              && FCurrentUser->HasRight(ar_EditDataLog));
    PurgingItem->setEnabled(ready);
    // Needs a ready database, no purge under way and a selection. If PurgeRunning is not
    // registered, no purge is assumed; if HasPurgeSelection is not, no selection is.
    PurgeSelectedItem->setEnabled(ready && !(o.PurgeRunning && o.PurgeRunning()) && o.HasPurgeSelection
                                  && o.HasPurgeSelection());
    // Reset reconnects the database, so it is offered just while the database is not ready.
    ResetItem->setEnabled(!ready);
    UpdateUserMenus();
}

// Compares the text as it stands at the moment, ampersand included, and returns the first match or
// null. A caption can occur twice, as &New Window does in the File and Window menus, and then one
// of the two is returned.
QAction* TMainForm::FindAction(const QString& caption) const
{
    for (QAction* a : FFrame->findChildren<QAction*>())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// Three things can stop the log-off: the current user is the default one, the browser stays in its
// edit mode, or the question is not answered with Yes.
void TMainForm::LogOffClick()
{
    if (FCurrentUser->IsDefault || !EndLayoutEditing())
        return;
    if (!ConfirmTranslated(TranslateFormat(QStringLiteral("Log off user '%s'?"), {FCurrentUser->UserId()})))
        return;
    // The log entry needs the name of the user who leaves, so it is made before SetDefaultUser
    // replaces that user.
    GetDBQueuer().LogUserLogoff(FCurrentUser->UserId());
    SetDefaultUser();
}

void TMainForm::LanguageClick()
{
    // A dictionary that could not be opened at the start is tried again: the dialog needs it open.
    if (!FDictionary->GetActive()) {
        StartDictionaryLanguage(*FDictionary, GetAppConfig().GetLanguage());
        if (FDictionary->GetActive())
            TranslateWindows();
    }
    // The dialog starts from the present language; if it returns false, the language stays as it
    // is.
    int language = FDictionary->Language();
    if (IvSelectLanguage(this, FDictionary.get(), {}, 0, 1020, language))
        ChangeLanguage(language);
}

// Switches the dictionary while painting is held back and the wait cursor shows. The translator is
// detached first, then the dictionary is closed and opened again, and TranslateWindows attaches
// the translator once more.
void TMainForm::ChangeLanguage(int language)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LockUpdates();
    try {
        // The windows' own texts come back first: closing the dictionary makes its translators
        // forget them, and the texts of the old language would then be taken for them.
        Translator().SetDictionary(nullptr);
        if (FDictionary->GetActive())
            FDictionary->Close();
        OpenInLanguage(*FDictionary, language);
    } catch (...) {
        StartDictionaryLanguage(*FDictionary, 1);
    }
    GetAppConfig().SetLanguage(language);
    TranslateWindows();
    UnlockUpdates();
    QApplication::restoreOverrideCursor();
}

// Attaches the dictionary before translating, since ChangeLanguage had detached it. The panels are
// laid out last, because their hints are translated texts too.
void TMainForm::TranslateWindows()
{
    // The browser windows are children and are translated with the main window.
    Translator().SetDictionary(FDictionary.get());
    Translator().Translate();
    for (IMainFormBrowser* browser : Browsers())
        browser->LanguageChanged();
    LayoutStatusPanels();
}

void TMainForm::ResetClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    GetDBQueuer().ReconnectDatabase();
    QApplication::restoreOverrideCursor();
}

void TMainForm::PurgeSelectedClick()
{
    Call(MainWindowOpeners().PurgeSelected, this);
}

// The file name goes through the translation, so that a language can have a page of its own. A
// context above 0 becomes the fragment: 1020 leads to index.html#1020, while 0 opens the page at
// its start.
QUrl HelpPageUrl(int context)
{
    QUrl url = QUrl::fromLocalFile(QDir(GetAppConfig().GetInstalledDirectory())
                                       .filePath(QStringLiteral("help/") + TranslateText(QStringLiteral("index.html"))));
    if (context > 0)
        url.setFragment(QString::number(context));
    return url;
}

void OpenHelpPage(int context)
{
    const QUrl url = HelpPageUrl(context);
    if (QDesktopServices::openUrl(url))
        return;
    // The message names the file's local path, so that the user can open it by hand. Help may be
    // asked for while there is no main window; the message then gets no dictionary.
    IvMessageDlg(TranslateFormat(QStringLiteral("No web browser could be started to show the help page %s."),
                                 {url.toLocalFile()}),
                 {}, TMsgDlgType::mtWarning, TMsgDlgButtons(TMsgDlgBtn::mbOK), 0,
                 GMainForm ? GMainForm->Dictionary() : nullptr);
}

void TMainForm::ContentsClick()
{
    OpenHelpPage(0);
}

void TMainForm::ViewNotificationLogClick()
{
    FNotificationLog->ViewNotificationLog();
}

// Heartbeat, clock, alarms.

void TMainForm::SendHeartBeatIfEnabled() const
{
    // The flag is read with load() because the thread of a database upgrade calls this method as
    // well as the clock.
    if (!FHeartBeatEnabled.load())
        return;
    // Until AttachToShell has set the function there is nothing to send with, and the tick passes
    // without a heartbeat.
    if (const auto& send = MainWindowOpeners().SendHeartBeat)
        send();
}

// Runs once a second in the window's own thread, so the heartbeat sent from here stops when that
// thread is blocked. The panels are laid out again because the time's text can change its width.
void TMainForm::ClockTick()
{
    const QDateTime now = QDateTime::currentDateTime();
    FPanels[kPanelTime]->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
    FPanels[kPanelTime]->setToolTip(QLocale().toString(now.date(), QLocale::LongFormat));
    LayoutStatusPanels();
    SendHeartBeatIfEnabled();
}

// Copies the counts into the panel, which both measures and paints from them, so the layout comes
// after the copy. Without registered counts both are 0. One unacknowledged alarm is enough to
// start the flashing; acknowledged ones have no part in it.
void TMainForm::UpdateAlarmIndicators()
{
    IAlarmCounts* counts = GetAlarmCounts();
    FAlarmPanel->Unacknowledged = counts ? counts->GetUnacknowledgedCount() : 0;
    FAlarmPanel->Acknowledged = counts ? counts->GetAcknowledgedCount() : 0;
    LayoutStatusPanels();
    FAlarmPanel->update();
    // The open pages' alarm LEDs and the trees' marks show the device alarm lists.
    for (IMainFormBrowser* browser : Browsers())
        browser->RefreshAlarmMarks();
    if (FAlarmPanel->Unacknowledged > 0)
        FlashTaskbarIcon.start();
    else
        FlashTaskbarIcon.stop();
}

// The timer keeps running while the program is in front and the tick just does nothing then, so
// the flashing starts again when the user switches to another program.
void TMainForm::FlashTick()
{
    if (!ApplicationActive() && OnFlash)
        OnFlash();
}

// Fits four panels to their contents and leaves the rest to the status panel. In a window 1000
// wide whose other panels need 60, 80, 90 and 50, that is 1000 - 280 - 20 = 700. In a very narrow
// window the result is 0 and not a negative width.
void TMainForm::LayoutStatusPanels()
{
    const QFontMetrics fm(FStatusBar->font());
    int widths[5];
    widths[kPanelTime] = fm.horizontalAdvance(FPanels[kPanelTime]->text()) + 8 + 2 * FPanels[0]->frameWidth();
    widths[kPanelAlarms] = FAlarmPanel->NeededWidth();
    // Measured from a sample text and not from the one shown, so the panel keeps its width while
    // the age counts up.
    widths[kPanelDataAge] = fm.horizontalAdvance(QStringLiteral("00:00:00:00")) + 2 + 2 * FPanels[0]->frameWidth();
    widths[kPanelUser] = fm.horizontalAdvance(FPanels[kPanelUser]->text()) + 4 + 2 * FPanels[0]->frameWidth();
    widths[kPanelStatus] = std::max(0, width() - widths[0] - widths[1] - widths[3] - widths[4] - 20);
    for (int i = 0; i < 5; ++i)
        if (i != kPanelStatus)
            FPanels[i]->setFixedWidth(widths[i]);
    // The status panel takes what is left without holding the window at its width.
    FPanels[kPanelStatus]->setMinimumWidth(0);
    FPanels[kPanelStatus]->setMaximumWidth(widths[kPanelStatus]);
    FPanels[kPanelDataAge]->setToolTip(FPanels[kPanelDataAge]->text().isEmpty()
                                           ? QString()
                                           : TranslateText(QStringLiteral("Age of Data (days:hrs:mins:sec)")));
    FPanels[kPanelUser]->setToolTip(TranslateText(QStringLiteral("Current User")));
}

void TMainForm::SetStatusText(const QString& text)
{
    FPanels[kPanelStatus]->setText(text);
}

// The panel's width does not depend on its text, but its hint does: LayoutStatusPanels removes the
// hint when the text is empty.
void TMainForm::SetDataAgeText(const QString& text)
{
    FPanels[kPanelDataAge]->setText(text);
    LayoutStatusPanels();
}

// Locks nest. The first one stops the painting and returns true, inner ones just count and return
// false. Lock, lock, unlock, unlock takes the count through 1, 2, 1 and 0, and painting comes back
// at 0.
bool TMainForm::LockUpdates()
{
    if (FLockCount++ > 0)
        return false;
    setUpdatesEnabled(false);
    return true;
}

void TMainForm::UnlockUpdates()
{
    // An unlock without a lock is ignored, so the count does not fall below 0.
    if (FLockCount > 0 && --FLockCount == 0)
        setUpdatesEnabled(true);
}

// Log views.

void TMainForm::BeginEventLogUpdate()
{
    // Counts an update whose token has yet to come back from the database queue. While the count
    // is above 0, RefreshEventLogForms and ReloadEventLogForms do nothing, so a begin has to be
    // followed by EndEventLogUpdate.
    ++FPendingEventLogUpdates;
}

void TMainForm::EndEventLogUpdate()
{
    // A refused token never posts its message: count it back now, or the views would wait forever.
    if (GetDBQueuer().SendEventUpdates() == -1)
        EventUpdatesArrived();
}

void TMainForm::EventUpdatesArrived()
{
    // With two updates begun, the first arrival takes the count from 2 to 1 and the refresh below
    // is skipped; the second takes it to 0 and the views are refreshed once. The max keeps a token
    // that arrives after the count was reset from making it negative.
    FPendingEventLogUpdates = std::max(0, FPendingEventLogUpdates - 1);
    RefreshEventLogForms();
}

void TMainForm::RegisterEventLogForm(IEventLogView* view)
{
    // The list does not own the views, so a view has to unregister before it is destroyed.
    FEventLogForms.push_back(view);
}

void TMainForm::UnregisterEventLogForm(IEventLogView* view)
{
    std::erase(FEventLogForms, view);
}

void TMainForm::RegisterDataLogForm(IDataLogView* view)
{
    FDataLogForms.push_back(view);
}

void TMainForm::UnregisterDataLogForm(IDataLogView* view)
{
    std::erase(FDataLogForms, view);
}

void TMainForm::RefreshEventLogForms()
{
    if (FPendingEventLogUpdates > 0)
        return;
    // Loops over a copy of the list, because a view that registers or unregisters during its
    // refresh would otherwise invalidate the loop's iterators.
    for (IEventLogView* v : std::vector(FEventLogForms))
        v->RefreshLog(true);
}

// Used after a purge: it passes false to RefreshLog where RefreshEventLogForms passes true, and
// the same count of pending updates holds it back.
void TMainForm::ReloadEventLogForms()
{
    if (FPendingEventLogUpdates > 0)
        return;
    for (IEventLogView* v : std::vector(FEventLogForms))
        v->RefreshLog(false);
}

void TMainForm::RefreshDataLogForms(int rpsId)
{
    // A Pontal view is refreshed whatever the number, another view just for its own: an rpsId of 7
    // reaches the views whose RpsId is 7 and the Pontal ones.
    for (IDataLogView* v : std::vector(FDataLogForms))
        if (v->IsPontal() || v->RpsId() == rpsId)
            v->RefreshLog();
}

void TMainForm::ReloadDataLogForms()
{
    for (IDataLogView* v : std::vector(FDataLogForms))
        v->ReloadLog();
}

void TMainForm::RefreshPontalDataLogForms()
{
    // A Pontal's channels or groups changed: its pages read their columns and rows again, where a
    // data-log refresh (1112) reads only the rows newer than those shown.
    for (IDataLogView* v : std::vector(FDataLogForms))
        if (v->IsPontal())
            v->ReloadLog();
}

void TMainForm::ResetEventLogForms()
{
    // The reconnect dropped whatever tokens were queued: nothing more will be counted back.
    FPendingEventLogUpdates = 0;
    for (IEventLogView* v : std::vector(FEventLogForms))
        v->ResetLog();
    // With the count at 0, this refresh is not held back.
    RefreshEventLogForms();
}

void TMainForm::SendToBrowsers(unsigned msg)
{
    // The log views are reset first, before the browser windows hear of the reload.
    if (msg == WM_RPS_LOGS_RELOADED)
        ResetEventLogForms();
    for (QMdiSubWindow* w : FMdiArea->subWindowList())
        SendMessage(w->widget(), msg);
}

// Posted messages come in as one event type and are unpacked here for HandleMessage. They end
// here, while other events go to the base class.
bool TMainForm::event(QEvent* e)
{
    if (e->type() == TMessageEvent::EventType()) {
        const TMessage& m = static_cast<TMessageEvent*>(e)->Message;
        HandleMessage(m.Msg, m.WParam_);
        return true;
    }
    return TMultilingualForm::event(e);
}

// Runs in the window's thread, as the messages arrive through event. wParam is read for
// WM_DATA_LOG_CHANGED alone, where it is the rpsId; an unknown message is ignored.
void TMainForm::HandleMessage(unsigned msg, WParam wParam)
{
    switch (msg) {
    case WM_EVENT_LOG_CHANGED:
        RefreshEventLogForms();
        break;
    case WM_EVENT_UPDATES_SENT:
        EventUpdatesArrived();
        break;
    case WM_EVENT_LOG_PURGED:
        ReloadEventLogForms();
        break;
    case WM_DATA_LOG_CHANGED:
        RefreshDataLogForms(static_cast<int>(wParam));
        break;
    case WM_DATA_LOG_PURGED:
        ReloadDataLogForms();
        break;
    case WM_DB_CONNECTION_LOST: {
        // The lost connection failed the queued tokens unrun.
        FPendingEventLogUpdates = 0;
        QString reason;
        GetDBQueuer().GetUnavailableReason(reason);
        // The reason is a sentence of its own: the message adds the full stop.
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        QString text = TranslateFormat(QStringLiteral("The database has reported the following error: \r\n%s."), {reason});
        // Events are not lost meanwhile: the operator hears so in the same message.
        if (const QString waiting = GetDBQueuer().WaitingLogItemsText(); !waiting.isEmpty())
            text += QStringLiteral("\r\n") + waiting;
        // The box is not modal, so this handler returns at once and the program goes on without
        // waiting for an answer.
        FDatabaseWarning = ShowNonModalMessage(text, {}, TMsgDlgType::mtWarning);
        break;
    }
    case WM_CLOSE_MODAL_DIALOGS:
        // The log-off timer logged the user off: editing ends at once.
        if (EditingLayout) {
            // EndEditMode takes the place of SetEditMode, whose result could keep the editing on.
            // The flag, the toolbar and the check mark are then set directly, so the editing
            // counts as ended even if no browser is open.
            if (const std::vector<IMainFormBrowser*> browsers = Browsers(); !browsers.empty())
                browsers.front()->EndEditMode();
            EditingLayout = false;
            FEditToolBar->hide();
            EditLayoutItem->setChecked(false);
        }
        break;
    default:
        break;
    }
}

// Nothing is changed before the query has agreed, so a refused close leaves the window running as
// it was. Without a registered query the window closes unasked.
void TMainForm::closeEvent(QCloseEvent* e)
{
    const auto& query = MainWindowOpeners().CloseQuery;
    if (query && !query()) {
        e->ignore();
        return;
    }
    // From here on the clock sends no more heartbeats.
    SecondsClock.stop();
    // The layout is saved before closeAllSubWindows, while the browser windows it describes are
    // still there.
    if (GetAppConfig().GetSaveLayoutOnExit())
        Call(MainWindowOpeners().SaveLayout, this);
    FMdiArea->closeAllSubWindows();
    e->accept();
}

void TMainForm::keyPressEvent(QKeyEvent* e)
{
    // The form is a dialog underneath: Escape would hide the main window past the close gates.
    if (e->key() == Qt::Key_Escape) {
        e->ignore();
        return;
    }
    TMultilingualForm::keyPressEvent(e);
}

// The status panel's share is computed from the window's width, so it has to be worked out again
// after a resize.
void TMainForm::resizeEvent(QResizeEvent* e)
{
    TMultilingualForm::resizeEvent(e);
    LayoutStatusPanels();
}

// The two toolbars share one topic, so help asked for on either of them opens the same page
// section.
void TMainForm::SetHelpContexts()
{
    // Menu items carry no widget of their own: the frame's bars take their contexts.
    SetHelpContext(FBrowserToolBar, 1052);
    SetHelpContext(FEditToolBar, 1052);
    SetHelpContext(FStatusBar, 1060);
}

}  // namespace ovd
