// The plain key accessors of TAppConfig: each reads or writes one key of the working file at once.

#include "core/AppConfig.h"
#include "core/ConfigSections.h"

namespace ovd {

namespace {

// In seconds. These constants serve twice, as the fallback of a getter and as the rate of a new
// RPS, so a change affects both.
constexpr int kDefaultAlarmPollInterval = 60;
// Ten minutes. MigratePollInterval also stores this value in place of an old interval of 0, so it
// must not be 0 itself.
constexpr int kDefaultPollInterval = 600;
// MigratePollInterval depends on this being true: a file with an interval of 0 and no polling key
// is recognised only because the flag then reads as on.
constexpr bool kDefaultRegularDataPolling = true;
// The bracketed markers are part of the text; nothing in this file replaces them.
const QString kDefaultSmsUrl = QStringLiteral("http://localhost:8080/send?msg=[msg]&phone=[num]");

}  // namespace

// The built-in rate, whatever the file says; GetAlarmPollInterval gives the configured one. Being
// static, this and the next two need no configuration object.
int TAppConfig::GetDefaultAlarmPollInterval()
{
    return kDefaultAlarmPollInterval;
}

int TAppConfig::GetDefaultPollInterval()
{
    return kDefaultPollInterval;
}

bool TAppConfig::GetDefaultRegularDataPolling()
{
    return kDefaultRegularDataPolling;
}

// Empty until SetLastUser has stored a name.
QString TAppConfig::GetLastUser() const
{
    return GetIniFile().ReadString(kCommonSection, QStringLiteral("Last User"), QString());
}

void TAppConfig::SetLastUser(const QString& value)
{
    GetIniFile().WriteString(kCommonSection, QStringLiteral("Last User"), value);
}

// The fallback agrees with the start value "0" that the constructor writes, so losing the key
// changes nothing.
bool TAppConfig::GetDisplayTimeRemainingEstimate() const
{
    return GetIniFile().ReadBool(kCommonSection, QStringLiteral("Display Time Remaining Estimate"), false);
}

// A whole percent: 20 means 20%. No range is enforced, so a negative value or one above 100 in the
// file reaches the caller.
int TAppConfig::GetTimeRemainingCorrection() const
{
    return GetIniFile().ReadInteger(kCommonSection, QStringLiteral("Time Remaining Correction(%)"), 20);
}

// A new file gives 100, the start value written by the constructor. The 0 comes into play when the
// key is gone, so it must not be taken for the normal first number.
int TAppConfig::GetNextRpsId() const
{
    return GetIniFile().ReadInteger(kCommonSection, QStringLiteral("Next RpsId"), 0);
}

// Reading does not advance the number. Code that uses up 100 has to store 101 here, or the next
// read gives 100 again.
void TAppConfig::SetNextRpsId(int value)
{
    GetIniFile().WriteInteger(kCommonSection, QStringLiteral("Next RpsId"), value);
}

// In minutes. The start values in AppConfig.cpp do not include this key, so the 15 can be in force
// without a line in the file that shows it.
int TAppConfig::GetGuardianTimeout() const
{
    return GetIniFile().ReadInteger(kCommonSection, QStringLiteral("Guardian Timeout(min)"), 15);
}

void TAppConfig::SetGuardianTimeout(int value)
{
    GetIniFile().WriteInteger(kCommonSection, QStringLiteral("Guardian Timeout(min)"), value);
}

// The constructor writes 4800 into a new file; 0 is the result only when the key is missing or
// itself says 0.
int TAppConfig::GetMediumLargeRectifierPowerThreshold() const
{
    return GetIniFile().ReadInteger(kCommonSection, QStringLiteral("Medium/Large Rectifier PowerThreshold"), 0);
}

// True without a key, so switching it off takes a stored false.
bool TAppConfig::GetSaveLayoutOnExit() const
{
    return GetIniFile().ReadBool(kCommonSection, QStringLiteral("Save layout on exit"), true);
}

void TAppConfig::SetSaveLayoutOnExit(bool value)
{
    GetIniFile().WriteBool(kCommonSection, QStringLiteral("Save layout on exit"), value);
}

// There is no setter; the value changes by editing the file, where the constructor puts the key
// with "0".
bool TAppConfig::GetIgnoreWinsockConnectionRefused() const
{
    return GetIniFile().ReadBool(kCommsSection, QStringLiteral("Ignore Winsock Connection Refused"), false);
}

// In seconds; the fallback is two minutes.
int TAppConfig::GetRpsClockAccuracy() const
{
    return GetIniFile().ReadInteger(kPollingSection, QStringLiteral("Rps Clock Accuracy(sec)"), 120);
}

void TAppConfig::SetRpsClockAccuracy(int value)
{
    GetIniFile().WriteInteger(kPollingSection, QStringLiteral("Rps Clock Accuracy(sec)"), value);
}

// Off without a key, so clock updates have to be switched on explicitly.
bool TAppConfig::GetEnableRpsClockUpdates() const
{
    return GetIniFile().ReadBool(kPollingSection, QStringLiteral("Enable RPS Clock Updates"), false);
}

void TAppConfig::SetEnableRpsClockUpdates(bool value)
{
    GetIniFile().WriteBool(kPollingSection, QStringLiteral("Enable RPS Clock Updates"), value);
}

// Kept in the file and not in a field, so a suspension outlasts the program and still holds at the
// next start.
bool TAppConfig::GetCommsSuspended() const
{
    return GetIniFile().ReadBool(kPollingSection, QStringLiteral("Comms Suspended"), false);
}

void TAppConfig::SetCommsSuspended(bool value)
{
    GetIniFile().WriteBool(kPollingSection, QStringLiteral("Comms Suspended"), value);
}

// In milliseconds, unlike the polling intervals around it, which are in seconds. The start value
// and the fallback are both 0, meaning no delay.
int TAppConfig::GetCommsStartDelay() const
{
    return GetIniFile().ReadInteger(kPollingSection, QStringLiteral("Comms Start Delay(msec)"), 0);
}

int TAppConfig::GetAlarmPollInterval() const
{
    return GetIniFile().ReadInteger(kPollingSection, QStringLiteral("Alarm Poll Interval(sec)"), kDefaultAlarmPollInterval);
}

void TAppConfig::SetAlarmPollInterval(int value)
{
    GetIniFile().WriteInteger(kPollingSection, QStringLiteral("Alarm Poll Interval(sec)"), value);
}

// In seconds. A 0 that stands in the file with polling on is replaced during construction, but a 0
// stored later, or one with polling off, is returned as it is.
int TAppConfig::GetPollInterval() const
{
    return GetIniFile().ReadInteger(kPollingSection, QStringLiteral("Poll Interval(sec)"), kDefaultPollInterval);
}

// Storing 0 is no way to pause: with polling on, the next start takes it for the old convention,
// switches polling off and puts 600 here. Use SetRegularDataPolling for that.
void TAppConfig::SetPollInterval(int value)
{
    GetIniFile().WriteInteger(kPollingSection, QStringLiteral("Poll Interval(sec)"), value);
}

bool TAppConfig::GetRegularDataPolling() const
{
    return GetIniFile().ReadBool(kPollingSection, QStringLiteral("Regular Data Polling"), kDefaultRegularDataPolling);
}

// Leaves the interval key alone, so polling that is switched on again resumes at the rate set
// before.
void TAppConfig::SetRegularDataPolling(bool value)
{
    GetIniFile().WriteBool(kPollingSection, QStringLiteral("Regular Data Polling"), value);
}

// In seconds. The setter is in AppConfig.cpp and writes a real, so this read depends on
// ReadInteger accepting a whole number in that form.
int TAppConfig::GetControlStateChangeTimeOut() const
{
    return GetIniFile().ReadInteger(kPollingSection, QStringLiteral("Control State Change TimeOut(sec)"), 10);
}

// The 60 is a literal of its own: changing the default alarm poll interval does not move it, nor
// the registration retry below.
int TAppConfig::GetBatteryTestPollInterval() const
{
    return GetIniFile().ReadInteger(kPollingSection, QStringLiteral("Battery Test Poll Interval(sec)"), 60);
}

void TAppConfig::SetBatteryTestPollInterval(int value)
{
    GetIniFile().WriteInteger(kPollingSection, QStringLiteral("Battery Test Poll Interval(sec)"), value);
}

int TAppConfig::GetRegistrationRetryInterval() const
{
    return GetIniFile().ReadInteger(kPollingSection, QStringLiteral("Registration Retry Interval(sec)"), 60);
}

void TAppConfig::SetRegistrationRetryInterval(int value)
{
    GetIniFile().WriteInteger(kPollingSection, QStringLiteral("Registration Retry Interval(sec)"), value);
}

// The start values do not include this key, so 1 applies until the setter has stored something
// else.
int TAppConfig::GetCommsLostAlarmThreshold() const
{
    return GetIniFile().ReadInteger(kPollingSection, QStringLiteral("Comms Lost Alarm Threshold"), 1);
}

void TAppConfig::SetCommsLostAlarmThreshold(int value)
{
    GetIniFile().WriteInteger(kPollingSection, QStringLiteral("Comms Lost Alarm Threshold"), value);
}

// The constructor writes 128 into a new file; the 0 stands in only when that key has been removed.
int TAppConfig::GetLastFyrnaRectifierNumber() const
{
    return GetIniFile().ReadInteger(kPollingSection, QStringLiteral("Last Fyrna Rectifier Number"), 0);
}

// Fallback and start value agree on true; it takes a "0" in the file to switch this off.
bool TAppConfig::GetFyrnaDataPollOnNewAlarm() const
{
    return GetIniFile().ReadBool(kPollingSection, QStringLiteral("Fyrna DataPoll on new Alarm"), true);
}

// Read from the file on each call, unlike DuplicateSerialNumberFix, which is fixed at
// construction. The two keys are independent of each other.
bool TAppConfig::GetAllowDuplicateSerialNumbers() const
{
    return GetIniFile().ReadBool(kPollingSection, QStringLiteral("Allow Duplicate Serial Numbers"), false);
}

// Not among the start values, so the key first appears when the setter is called.
bool TAppConfig::GetTrapDirectedPolling() const
{
    return GetIniFile().ReadBool(kPollingSection, QStringLiteral("Trap Directed Polling"), false);
}

void TAppConfig::SetTrapDirectedPolling(bool value)
{
    GetIniFile().WriteBool(kPollingSection, QStringLiteral("Trap Directed Polling"), value);
}

// Has neither a setter nor a start value in this class: the key has to be added to the file by
// hand, and until then the check is not bypassed.
bool TAppConfig::GetBypassCommsEnableCheck() const
{
    return GetIniFile().ReadBool(kPollingSection, QStringLiteral("Bypass CommsEnable Check"), false);
}

// Returned as stored, without a check against known types or a change of case, so the caller's
// comparison decides what counts. A file without the key gives the word "DISABLED" and not an
// empty text.
QString TAppConfig::GetEmailType() const
{
    return GetIniFile().ReadString(kNotificationsSection, QStringLiteral("Email Type"), QStringLiteral("DISABLED"));
}

void TAppConfig::SetEmailType(const QString& value)
{
    GetIniFile().WriteString(kNotificationsSection, QStringLiteral("Email Type"), value);
}

QString TAppConfig::GetEmailSmtpUserId() const
{
    return GetIniFile().ReadString(kNotificationsSection, QStringLiteral("Email SMTP UserID"), QString());
}

void TAppConfig::SetEmailSmtpUserId(const QString& value)
{
    GetIniFile().WriteString(kNotificationsSection, QStringLiteral("Email SMTP UserID"), value);
}

// Empty means that no host has been set; there is no built-in server to fall back on.
QString TAppConfig::GetEmailSmtpHost() const
{
    return GetIniFile().ReadString(kNotificationsSection, QStringLiteral("Email SMTP Host"), QString());
}

void TAppConfig::SetEmailSmtpHost(const QString& value)
{
    GetIniFile().WriteString(kNotificationsSection, QStringLiteral("Email SMTP Host"), value);
}

QString TAppConfig::GetEmailSmtpSender() const
{
    return GetIniFile().ReadString(kNotificationsSection, QStringLiteral("Email SMTP Sender"), QString());
}

void TAppConfig::SetEmailSmtpSender(const QString& value)
{
    GetIniFile().WriteString(kNotificationsSection, QStringLiteral("Email SMTP Sender"), value);
}

// Stored as plain text, unlike the password that goes with it, which GetEmailMapiPassword
// deciphers.
QString TAppConfig::GetEmailMapiProfile() const
{
    return GetIniFile().ReadString(kNotificationsSection, QStringLiteral("Email MAPI Profile"), QString());
}

void TAppConfig::SetEmailMapiProfile(const QString& value)
{
    GetIniFile().WriteString(kNotificationsSection, QStringLiteral("Email MAPI Profile"), value);
}

// Only the service's name; the program to run comes from GetPagerMessenger.
QString TAppConfig::GetPagerService() const
{
    return GetIniFile().ReadString(kNotificationsSection, QStringLiteral("PagerService"), QString());
}

void TAppConfig::SetPagerService(const QString& value)
{
    GetIniFile().WriteString(kNotificationsSection, QStringLiteral("PagerService"), value);
}

// Uses the same word as the email type for "off", but under a key of its own, so either can be off
// while the other works.
QString TAppConfig::GetSmsGateway() const
{
    return GetIniFile().ReadString(kNotificationsSection, QStringLiteral("SMS Gateway"), QStringLiteral("DISABLED"));
}

void TAppConfig::SetSmsGateway(const QString& value)
{
    GetIniFile().WriteString(kNotificationsSection, QStringLiteral("SMS Gateway"), value);
}

// The address is a template. It is returned with its [msg] and [num] markers, which the caller has
// to fill in, and a replacement address needs the same markers to carry the message and the
// number.
QString TAppConfig::GetSmsUrl() const
{
    return GetIniFile().ReadString(kNotificationsSection, QStringLiteral("SMS Url"), kDefaultSmsUrl);
}

void TAppConfig::SetSmsUrl(const QString& value)
{
    GetIniFile().WriteString(kNotificationsSection, QStringLiteral("SMS Url"), value);
}

// In seconds. No setter; it changes only by editing the file.
int TAppConfig::GetPagerProcessDelay() const
{
    return GetIniFile().ReadInteger(kNotificationsSection, QStringLiteral("Pager Process Delay(sec)"), 2);
}

// Reading does not advance the number; a new one takes effect only through the setter below.
int TAppConfig::GetAlarmNotificationLogNumber() const
{
    return GetIniFile().ReadInteger(kNotificationsSection, QStringLiteral("Alarm Notification Log Number"), 1);
}

void TAppConfig::SetAlarmNotificationLogNumber(int value)
{
    GetIniFile().WriteInteger(kNotificationsSection, QStringLiteral("Alarm Notification Log Number"), value);
}

// In seconds. The key is written without blanks, unlike most of its neighbours; the exact spelling
// is what finds the value in existing files, so tidying it up would lose the stored setting.
int TAppConfig::GetPagerRespondTimeOut() const
{
    return GetIniFile().ReadInteger(kNotificationsSection, QStringLiteral("PagerRespondTimeOut(sec)"), 60);
}

// The fallback is a word and not the name of a port, so a caller has to recognise "random" before
// it opens anything.
QString TAppConfig::GetPagerComPort() const
{
    return GetIniFile().ReadString(kNotificationsSection, QStringLiteral("PagerComPort"), QStringLiteral("random"));
}

// Empty without a key, which IsDataLogServerLocal counts as this machine.
QString TAppConfig::GetDataLogServer() const
{
    return GetIniFile().ReadString(kDataLogSection, QStringLiteral("DataLog Server"), QString());
}

// Off in a new file and without a key alike, so logging needs a deliberate change.
bool TAppConfig::GetDataLogEnabled() const
{
    return GetIniFile().ReadBool(kDataLogSection, QStringLiteral("DataLog Enabled"), false);
}

bool TAppConfig::GetLogControlProcessesOnRegistration() const
{
    return GetIniFile().ReadBool(kDataLogSection, QStringLiteral("Log Control Processes on Registration"), false);
}

// On by default, in contrast to the two settings above; the start value "1" agrees with the
// fallback.
bool TAppConfig::GetLocalDatalogging() const
{
    return GetIniFile().ReadBool(kDataLogSection, QStringLiteral("Local Datalogging"), true);
}

// 0 days, here and in the next getter, asks for no past log at all; the start values say the same.
int TAppConfig::GetDaysOfEventlogToReadForNewMorra() const
{
    return GetIniFile().ReadInteger(kDataLogSection, QStringLiteral("Days of Eventlog to read for new Morra"), 0);
}

int TAppConfig::GetDaysOfWeeklyFloatLogToReadForNewMorra() const
{
    return GetIniFile().ReadInteger(kDataLogSection, QStringLiteral("Days of Weekly Float Log to read for new Morra"), 0);
}

// True without a key, and the start values do not write one, so backups can be on although the
// file has no line about them.
bool TAppConfig::GetBackupEnabled() const
{
    return GetIniFile().ReadBool(kDataLogSection, QStringLiteral("BackupEnabled"), true);
}

void TAppConfig::SetBackupEnabled(bool value)
{
    GetIniFile().WriteBool(kDataLogSection, QStringLiteral("BackupEnabled"), value);
}

// In days; the fallback is one week.
int TAppConfig::GetBackupInterval() const
{
    return GetIniFile().ReadInteger(kDataLogSection, QStringLiteral("BackupInterval(days)"), 7);
}

void TAppConfig::SetBackupInterval(int value)
{
    GetIniFile().WriteInteger(kDataLogSection, QStringLiteral("BackupInterval(days)"), value);
}

// With both defaults, four backups seven days apart reach back 21 days from the newest to the
// oldest.
int TAppConfig::GetBackupsToKeep() const
{
    return GetIniFile().ReadInteger(kDataLogSection, QStringLiteral("BackupsToKeep"), 4);
}

void TAppConfig::SetBackupsToKeep(int value)
{
    GetIniFile().WriteInteger(kDataLogSection, QStringLiteral("BackupsToKeep"), value);
}

// A TDateTime counts days, with the time as the fraction, so date and time are simply added: 04:00
// contributes 4/24, about 0.167. The fallback lies in the past, and code that compares it with the
// present finds it overdue; HasBackupNextRunTime tells it from a stored time.
TDateTime TAppConfig::GetBackupNextRunTime() const
{
    return GetIniFile().ReadFloat(kDataLogSection, QStringLiteral("BackupNextRunTime"), EncodeDate(2010, 1, 3) + EncodeTime(4, 0, 0));
}

// Asks for the key rather than comparing with the fallback, because that same moment could also
// have been stored.
bool TAppConfig::HasBackupNextRunTime() const
{
    return GetIniFile().ValueExists(kDataLogSection, QStringLiteral("BackupNextRunTime"));
}

// From the first call on HasBackupNextRunTime is true, since nothing in this class removes the key
// again.
void TAppConfig::SetBackupNextRunTime(TDateTime value)
{
    GetIniFile().WriteFloat(kDataLogSection, QStringLiteral("BackupNextRunTime"), value);
}

// A date without a fraction, thus midnight. Added to the fallback of GetBackupTime it gives the
// fallback of GetBackupNextRunTime; keep the three in step.
TDateTime TAppConfig::GetBackupStartDate() const
{
    return GetIniFile().ReadFloat(kDataLogSection, QStringLiteral("BackupStartDate"), EncodeDate(2010, 1, 3));
}

void TAppConfig::SetBackupStartDate(TDateTime value)
{
    GetIniFile().WriteFloat(kDataLogSection, QStringLiteral("BackupStartDate"), value);
}

// A time of day alone, as a fraction below 1.
TDateTime TAppConfig::GetBackupTime() const
{
    return GetIniFile().ReadFloat(kDataLogSection, QStringLiteral("BackupTime"), EncodeTime(4, 0, 0));
}

// The value is stored whole: a caller that holds a full date and time has to remove the date part
// first.
void TAppConfig::SetBackupTime(TDateTime value)
{
    GetIniFile().WriteFloat(kDataLogSection, QStringLiteral("BackupTime"), value);
}

// The -1.0 stands for "no backup yet" and has to be tested before the value is shown as a date.
// The purge times further down use 0.0 for this, so one test does not fit both.
TDateTime TAppConfig::GetLastBackupDateTime() const
{
    return GetIniFile().ReadFloat(kDataLogSection, QStringLiteral("LastBackupDateTime"), -1.0);
}

void TAppConfig::SetLastBackupDateTime(TDateTime value)
{
    GetIniFile().WriteFloat(kDataLogSection, QStringLiteral("LastBackupDateTime"), value);
}

QString TAppConfig::GetLastBackupFile() const
{
    return GetIniFile().ReadString(kDataLogSection, QStringLiteral("LastBackupFile"), QString());
}

// Written apart from the time of the backup; a caller has to set both, or the name and the time
// belong to different runs.
void TAppConfig::SetLastBackupFile(const QString& value)
{
    GetIniFile().WriteString(kDataLogSection, QStringLiteral("LastBackupFile"), value);
}

// Each of the three purge targets has a flag, a number of days and a number of hours, and each of
// these exists once for manual and once for automatic purging. Without keys all six flags are
// false.
bool TAppConfig::GetManualPurgeDLCondition() const
{
    return GetIniFile().ReadBool(kPurgingSection, QStringLiteral("Manual Purge DL Condition"), false);
}

void TAppConfig::SetManualPurgeDLCondition(bool value)
{
    GetIniFile().WriteBool(kPurgingSection, QStringLiteral("Manual Purge DL Condition"), value);
}

bool TAppConfig::GetManualPurgeELCondition() const
{
    return GetIniFile().ReadBool(kPurgingSection, QStringLiteral("Manual Purge EL Condition"), false);
}

void TAppConfig::SetManualPurgeELCondition(bool value)
{
    GetIniFile().WriteBool(kPurgingSection, QStringLiteral("Manual Purge EL Condition"), value);
}

bool TAppConfig::GetManualPurgeDischargeLogCondition() const
{
    return GetIniFile().ReadBool(kPurgingSection, QStringLiteral("Manual Purge Discharge Log Condition"), false);
}

void TAppConfig::SetManualPurgeDischargeLogCondition(bool value)
{
    GetIniFile().WriteBool(kPurgingSection, QStringLiteral("Manual Purge Discharge Log Condition"), value);
}

// Independent of the manual flag: choosing a target for one kind of purge does not select it for
// the other.
bool TAppConfig::GetAutoPurgeDLCondition() const
{
    return GetIniFile().ReadBool(kPurgingSection, QStringLiteral("Auto Purge DL Condition"), false);
}

void TAppConfig::SetAutoPurgeDLCondition(bool value)
{
    GetIniFile().WriteBool(kPurgingSection, QStringLiteral("Auto Purge DL Condition"), value);
}

bool TAppConfig::GetAutoPurgeELCondition() const
{
    return GetIniFile().ReadBool(kPurgingSection, QStringLiteral("Auto Purge EL Condition"), false);
}

void TAppConfig::SetAutoPurgeELCondition(bool value)
{
    GetIniFile().WriteBool(kPurgingSection, QStringLiteral("Auto Purge EL Condition"), value);
}

bool TAppConfig::GetAutoPurgeDischargeLogCondition() const
{
    return GetIniFile().ReadBool(kPurgingSection, QStringLiteral("Auto Purge Discharge Log Condition"), false);
}

void TAppConfig::SetAutoPurgeDischargeLogCondition(bool value)
{
    GetIniFile().WriteBool(kPurgingSection, QStringLiteral("Auto Purge Discharge Log Condition"), value);
}

// The age limit is split over two keys, and this getter does not include the hours. A caller adds
// GetManualPurgeDLHoursOld itself; with no keys that makes 1 day and 0 hours, or 24 hours.
int TAppConfig::GetManualPurgeDLDaysOld() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Manual Purge DL Days Old"), 1);
}

// Leaves the hours as they were, so a new limit needs both setters: going from 1 day 6 hours to 2
// days means storing 2 here and 0 there.
void TAppConfig::SetManualPurgeDLDaysOld(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Manual Purge DL Days Old"), value);
}

int TAppConfig::GetManualPurgeELDaysOld() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Manual Purge EL Days Old"), 1);
}

void TAppConfig::SetManualPurgeELDaysOld(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Manual Purge EL Days Old"), value);
}

int TAppConfig::GetManualPurgeDischargeLogDaysOld() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Manual Purge Discharge Log Days Old"), 1);
}

void TAppConfig::SetManualPurgeDischargeLogDaysOld(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Manual Purge Discharge Log Days Old"), value);
}

// Starts at the same one day as the manual limit, but from its own key, so tightening one does not
// touch the other.
int TAppConfig::GetAutoPurgeDLDaysOld() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Auto Purge DL Days Old"), 1);
}

void TAppConfig::SetAutoPurgeDLDaysOld(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Auto Purge DL Days Old"), value);
}

int TAppConfig::GetAutoPurgeELDaysOld() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Auto Purge EL Days Old"), 1);
}

void TAppConfig::SetAutoPurgeELDaysOld(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Auto Purge EL Days Old"), value);
}

int TAppConfig::GetAutoPurgeDischargeLogDaysOld() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Auto Purge Discharge Log Days Old"), 1);
}

void TAppConfig::SetAutoPurgeDischargeLogDaysOld(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Auto Purge Discharge Log Days Old"), value);
}

// The part of the age limit beyond whole days, which is 0 unless it has been set.
int TAppConfig::GetManualPurgeDLHoursOld() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Manual Purge DL Hours Old"), 0);
}

// Nothing carries over into the days: 30 is stored as 30 and not as 1 day and 6 hours.
void TAppConfig::SetManualPurgeDLHoursOld(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Manual Purge DL Hours Old"), value);
}

int TAppConfig::GetManualPurgeELHoursOld() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Manual Purge EL Hours Old"), 0);
}

void TAppConfig::SetManualPurgeELHoursOld(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Manual Purge EL Hours Old"), value);
}

int TAppConfig::GetManualPurgeDischargeLogHoursOld() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Manual Purge Discharge Log Hours Old"), 0);
}

void TAppConfig::SetManualPurgeDischargeLogHoursOld(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Manual Purge Discharge Log Hours Old"), value);
}

// Completes GetAutoPurgeDLDaysOld in the same way as the manual pair.
int TAppConfig::GetAutoPurgeDLHoursOld() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Auto Purge DL Hours Old"), 0);
}

void TAppConfig::SetAutoPurgeDLHoursOld(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Auto Purge DL Hours Old"), value);
}

int TAppConfig::GetAutoPurgeELHoursOld() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Auto Purge EL Hours Old"), 0);
}

void TAppConfig::SetAutoPurgeELHoursOld(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Auto Purge EL Hours Old"), value);
}

int TAppConfig::GetAutoPurgeDischargeLogHoursOld() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Auto Purge Discharge Log Hours Old"), 0);
}

void TAppConfig::SetAutoPurgeDischargeLogHoursOld(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Auto Purge Discharge Log Hours Old"), value);
}

// The key names no unit, unlike the delay below; the code that uses the number defines it.
int TAppConfig::GetAutoPurgeScheduleFrequency() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Auto Purge Schedule Frequency"), 1);
}

void TAppConfig::SetAutoPurgeScheduleFrequency(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Auto Purge Schedule Frequency"), value);
}

// A time of day as a fraction, so 0.0 is midnight. A missing key therefore looks the same as a
// stored midnight.
TDateTime TAppConfig::GetAutoPurgeScheduledTime() const
{
    return GetIniFile().ReadFloat(kPurgingSection, QStringLiteral("Auto Purge Scheduled Time"), 0.0);
}

void TAppConfig::SetAutoPurgeScheduledTime(TDateTime value)
{
    GetIniFile().WriteFloat(kPurgingSection, QStringLiteral("Auto Purge Scheduled Time"), value);
}

// In minutes, although the purge times around it are in days.
int TAppConfig::GetAutoPurgeSimultaneousExecutionDelay() const
{
    return GetIniFile().ReadInteger(kPurgingSection, QStringLiteral("Auto Purge Simultaneous Execution Delay(min)"), 20);
}

void TAppConfig::SetAutoPurgeSimultaneousExecutionDelay(int value)
{
    GetIniFile().WriteInteger(kPurgingSection, QStringLiteral("Auto Purge Simultaneous Execution Delay(min)"), value);
}

// 0.0 means that no automatic purge has been recorded.
TDateTime TAppConfig::GetLastAutomaticPurge() const
{
    return GetIniFile().ReadFloat(kPurgingSection, QStringLiteral("Last Automatic Purge"), 0.0);
}

void TAppConfig::SetLastAutomaticPurge(TDateTime value)
{
    GetIniFile().WriteFloat(kPurgingSection, QStringLiteral("Last Automatic Purge"), value);
}

// A length of time in days and not a moment: 90 seconds is 90/86400, about 0.00104.
TDateTime TAppConfig::GetLastAutomaticPurgeDuration() const
{
    return GetIniFile().ReadFloat(kPurgingSection, QStringLiteral("Last Automatic Purge Duration"), 0.0);
}

// The difference of two TDateTime values can be passed directly; 15 minutes is 15/1440, about
// 0.0104.
void TAppConfig::SetLastAutomaticPurgeDuration(TDateTime value)
{
    GetIniFile().WriteFloat(kPurgingSection, QStringLiteral("Last Automatic Purge Duration"), value);
}

// Kept apart from the automatic time, so a purge by hand does not alter the record of the last
// automatic run.
TDateTime TAppConfig::GetLastManualPurge() const
{
    return GetIniFile().ReadFloat(kPurgingSection, QStringLiteral("Last Manual Purge"), 0.0);
}

void TAppConfig::SetLastManualPurge(TDateTime value)
{
    GetIniFile().WriteFloat(kPurgingSection, QStringLiteral("Last Manual Purge"), value);
}

// In days, like the automatic duration; 0.0 also stands for a purge that has not been recorded.
TDateTime TAppConfig::GetLastManualPurgeDuration() const
{
    return GetIniFile().ReadFloat(kPurgingSection, QStringLiteral("Last Manual Purge Duration"), 0.0);
}

void TAppConfig::SetLastManualPurgeDuration(TDateTime value)
{
    GetIniFile().WriteFloat(kPurgingSection, QStringLiteral("Last Manual Purge Duration"), value);
}

// Time, duration and initiator of a manual purge are three separate keys. A caller has to set all
// three after a run, or the record mixes two purges.
QString TAppConfig::GetLastManualPurgeInitiator() const
{
    return GetIniFile().ReadString(kPurgingSection, QStringLiteral("Last Manual Purge Initiator"), QString());
}

void TAppConfig::SetLastManualPurgeInitiator(const QString& value)
{
    GetIniFile().WriteString(kPurgingSection, QStringLiteral("Last Manual Purge Initiator"), value);
}

}  // namespace ovd
