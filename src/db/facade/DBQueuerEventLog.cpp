// The facade's event-log operations and its view-refresh tokens.

#include "db/DBAccess.h"
#include "db/DBUpgrade.h"
#include "db/EventLogContext.h"
#include "db/EventLogWriterQI.h"
#include "db/facade/DBQueuer.h"
#include "db/facade/RpsListLiveCheck.h"

namespace ovd {

namespace {

// The column's width: a longer text is stored cut rather than refused.
constexpr int kDescriptionLength = kEventDescriptionLength;

// The values are written out because some numbers are not used here (12, 18, 21, 24 to 29 and 31),
// so a name added in the middle cannot shift the ones after it. The enum is unscoped with a
// std::uint8_t base, so its names pass without a cast to the event type parameters. The discharge,
// string bloc and RCP command items are built without a type from this list.
enum : std::uint8_t {
    etStartup = 1,
    etShutdown = 2,
    etUserLogon = 3,
    etUserLogoff = 4,
    etSystemAlarm = 5,
    etRectifierAlarm = 6,
    etAlarmIsolated = 7,
    etAlarmReconnected = 8,
    etControlFunction = 9,
    etConfigChange = 10,
    etMonitorReset = 11,
    etCommsEnabled = 13,
    etCommsDisabled = 14,
    etCommsSuspended = 15,
    etCommsResumed = 16,
    etDatabaseReset = 17,
    etLoggedChannelChange = 19,
    etRealtimeChange = 20,
    etMorraSystemRestart = 22,
    etConfigDatabaseInitialised = 23,
    etSummaryAlarm = 30,
    etDatabaseUpdated = 32,
    etLogsCleared = 33,
    etSleep = 34,
    etWakeUp = 35,
};

// Local time of the call. It serves the events whose callers pass no time stamp, such as startup
// or comms enabled; the other methods keep the time they are given.
TDateTime Now()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

// Read while the item is being built, so the event names the user logged on when it was raised,
// even if another user is logged on by the time it is written.
QString User()
{
    return GetLoggedOnUserName();
}

// A text within the limit comes back unchanged, because left() returns the whole string when it is
// shorter. The limit counts QString's UTF-16 units, not bytes.
QString Cut(const QString& description)
{
    return description.left(kDescriptionLength);
}

// There may be no main window registered, and kNoWindow stands for that case, so callers can store
// the result without a test of their own.
HWND MainWindowHandle()
{
    const IDBMainWindow* window = GetDBMainWindow();
    return window ? window->MainWindowHandle() : kNoWindow;
}

// Fills in what every event item needs whichever way it is sent. It must run before the item is
// moved into a queue, since the caller's pointer is empty after that.
void Address(TEventLogWriterQI& item)
{
    item.MainWindow = MainWindowHandle();
    item.RpsIsLive = RpsListLiveCheck();
}

}  // namespace

// Shared last step for the events that belong to one rpsId. The caller tests CanQueueLogItem()
// before it builds the item, because nothing here tests it again. The item must not be null, and
// ownership passes on to the writer queue. The result is whatever QueueWriter returns, narrowed to
// int; the -1 for a refused event comes from the callers.
int TDBQueuer::QueueEvent(std::unique_ptr<TEventLogWriterQI> item, IEventAlarm* alarm, bool updateLatest,
                          int recordNumber, int groupId)
{
    item->SetAlarm(alarm);
    item->UpdateLatestNumber = updateLatest;
    item->RecordNumber = recordNumber;
    item->GroupId = groupId;
    Address(*item);
    // The move comes last: every field has to be set by now, as the item can no longer be reached
    // from here.
    return static_cast<int>(QueueWriter(std::move(item)));
}

// Path for events that concern the program and not one rpsId, which is why the item gets 0 as its
// id. It bypasses QueueEvent, so the alarm, record number, group and update flag stay as the
// item's constructor left them.
int TDBQueuer::QueueApplicationEvent(std::uint8_t eventType, const QString& note, bool withUser)
{
    // Tested first, so a refused event builds no item and looks up no user; the caller sees -1.
    if (!CanQueueLogItem())
        return -1;
    auto item = std::make_unique<TEventLogWriterQI>(0, eventType, Now(), withUser ? User() : QString());
    item->SetNote(note);
    Address(*item);
    return static_cast<int>(QueueWriter(std::move(item)));
}

// The only application event queued with withUser false, so its user name is an empty string.
int TDBQueuer::LogApplicationStartup(const QString& note)
{
    return QueueApplicationEvent(etStartup, note, false);
}

int TDBQueuer::LogApplicationShutdown(const QString& note)
{
    return QueueApplicationEvent(etShutdown, note);
}

int TDBQueuer::LogUserLogon(const QString& note)
{
    return QueueApplicationEvent(etUserLogon, note);
}

int TDBQueuer::LogUserLogoff(const QString& note)
{
    return QueueApplicationEvent(etUserLogoff, note);
}

int TDBQueuer::LogCommsSuspended()
{
    return QueueApplicationEvent(etCommsSuspended, QString());
}

int TDBQueuer::LogCommsResumed()
{
    return QueueApplicationEvent(etCommsResumed, QString());
}

int TDBQueuer::LogDatabaseReset()
{
    return QueueApplicationEvent(etDatabaseReset, QString());
}

// Chooses between two routes. With the database ready, the item goes straight to AddItem and
// CanQueueLogItem() is not consulted; otherwise it takes the ordinary queue, where it can still be
// refused with -1. For example, entering = true gives type 34 and false gives 35, on either route.
int TDBQueuer::LogSleepState(bool entering)
{
    const std::uint8_t type = entering ? etSleep : etWakeUp;
    // While the database is away there is nothing to write to at once: the event waits with the
    // others instead of being lost.
    if (!CheckReady())
        return QueueApplicationEvent(type, QString());
    // On the synchronous executor: the machine may sleep before the writer thread would get to it.
    auto item = std::make_unique<TEventLogWriterQI>(0, type, Now(), User());
    // This route skips QueueApplicationEvent, so the window and live check have to be filled in
    // here as well.
    Address(*item);
    return static_cast<int>(GetDBAccess().AddItem(std::move(item)));
}

int TDBQueuer::LogSystemAlarm(int rpsId, std::uint8_t stateId, bool updateLatest, int recordNumber,
                              IEventAlarm* alarm, int groupId, const QString& description, std::uint8_t priorityId,
                              int alarmNumber, TDateTime timeStamp, int memberRpsId)
{
    if (!CanQueueLogItem())
        return -1;
    auto item = std::make_unique<TSystemAlarmQI>(rpsId, etSystemAlarm, timeStamp, User(), stateId, alarmNumber,
                                                 priorityId, Cut(description));
    // QueueEvent has no parameter for the member id, so it is set before the item is handed over.
    item->MemberRpsId = memberRpsId;
    return QueueEvent(std::move(item), alarm, updateLatest, recordNumber, groupId);
}

// Only turns the urgent flag into a priority id; the queue test and the cutting of the description
// happen in LogSystemAlarm.
int TDBQueuer::LogSystemAlarmByUrgency(int rpsId, std::uint8_t stateId, bool updateLatest, int recordNumber,
                                       IEventAlarm* alarm, int groupId, const QString& description, bool urgent,
                                       int alarmNumber, TDateTime timeStamp, int memberRpsId)
{
    return LogSystemAlarm(rpsId, stateId, updateLatest, recordNumber, alarm, groupId, description, PriorityOf(urgent),
                          alarmNumber, timeStamp, memberRpsId);
}

// Derives updateLatest from the record number, where -1 means there is none: record 57 gives true,
// -1 gives false. The group is fixed at 0.
int TDBQueuer::LogDeviceSystemAlarm(int rpsId, std::uint8_t stateId, IEventAlarm* alarm, int recordNumber,
                                    const QString& description, bool urgent, int alarmNumber, TDateTime timeStamp)
{
    return LogSystemAlarmByUrgency(rpsId, stateId, recordNumber != -1, recordNumber, alarm, 0, description, urgent,
                                   alarmNumber, timeStamp);
}

// Unlike LogSystemAlarm, this hands the urgent flag to the item as it is, without turning it into
// a priority id. Only the description is cut; position goes in at full length.
int TDBQueuer::LogRectifierAlarm(int rpsId, std::uint8_t stateId, bool updateLatest, int recordNumber,
                                 IEventAlarm* alarm, const QString& description, const QString& position, bool urgent,
                                 int alarmNumber, TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TRectifierAlarmQI>(rpsId, etRectifierAlarm, timeStamp, User(), stateId,
                                                          alarmNumber, urgent, position, Cut(description)),
                      alarm, updateLatest, recordNumber);
}

// Carries no text or state of its own: the type number is all that sets it apart from
// LogAlarmReconnected, which builds the same item class.
int TDBQueuer::LogAlarmIsolated(int rpsId, IEventAlarm* alarm, bool updateLatest, int recordNumber,
                                TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TEventLogWriterQI>(rpsId, etAlarmIsolated, timeStamp, User()), alarm,
                      updateLatest, recordNumber);
}

int TDBQueuer::LogAlarmReconnected(int rpsId, IEventAlarm* alarm, bool updateLatest, int recordNumber,
                                   TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TEventLogWriterQI>(rpsId, etAlarmReconnected, timeStamp, User()), alarm,
                      updateLatest, recordNumber);
}

int TDBQueuer::LogControlFunction(int rpsId, std::uint8_t stateId, bool updateLatest, int recordNumber,
                                  IEventAlarm* alarm, const QString& description, std::uint8_t initiatedFrom,
                                  TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TControlFunctionQI>(rpsId, etControlFunction, timeStamp, User(), stateId,
                                                           initiatedFrom, Cut(description)),
                      alarm, updateLatest, recordNumber);
}

int TDBQueuer::LogConfigChange(int rpsId, std::uint8_t initiatedFrom, bool updateLatest, int recordNumber,
                               IEventAlarm* alarm, int groupId, const QString& newValue, const QString& oldValue,
                               const QString& configItem, TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    // The item takes the old value before the new one, the reverse of this method's parameters.
    // All three texts are QStrings, so a swap would compile without complaint.
    return QueueEvent(std::make_unique<TConfigChangeQI>(rpsId, etConfigChange, timeStamp, User(), initiatedFrom,
                                                        configItem, oldValue, newValue),
                      alarm, updateLatest, recordNumber, groupId);
}

// Recorded as a configuration change with a fixed item name and empty old and new values, so it
// shares that method's queue test. A record number of -1 leaves updateLatest false.
int TDBQueuer::LogRealTimeClockSet(int rpsId, int recordNumber, TDateTime timeStamp)
{
    return LogConfigChange(rpsId, kInitiatedFromLocalSystem, recordNumber != -1, recordNumber, nullptr, 0, QString(),
                           QString(), QStringLiteral("Real Time Clock Set"), timeStamp);
}

int TDBQueuer::LogMonitorReset(int rpsId, IEventAlarm* alarm, bool updateLatest, int recordNumber,
                               TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TEventLogWriterQI>(rpsId, etMonitorReset, timeStamp, User()), alarm,
                      updateLatest, recordNumber);
}

// Takes no time stamp or record number: the event is stamped with the current time, and
// QueueEvent's default arguments supply the rest.
int TDBQueuer::LogCommsEnabled(int rpsId)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TEventLogWriterQI>(rpsId, etCommsEnabled, Now(), User()));
}

int TDBQueuer::LogCommsDisabled(int rpsId)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TEventLogWriterQI>(rpsId, etCommsDisabled, Now(), User()));
}

int TDBQueuer::LogCommsDisabled(int rpsId, const QString& note)
{
    if (!CanQueueLogItem())
        return -1;
    auto item = std::make_unique<TEventLogWriterQI>(rpsId, etCommsDisabled, Now(), User());
    // The note is set on the item before the move, since QueueEvent does not take one.
    item->SetNote(note);
    return QueueEvent(std::move(item));
}

int TDBQueuer::LogLoggedChannelChange(int rpsId, int groupId, int recordNumber, int sourceRpsId,
                                      std::uint8_t channelType, int channelNumber, std::uint8_t newState,
                                      const QString& alphaLabel, TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    // The constructor wants label, state, number, type and source, nearly the reverse of the
    // parameter order here. These are integers that convert into each other, so check the order by
    // eye when changing it.
    return QueueEvent(std::make_unique<TLoggedChannelChangeQI>(rpsId, etLoggedChannelChange, timeStamp, User(),
                                                               alphaLabel, newState, channelNumber, channelType,
                                                               sourceRpsId),
                      nullptr, false, recordNumber, groupId);
}

// As with configuration changes, the item takes the old value before the new one although the
// parameters arrive the other way round. The member id is set separately, before the hand-over.
int TDBQueuer::LogRealtimeChange(int rpsId, const QString& realtimeItem, bool updateLatest, int recordNumber,
                                 IEventAlarm* alarm, int groupId, const QString& newValue, const QString& oldValue,
                                 TDateTime timeStamp, int memberRpsId)
{
    if (!CanQueueLogItem())
        return -1;
    auto item = std::make_unique<TRealtimeChangeQI>(rpsId, etRealtimeChange, timeStamp, User(), realtimeItem, oldValue,
                                                    newValue);
    item->MemberRpsId = memberRpsId;
    return QueueEvent(std::move(item), alarm, updateLatest, recordNumber, groupId);
}

// No alarm is attached, and the record number decides the update flag: 12 marks it for update, -1
// does not.
int TDBQueuer::LogMorraSystemRestart(int rpsId, int recordNumber, TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TEventLogWriterQI>(rpsId, etMorraSystemRestart, timeStamp, User()), nullptr,
                      recordNumber != -1, recordNumber);
}

int TDBQueuer::LogConfigDatabaseInitialised(int rpsId, int recordNumber, TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TEventLogWriterQI>(rpsId, etConfigDatabaseInitialised, timeStamp, User()),
                      nullptr, recordNumber != -1, recordNumber);
}

int TDBQueuer::LogStringBlocAlarm(int rpsId, std::uint8_t stateId, IEventAlarm* alarm, int recordNumber, int bloc,
                                  int string, const QString& description, bool urgent, int alarmNumber,
                                  TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    // The item takes string before bloc, while this method receives bloc first. Both are plain
    // ints, so nothing but the order tells them apart.
    return QueueEvent(std::make_unique<TMorraStringBlocAlarm>(rpsId, timeStamp, User(), stateId, alarmNumber, urgent,
                                                              Cut(description), string, bloc),
                      alarm, recordNumber != -1, recordNumber);
}

// Differs from LogPartialDischargeComplete only in the item class, which alone tells the two
// events apart, as no type number is passed.
int TDBQueuer::LogFullDischargeComplete(int rpsId, int string, int recordNumber, TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TFullDischargeCompeteQI>(rpsId, timeStamp, User(), string), nullptr,
                      recordNumber != -1, recordNumber);
}

int TDBQueuer::LogPartialDischargeComplete(int rpsId, int string, int recordNumber, TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TPartDischargeCompeteQI>(rpsId, timeStamp, User(), string), nullptr,
                      recordNumber != -1, recordNumber);
}

// The record number sits between string and bloc in the parameters, while the item takes string
// and bloc side by side.
int TDBQueuer::LogDischargeTableInitialised(int rpsId, int string, int recordNumber, int bloc, TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TDischargeTableInitQI>(rpsId, timeStamp, User(), string, bloc), nullptr,
                      recordNumber != -1, recordNumber);
}

// Carries a state and an urgency but no alarm object, so QueueEvent gets nullptr. The caller
// decides updateLatest; it is not derived from the record number.
int TDBQueuer::LogSummaryAlarm(int rpsId, std::uint8_t stateId, bool updateLatest, int recordNumber, bool urgent,
                               TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TSummaryAlarmQI>(rpsId, etSummaryAlarm, timeStamp, User(), stateId, urgent),
                      nullptr, updateLatest, recordNumber);
}

// The update flag is always true here, whatever the record number, unlike the methods that compare
// it with -1.
int TDBQueuer::LogRCPCommand(int rpsId, const QString& description, int recordNumber, TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TRCPCommandQI>(rpsId, timeStamp, User(), Cut(description)), nullptr, true,
                      recordNumber);
}

int TDBQueuer::LogDatabaseUpdated(int rpsId, int recordNumber, TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TEventLogWriterQI>(rpsId, etDatabaseUpdated, timeStamp, User()), nullptr, true,
                      recordNumber);
}

// The record number travels with the item, but the update flag is fixed at false: with record 12,
// RecordNumber is 12 and UpdateLatestNumber stays false.
int TDBQueuer::LogLogsCleared(int rpsId, IEventAlarm* alarm, int recordNumber, TDateTime timeStamp)
{
    if (!CanQueueLogItem())
        return -1;
    return QueueEvent(std::make_unique<TEventLogWriterQI>(rpsId, etLogsCleared, timeStamp, User()), alarm, false,
                      recordNumber);
}

// Queues a token with no event data, so it goes directly to QueueWriter and only the window handle
// is filled in. It obeys the same CanQueueLogItem() test as the events and returns -1 when
// refused.
int TDBQueuer::SendEventUpdates()
{
    if (!CanQueueLogItem())
        return -1;
    auto item = std::make_unique<TSendEventUpdatesQI>();
    item->MainWindow = MainWindowHandle();
    return static_cast<int>(QueueWriter(std::move(item)));
}

// Built like SendEventUpdates, but tied to one rpsId. The window handle is read now, not when the
// token is processed.
int TDBQueuer::RefreshDataLogForms(int rpsId)
{
    if (!CanQueueLogItem())
        return -1;
    auto item = std::make_unique<TRefreshDatalogFormQI>(rpsId);
    item->MainWindow = MainWindowHandle();
    return static_cast<int>(QueueWriter(std::move(item)));
}

}  // namespace ovd
