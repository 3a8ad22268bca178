#pragma once
// The one configuration object of the program: every application setting of the working
// configuration file, the names of the data files and directories, and the security settings that
// the user list loads. Reached through GetAppConfig.

#include "core/DateTime.h"
#include "core/GlobalConfig.h"

#include <QSize>
#include <QString>
#include <optional>

namespace ovd {

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// A window's bounds and state as the window-placement sections store them.
struct TFormPlacement {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    TWindowState State = wsNormal;
};

// Severity ordinals that the alarm code compares against.
constexpr int kSeverityCritical = 0;
constexpr int kSeverityMajor = 1;
constexpr int kSeverityUrgent = 2;
constexpr int kSeverityMinor = 3;
constexpr int kSeverityNonUrgent = 4;

// The exit code of the process when the configuration cannot be set up.
constexpr int kConfigFailureExitCode = 2;

class TAppConfig : public TGlobalConfig {
public:
    // Raises Exception when the configuration files or the data directories cannot be set up.
    TAppConfig();

    int GetBaudRate(const QString& portName, TCommProtocol protocol) const override;
    static QString GetBaudRateKey(const QString& portName, TCommProtocol protocol);

    int DuplicateSerialNumberFix() const { return FDuplicateSerialNumberFix; }
    // Empty or ending with "/".
    const QString& BinSubDir() const { return FBinSubDir; }

    // Kept in the user file, not here; the user list sets them when it loads.
    bool ForceLogon = false;
    bool PasswordForShutdown = false;
    int InactivityMinutes = 0;

    // Files and directories, built on each call.
    QString GetUserListFileName() const;
    QString GetRpsListFileName() const;
    QString GetNodeListFileName() const;
    QString GetFormStateFileName() const;
    QString GetCallBackDevicesFileName() const;
    QString GetRpsDataDirectory() const;
    QString GetDataLogDirectory() const;
    QString GetMapPath() const;
    QString GetDataLogFile() const;
    QString GetPagerMessenger() const;
    void SetPagerMessenger(const QString& value);
    bool IsDataLogServerLocal() const;

    // The polling rates of a new RPS.
    static int GetDefaultAlarmPollInterval();
    static int GetDefaultPollInterval();
    static bool GetDefaultRegularDataPolling();

    // Alarm severity ordinals; texts that are no known severity give the default shown.
    int GetClearUnacknowledgedAlarms() const;  // "cri" 0, "maj" 1, else 3
    int GetCommsLostAlarmSeverity() const;     // "cri" 0, "maj" 1, "urg" 2, "min" 3, "nonurg" 4, else 2
    // Written as a real; a whole number reads back through the getter unchanged.
    void SetControlStateChangeTimeOut(int value);

    // Enciphered in the file; an empty value removes the key. Stored text that is no cipher text
    // reads as empty. The setter raises ECypherException for a password of more than 56
    // characters, which the cipher text could not hold.
    QString GetEmailMapiPassword() const;
    void SetEmailMapiPassword(const QString& value);

    // The section is "UI <screen width>x<screen height>", so each screen size keeps its own layout.
    void LoadFormPlacement(const QString& name, TFormPlacement& placement, QSize screen) const;
    void SaveFormPlacement(const QString& name, const TFormPlacement& placement, QSize screen);

    // [Common]
    QString GetLastUser() const;
    void SetLastUser(const QString& value);
    bool GetDisplayTimeRemainingEstimate() const;
    int GetTimeRemainingCorrection() const;
    int GetNextRpsId() const;
    void SetNextRpsId(int value);
    int GetGuardianTimeout() const;
    void SetGuardianTimeout(int value);
    int GetMediumLargeRectifierPowerThreshold() const;
    bool GetSaveLayoutOnExit() const;
    void SetSaveLayoutOnExit(bool value);

    // [Comms]
    bool GetIgnoreWinsockConnectionRefused() const;

    // [Polling]
    int GetRpsClockAccuracy() const;
    void SetRpsClockAccuracy(int value);
    bool GetEnableRpsClockUpdates() const;
    void SetEnableRpsClockUpdates(bool value);
    bool GetCommsSuspended() const;
    void SetCommsSuspended(bool value);
    int GetCommsStartDelay() const;
    int GetAlarmPollInterval() const;
    void SetAlarmPollInterval(int value);
    int GetPollInterval() const;
    void SetPollInterval(int value);
    bool GetRegularDataPolling() const;
    void SetRegularDataPolling(bool value);
    int GetControlStateChangeTimeOut() const;
    int GetBatteryTestPollInterval() const;
    void SetBatteryTestPollInterval(int value);
    int GetRegistrationRetryInterval() const;
    void SetRegistrationRetryInterval(int value);
    int GetCommsLostAlarmThreshold() const;
    void SetCommsLostAlarmThreshold(int value);
    int GetLastFyrnaRectifierNumber() const;
    bool GetFyrnaDataPollOnNewAlarm() const;
    bool GetAllowDuplicateSerialNumbers() const;
    bool GetTrapDirectedPolling() const;
    void SetTrapDirectedPolling(bool value);
    bool GetBypassCommsEnableCheck() const;

    // [Notifications]
    QString GetEmailType() const;
    void SetEmailType(const QString& value);
    QString GetEmailSmtpUserId() const;
    void SetEmailSmtpUserId(const QString& value);
    QString GetEmailSmtpHost() const;
    void SetEmailSmtpHost(const QString& value);
    QString GetEmailSmtpSender() const;
    void SetEmailSmtpSender(const QString& value);
    QString GetEmailMapiProfile() const;
    void SetEmailMapiProfile(const QString& value);
    QString GetPagerService() const;
    void SetPagerService(const QString& value);
    QString GetSmsGateway() const;
    void SetSmsGateway(const QString& value);
    QString GetSmsUrl() const;
    void SetSmsUrl(const QString& value);
    int GetPagerProcessDelay() const;
    int GetAlarmNotificationLogNumber() const;
    void SetAlarmNotificationLogNumber(int value);
    int GetPagerRespondTimeOut() const;
    QString GetPagerComPort() const;

    // [DataLog]
    QString GetDataLogServer() const;
    bool GetDataLogEnabled() const;
    bool GetLogControlProcessesOnRegistration() const;
    bool GetLocalDatalogging() const;
    int GetDaysOfEventlogToReadForNewMorra() const;
    int GetDaysOfWeeklyFloatLogToReadForNewMorra() const;
    bool GetBackupEnabled() const;
    void SetBackupEnabled(bool value);
    int GetBackupInterval() const;
    void SetBackupInterval(int value);
    int GetBackupsToKeep() const;
    void SetBackupsToKeep(int value);
    TDateTime GetBackupNextRunTime() const;
    // False until a run time has been stored: a new installation.
    bool HasBackupNextRunTime() const;
    void SetBackupNextRunTime(TDateTime value);
    TDateTime GetBackupStartDate() const;
    void SetBackupStartDate(TDateTime value);
    TDateTime GetBackupTime() const;
    void SetBackupTime(TDateTime value);
    TDateTime GetLastBackupDateTime() const;
    void SetLastBackupDateTime(TDateTime value);
    QString GetLastBackupFile() const;
    void SetLastBackupFile(const QString& value);

    // [Purging]
    bool GetManualPurgeDLCondition() const;
    void SetManualPurgeDLCondition(bool value);
    bool GetManualPurgeELCondition() const;
    void SetManualPurgeELCondition(bool value);
    bool GetManualPurgeDischargeLogCondition() const;
    void SetManualPurgeDischargeLogCondition(bool value);
    bool GetAutoPurgeDLCondition() const;
    void SetAutoPurgeDLCondition(bool value);
    bool GetAutoPurgeELCondition() const;
    void SetAutoPurgeELCondition(bool value);
    bool GetAutoPurgeDischargeLogCondition() const;
    void SetAutoPurgeDischargeLogCondition(bool value);
    int GetManualPurgeDLDaysOld() const;
    void SetManualPurgeDLDaysOld(int value);
    int GetManualPurgeELDaysOld() const;
    void SetManualPurgeELDaysOld(int value);
    int GetManualPurgeDischargeLogDaysOld() const;
    void SetManualPurgeDischargeLogDaysOld(int value);
    int GetAutoPurgeDLDaysOld() const;
    void SetAutoPurgeDLDaysOld(int value);
    int GetAutoPurgeELDaysOld() const;
    void SetAutoPurgeELDaysOld(int value);
    int GetAutoPurgeDischargeLogDaysOld() const;
    void SetAutoPurgeDischargeLogDaysOld(int value);
    int GetManualPurgeDLHoursOld() const;
    void SetManualPurgeDLHoursOld(int value);
    int GetManualPurgeELHoursOld() const;
    void SetManualPurgeELHoursOld(int value);
    int GetManualPurgeDischargeLogHoursOld() const;
    void SetManualPurgeDischargeLogHoursOld(int value);
    int GetAutoPurgeDLHoursOld() const;
    void SetAutoPurgeDLHoursOld(int value);
    int GetAutoPurgeELHoursOld() const;
    void SetAutoPurgeELHoursOld(int value);
    int GetAutoPurgeDischargeLogHoursOld() const;
    void SetAutoPurgeDischargeLogHoursOld(int value);
    int GetAutoPurgeScheduleFrequency() const;
    void SetAutoPurgeScheduleFrequency(int value);
    TDateTime GetAutoPurgeScheduledTime() const;
    void SetAutoPurgeScheduledTime(TDateTime value);
    int GetAutoPurgeSimultaneousExecutionDelay() const;
    void SetAutoPurgeSimultaneousExecutionDelay(int value);
    TDateTime GetLastAutomaticPurge() const;
    void SetLastAutomaticPurge(TDateTime value);
    TDateTime GetLastAutomaticPurgeDuration() const;
    void SetLastAutomaticPurgeDuration(TDateTime value);
    TDateTime GetLastManualPurge() const;
    void SetLastManualPurge(TDateTime value);
    TDateTime GetLastManualPurgeDuration() const;
    void SetLastManualPurgeDuration(TDateTime value);
    QString GetLastManualPurgeInitiator() const;
    void SetLastManualPurgeInitiator(const QString& value);

private:
    int FDuplicateSerialNumberFix = 0;
    QString FBinSubDir;

    void WriteStartValues();
    void CreateDataDirectories();
    void WriteLaterStartValues();
    void MigratePollInterval();
};

// The shared configuration, created on first use; a construction failure propagates and the next
// call tries again.
TAppConfig& GetAppConfig();
// The start-up step: creates the configuration. When that fails it writes a fault report and
// returns the message to show before the program ends with kConfigFailureExitCode.
std::optional<QString> StartAppConfig();
// Frees the shared configuration (tests, program end).
void ResetAppConfig();

}  // namespace ovd
