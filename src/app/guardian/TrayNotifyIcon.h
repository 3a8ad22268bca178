#pragma once
// The icon in the notification area: icon, hint (cut to the 63 characters the area shows), click
// and double-click events. A click is reported only when no double click follows within the
// double-click time.

#include <QIcon>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QSystemTrayIcon;

namespace ovd {

constexpr int kTrayHintLength = 63;

class TTrayNotifyIcon : public QObject {
    Q_OBJECT
public:
    explicit TTrayNotifyIcon(QObject* parent = nullptr);
    ~TTrayNotifyIcon() override;

    const QIcon& Icon() const { return FIcon; }
    void SetIcon(const QIcon& icon);
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& hint);
    bool IconVisible() const { return FIconVisible; }
    void SetIconVisible(bool visible);
    // False when the platform has no notification area: the icon is then never shown.
    static bool Available();

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;

    // The notification area's reports.
    void ButtonDown();
    void DoubleClick();
    // Started by a click, runs for the double-click time; then the click counts unless a double
    // click came meanwhile.
    QTimer ClickTimer;
    void ClickTimerFired();

private:

    QIcon FIcon;
    QString FHint;
    bool FIconVisible = false;
    bool FDoubleClicked = false;
    QSystemTrayIcon* FTray = nullptr;
};

}  // namespace ovd
