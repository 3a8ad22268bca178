#pragma once
// The windows of the scheduled backup: the warning that counts down before an automatic backup,
// and the "Database Backup" dialog with the latest backup, its log and the schedule.

#include "db/forms/CountdownWarningFrm.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QTimer;

namespace ovd {

class TDBBackupManager;

class TBackupWarningForm : public TCountdownWarningForm {
    Q_OBJECT
public:
    // Escape and the window's close button delay the backup.
    explicit TBackupWarningForm(QWidget* parent = nullptr);

    QPushButton* BackupNowBtn = nullptr;
};

class TDataBackupForm : public TMultilingualForm {
    Q_OBJECT
public:
    explicit TDataBackupForm(TDBBackupManager& manager, QWidget* parent = nullptr);
    ~TDataBackupForm() override;

    // Saves the schedule; false (after a warning) when a value is out of range.
    bool Apply();
    void RefreshLatestBackup();
    void RefreshNextBackup();
    void done(int result) override;

    QTabWidget* PageControl = nullptr;
    QLabel* LastBackupDateST = nullptr;
    QLabel* LastBackupFilenameST = nullptr;
    QLabel* LastBackupSizeST = nullptr;
    QLabel* DatabaseReservedSizeST = nullptr;
    QLabel* AvailableDiskSpaceST = nullptr;
    QPlainTextEdit* LogMemo = nullptr;
    QPushButton* BackupNowBtn = nullptr;
    QCheckBox* AutoBackupCb = nullptr;
    QDateEdit* StartDateDtp = nullptr;
    QTimeEdit* TimeOfDayDtp = nullptr;
    QLineEdit* IntervalEd = nullptr;
    QLabel* KeepLabel = nullptr;
    QLineEdit* KeepEd = nullptr;
    QWidget* KeepPanel = nullptr;
    QLabel* NextBackupST = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowFileName();
    void FillSchedule();
    void UpdateScheduleControls();
    void Modified();
    TDBBackupManager& FManager;
    QList<QWidget*> FScheduleControls;
    bool FLoading = false;
    bool FShown = false;
};

// Registers the warning with the backup manager; the main program does so at start-up.
void RegisterBackupWindows();

}  // namespace ovd
