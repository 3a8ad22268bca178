#pragma once
// The event-log writers: one item per event, writing the EventLog row and, in the detail classes,
// the detail row keyed by it; and the two tokens that follow writers through the background queue
// and tell the main window to refresh its log views once the thread reaches them.
//
// An event of a device that has left the RPS list is not written, an event uploaded from a device
// log is not written twice, and the events of one alarm share one note: the first gets a new note
// id, which goes back to the alarm on the main thread when the item completes. Events of the alarm
// queued before that (while the database is away, or in a quick burst) take the same id on the writer
// thread.

#include "core/DateTime.h"
#include "db/DBQueueItem.h"
#include "platform/Messages.h"
#include "platform/WindowHandle.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace ovd {

class IEventAlarm;

// Asked on the writer thread whether a device is still in the RPS list.
using TRpsLiveCheck = std::function<bool(int rpsId)>;

// The state ids of alarms and processes, the priorities and the initiators of the detail rows.
constexpr std::uint8_t kEventStateActive = 1;
constexpr std::uint8_t kEventStateInactive = 2;
constexpr std::uint8_t kEventStateAcknowledged = 3;
constexpr std::uint8_t kPriorityUrgent = 3;
constexpr std::uint8_t kPriorityNonUrgent = 5;
constexpr std::uint8_t kInitiatedFromLocalSystem = 2;

inline std::uint8_t PriorityOf(bool urgent)
{
    return urgent ? kPriorityUrgent : kPriorityNonUrgent;
}

class TEventLogWriterQI : public TDBQIWriter {
public:
    TEventLogWriterQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId);

    int RpsId;
    QString UserId;
    TDateTime TimeStamp;
    std::uint8_t EventTypeId;
    QString Note;
    int GroupId = 0;
    int RecordNumber = -1;
    bool UpdateLatestNumber = false;
    // The Pontal member whose log numbered a record stored as a row of its Pontal (RpsId), 0 for
    // none: the Pontal's rows hold every member's numbers, so the member's own latest number moves
    // and tells which of its records are stored.
    int MemberRpsId = 0;
    int NoteId = -1;
    int EventId = 0;
    // The alarm's handle, 0 for none: the alarm itself may be gone by the time the item completes.
    std::uint64_t AlarmHandle = 0;

    // Set by whoever queues the item, on the main thread. Without a check every device counts as live.
    TRpsLiveCheck RpsIsLive;
    HWND MainWindow = kNoWindow;

    // Takes the alarm's note id and note text; the new note id goes back to it, if it is still
    // listed, when the item completes.
    void SetAlarm(IEventAlarm* alarm);
    void SetNote(const QString& note) { Note = note; }

    // Entries uploaded from a device go: the next upload fetches them again.
    bool IsDiscardable() const override { return RecordNumber >= 0; }
    // Events queued one after another are written in one transaction.
    bool SharesTransaction() const override { return true; }

protected:
    void DoQuery(TIBSQL& sql) override;
    void Committed() override;
    virtual void InsertEvent(TIBSQL& sql);
    virtual void WriteDetails(TIBSQL&) {}

private:
    void HandNoteIdToAlarm() const;
    bool FNewNoteId = false;
    // The note id of the alarm that the first of its waiting events makes, shared by the others; 0
    // until made. Written and read on the writer thread only.
    std::shared_ptr<std::atomic<int>> FAlarmNote;
};

class TSystemAlarmQI : public TEventLogWriterQI {
public:
    TSystemAlarmQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId, std::uint8_t stateId,
                   int alarmNumber, std::uint8_t priorityId, QString description);
    std::uint8_t StateId;
    int AlarmNumber;
    std::uint8_t PriorityId;
    QString Description;

protected:
    void WriteDetails(TIBSQL& sql) override;
};

class TRectifierAlarmQI : public TEventLogWriterQI {
public:
    TRectifierAlarmQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId, std::uint8_t stateId,
                      int alarmNumber, bool urgent, QString position, QString description);
    std::uint8_t StateId;
    int AlarmNumber;
    bool Urgent;
    QString Position;
    QString Description;

protected:
    void WriteDetails(TIBSQL& sql) override;
};

class TControlFunctionQI : public TEventLogWriterQI {
public:
    TControlFunctionQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId, std::uint8_t stateId,
                       std::uint8_t initiatedFrom, QString description);
    std::uint8_t StateId;
    std::uint8_t InitiatedFrom;
    QString Description;

protected:
    void WriteDetails(TIBSQL& sql) override;
};

class TConfigChangeQI : public TEventLogWriterQI {
public:
    TConfigChangeQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId,
                    std::uint8_t initiatedFrom, QString configItem, QString oldValue, QString newValue);
    std::uint8_t InitiatedFrom;
    QString ConfigItem;
    QString OldValue;
    QString NewValue;

protected:
    void WriteDetails(TIBSQL& sql) override;
};

class TRealtimeChangeQI : public TEventLogWriterQI {
public:
    TRealtimeChangeQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId, QString realtimeItem,
                      QString oldValue, QString newValue);
    QString RealtimeItem;
    QString OldValue;
    QString NewValue;

protected:
    void WriteDetails(TIBSQL& sql) override;
};

class TLoggedChannelChangeQI : public TEventLogWriterQI {
public:
    TLoggedChannelChangeQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId,
                           QString alphaLabel, std::uint8_t newState, int channelNumber, std::uint8_t channelType,
                           int sourceRpsId);
    QString AlphaLabel;
    std::uint8_t NewState;
    int ChannelNumber;
    std::uint8_t ChannelType;
    int SourceRpsId;

protected:
    void WriteDetails(TIBSQL& sql) override;
};

class TSummaryAlarmQI : public TEventLogWriterQI {
public:
    TSummaryAlarmQI(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId, std::uint8_t stateId,
                    bool urgent);
    std::uint8_t StateId;
    bool Urgent;

protected:
    void WriteDetails(TIBSQL& sql) override;
};

class TRCPCommandQI : public TEventLogWriterQI {
public:
    static constexpr std::uint8_t kEventType = 31;
    TRCPCommandQI(int rpsId, TDateTime timeStamp, QString userId, QString description);
    QString Description;

protected:
    void WriteDetails(TIBSQL& sql) override;
};

// A string or bloc alarm of a battery monitor.
class TMorraStringBlocAlarm : public TEventLogWriterQI {
public:
    static constexpr std::uint8_t kEventType = 24;
    TMorraStringBlocAlarm(int rpsId, TDateTime timeStamp, QString userId, std::uint8_t stateId, int alarmNumber,
                          bool urgent, QString description, int string, int bloc);
    std::uint8_t StateId;
    int AlarmNumber;
    bool Urgent;
    QString Description;
    int String;
    int Bloc;

protected:
    void WriteDetails(TIBSQL& sql) override;
};

// A battery monitor's event about one string, or one bloc of it; the descendants fix the event type.
class TMorraSystemEvent : public TEventLogWriterQI {
public:
    int String;
    int Bloc;

protected:
    TMorraSystemEvent(int rpsId, std::uint8_t eventTypeId, TDateTime timeStamp, QString userId, int string, int bloc);
    void WriteDetails(TIBSQL& sql) override;
};

class TFullDischargeCompeteQI : public TMorraSystemEvent {
public:
    static constexpr std::uint8_t kEventType = 27;
    TFullDischargeCompeteQI(int rpsId, TDateTime timeStamp, QString userId, int string);
};

class TPartDischargeCompeteQI : public TMorraSystemEvent {
public:
    static constexpr std::uint8_t kEventType = 28;
    TPartDischargeCompeteQI(int rpsId, TDateTime timeStamp, QString userId, int string);
};

class TDischargeTableInitQI : public TMorraSystemEvent {
public:
    static constexpr std::uint8_t kEventType = 29;
    TDischargeTableInitQI(int rpsId, TDateTime timeStamp, QString userId, int string, int bloc);
};

// The tokens use no transaction and leave the executor's failure count alone.
class TRefreshTokenQI : public TDBQueueItem {
public:
    HWND MainWindow = kNoWindow;
    void Execute(TIBDatabase&) override;
    bool IsDatabaseItem() const override { return false; }
    bool IsDiscardable() const override { return true; }
    bool FollowsWrites() const override { return true; }

protected:
    virtual void Message(unsigned& msg, WParam& wParam) const = 0;
};

// One outstanding batch of event-log updates is complete.
class TSendEventUpdatesQI : public TRefreshTokenQI {
protected:
    void Message(unsigned& msg, WParam& wParam) const override;
};

// The data-log views of one device are out of date.
class TRefreshDatalogFormQI : public TRefreshTokenQI {
public:
    explicit TRefreshDatalogFormQI(int rpsId) : RpsId(rpsId) {}
    const int RpsId;

protected:
    void Message(unsigned& msg, WParam& wParam) const override;
};

}  // namespace ovd
