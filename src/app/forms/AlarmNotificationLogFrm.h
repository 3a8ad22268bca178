#pragma once
// The viewer of the alarm notification log: a plain window over the log file that the alarm
// notifier writes, loaded whole and scrolled to its end. It shows the file as it was when loaded.
// The main window keeps one viewer at a time through TNotificationLogKeeper.

#include <QPointer>
#include <QWidget>
#include <functional>

class QPlainTextEdit;

namespace ovd {

class TAlarmNotificationLog : public QWidget {
    Q_OBJECT
public:
    // Loads the file; a file that cannot be opened shows a warning and leaves the window empty.
    TAlarmNotificationLog(QWidget* owner, QString fileName);

    const QString& FileName() const { return FFileName; }
    // Cleared and loaded again, scrolled to the end.
    void Reload();

    QPlainTextEdit* Memo;

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Load();

    QString FFileName;
    bool FPlaced = false;
};

// The main window's hold on its viewer: Alarm > "View Notification Log" opens one, choosing the
// item again reloads it and brings it to the front, and closing it makes the holder forget it.
class TNotificationLogKeeper {
public:
    // logFileName: the alarm notifier's current log file.
    TNotificationLogKeeper(QWidget* owner, std::function<QString()> logFileName);
    ~TNotificationLogKeeper();
    TNotificationLogKeeper(const TNotificationLogKeeper&) = delete;
    TNotificationLogKeeper& operator=(const TNotificationLogKeeper&) = delete;

    // The menu item is offered only while the log file exists.
    bool LogFileExists() const;
    void ViewNotificationLog();
    TAlarmNotificationLog* Viewer() const { return FViewer; }
    void CloseNotificationLog();

private:
    QWidget* FOwner;
    std::function<QString()> FLogFileName;
    QPointer<TAlarmNotificationLog> FViewer;
};

}  // namespace ovd
