/*
 * Shows one icon in the notification area and tells a single click from a double one. Icon, hint
 * and wanted visibility are kept in the object, so they can be set before the tray icon exists and
 * are applied when it is made. Activations go through ButtonDown and DoubleClick, and the click
 * timer settles which event a press becomes.
 */
#include "app/guardian/TrayNotifyIcon.h"

#include "platform/Guarded.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>

namespace ovd {

TTrayNotifyIcon::TTrayNotifyIcon(QObject* parent) : QObject(parent)
{
    ClickTimer.setSingleShot(true);
    ClickTimer.setInterval(QApplication::doubleClickInterval());
    connect(&ClickTimer, &QTimer::timeout, this, [this] { RunGuarded("tray click", [this] { ClickTimerFired(); }); });
}

TTrayNotifyIcon::~TTrayNotifyIcon() = default;

bool TTrayNotifyIcon::Available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayNotifyIcon::SetIcon(const QIcon& icon)
{
    FIcon = icon;
    if (FTray)
        FTray->setIcon(FIcon.isNull() ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon) : FIcon);
}

void TTrayNotifyIcon::SetHint(const QString& hint)
{
    // The stored hint is already cut, so a 70-character text comes back from Hint() as 63.
    FHint = hint.left(kTrayHintLength);
    if (FTray)
        FTray->setToolTip(FHint);
}

void TTrayNotifyIcon::SetIconVisible(bool visible)
{
    // Records the wish even where no notification area exists; a later call with true then tries
    // again.
    FIconVisible = visible;
    if (!visible) {
        delete FTray;
        FTray = nullptr;
        return;
    }
    if (FTray || !Available())
        return;
    FTray = new QSystemTrayIcon(this);
    connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        RunGuarded("tray icon", [&] {
            if (reason == QSystemTrayIcon::Trigger)
                ButtonDown();
            else if (reason == QSystemTrayIcon::DoubleClick)
                DoubleClick();
        });
    });
    // Both setters also write to FTray once it is set, which hands the stored values to the new
    // icon.
    SetIcon(FIcon);
    SetHint(FHint);
    FTray->show();
}

void TTrayNotifyIcon::ButtonDown()
{
    ClickTimer.start();
}

void TTrayNotifyIcon::DoubleClick()
{
    FDoubleClicked = true;
    if (OnDblClick)
        OnDblClick();
}

void TTrayNotifyIcon::ClickTimerFired()
{
    // The flag is cleared after each run, so a double click suppresses one pending click and not
    // the next.
    if (!FDoubleClicked && OnClick)
        OnClick();
    FDoubleClicked = false;
}

}  // namespace ovd
