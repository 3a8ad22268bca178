#pragma once
// One alarm condition of one device while the system knows of it: from the alarm element finding it
// active, through clearing and acknowledgement, until it is dropped. It writes its own event rows,
// enters and leaves the global and the device's alarm lists, and answers what the notifier, the
// views and the pages ask of it. Main thread only.
//
// Ownership: the creator owns a new alarm until it is activated; from then on the lists hold it and
// the alarm frees itself when it leaves them (Deactivate, DeactivateAndRemove, Acknowledge and
// RemoveAndFree may free it, so the caller must not touch it afterwards unless it knows that it stays
// listed).

#include "core/Exception.h"
#include "db/EventLogContext.h"
#include "devices/framework/AlarmServices.h"

#include <QString>
#include <cstdint>

namespace ovd {

class TAlarmBehaviour;
class TCmdLineBehaviour;
class TNode;
class TNodeAlarmBehaviour;
class TRps;
class TTrapBehaviour;

class EAlarmError : public Exception {
public:
    using Exception::Exception;
};
class EActivateAlarm : public EAlarmError {
public:
    using EAlarmError::EAlarmError;
};
class EDeactivateAlarm : public EAlarmError {
public:
    using EAlarmError::EAlarmError;
};

// Severity 5 is the state without severity some models report.
constexpr std::uint8_t kSeverityWithoutState = 5;
enum TAlarmType : int { atSystem = 0, atRectifier = 1, atString = 2, atBloc = 3, atBattery = 4 };

// The database's priority id of a severity (0 for one out of range) and its name.
std::uint8_t PriorityIdOf(int severity);
QString SeverityNameOf(int severity);
// 0 none, 1..3 acknowledged (or masked) minor, major, critical, 4..6 the same unacknowledged.
std::uint8_t StateImageIndexOf(int severity, bool active, bool acknowledged, bool masked);

class TAlarm : public IEventAlarm, public ISystemAlarm {
public:
    TAlarm(TRps& rps, int alarmId);
    ~TAlarm() override;
    TAlarm(const TAlarm&) = delete;
    TAlarm& operator=(const TAlarm&) = delete;

    // Raises EActivateAlarm when already active.
    void Activate(bool log, int recordNumber, bool notify) override;
    // Raises EDeactivateAlarm when not active; may free the alarm.
    void Deactivate(bool log, int recordNumber) override;
    // Always frees the alarm after logging the clearing.
    void DeactivateAndRemove(bool log, int recordNumber);
    // Writes the acknowledgement; frees the alarm when it is no longer active.
    void Acknowledge();
    // Frees the alarm without an event row.
    void RemoveAndFree();

    bool IsActive() const override { return FActive; }
    void SetSeverity(TAlarmSeverity severity) override { FSeverity = static_cast<std::uint8_t>(severity); }
    void SetSeverityValue(int severity) { FSeverity = static_cast<std::uint8_t>(severity); }
    void SetUrgent(bool urgent) { FSeverity = urgent ? asUrgent : asNonUrgent; }
    void SetActivationTime(TDateTime time) override { FActivationTime = time; }
    void SetDeactivationTime(TDateTime time) override { FDeactivationTime = time; }
    void SetDescription(const QString& text) override { FDescription = text; }
    void SetNote(const QString& note);
    void SetGroupId(int groupId) { FGroupId = groupId; }
    void SetMasked(bool masked) { FMasked = masked; }

    bool IsCritical() const { return FSeverity == asCritical; }
    bool IsMajor() const { return FSeverity == asMajor; }
    bool IsUrgent() const { return FSeverity == asUrgent; }
    bool IsMinor() const { return FSeverity == asMinor; }
    bool IsNonUrgent() const { return FSeverity == asNonUrgent; }

    std::uint8_t GetStateImageIndex() const;
    std::uint8_t GetPriorityId() const { return PriorityIdOf(FSeverity); }
    QString GetSeverityName() const { return SeverityNameOf(FSeverity); }
    QString GetAlarmTypeName() const;

    // The browser-tree node whose effective behaviour the alarm follows; null when none.
    virtual TNode* GetNode() const;
    // Parts of that node's effective behaviour; null without a node.
    TAlarmBehaviour* GetSeverityBehaviour() const;
    TTrapBehaviour* GetTrapBehaviour() const;
    TCmdLineBehaviour* GetCmdLineBehaviour() const;
    virtual QString GetDescription() const = 0;
    virtual TAlarmType GetAlarmType() const = 0;
    int GetRpsId() const;
    QString GetRpsName() const;
    virtual QString GetLocation() const;

    // IEventAlarm
    int NoteId() const override { return FNoteId; }
    void SetNoteId(int noteId) override { FNoteId = noteId; }
    QString Note() const override { return FNote; }
    std::uint64_t EventAlarmHandle() const override { return FHandle; }

    TRps& Rps() const { return FRps; }
    int AlarmId() const { return FAlarmId; }
    std::uint8_t Severity() const { return FSeverity; }
    bool Acknowledged() const { return FAcknowledged; }
    bool InList() const { return FInList; }
    bool Masked() const { return FMasked; }
    int GroupId() const { return FGroupId; }
    TDateTime ActivationTime() const { return FActivationTime; }
    TDateTime DeactivationTime() const { return FDeactivationTime; }
    const QString& DeviceDescription() const { return FDescription; }
    const QString& NoteSummary() const { return FNoteSummary; }

protected:
    // The activation or clearing row (by FActive), and the acknowledgement row.
    virtual void LogStateChange(int recordNumber) = 0;
    virtual void LogAcknowledged() = 0;
    // 1 active, 2 inactive, and the time of that change.
    std::uint8_t StateId() const;
    TDateTime StateTime() const;

    TRps& FRps;
    int FNoteId = -1;
    QString FNote;
    QString FNoteSummary;
    int FAlarmId;
    std::uint8_t FSeverity = asNonUrgent;
    bool FActive = false;
    bool FAcknowledged = false;
    bool FInList = false;
    TDateTime FActivationTime = 0;
    TDateTime FDeactivationTime = 0;
    int FGroupId = 0;
    bool FMasked = false;
    QString FDescription;

private:
    TNodeAlarmBehaviour* EffectiveBehaviour() const;
    // Out of both lists and freed.
    void RemoveFromListsAndFree();

    std::uint64_t FHandle;
};

// An alarm of the device itself, raised by every model; its event rows are system alarm rows.
class TSystemAlarm : public TAlarm {
public:
    using TAlarm::TAlarm;
    QString GetDescription() const override { return FDescription; }
    TAlarmType GetAlarmType() const override { return atSystem; }

protected:
    void LogStateChange(int recordNumber) override;
    void LogAcknowledged() override;
    void LogSystemRow(std::uint8_t stateId, int recordNumber, int groupId, const QString& text, TDateTime time);
    // The rows of the battery monitor's string and bloc alarms.
    void LogStringBlocRow(std::uint8_t stateId, int recordNumber, int bloc, int string, TDateTime time);
};

// An alarm of a member device that a Pontal reports; it belongs to the Pontal's channel group node.
class TPontalAlarm : public TSystemAlarm {
public:
    TPontalAlarm(TRps& pontal, int alarmId, int memberRpsId);
    TNode* GetNode() const override;
    QString GetLocation() const override;
    int MemberRpsId() const { return FMemberRpsId; }

private:
    int FMemberRpsId;
};

class TDigitalInputAlarm : public TSystemAlarm {
public:
    TDigitalInputAlarm(TRps& rps, int alarmId, int inputNumber);
    QString GetDescription() const override;
    int InputNumber() const { return FInputNumber; }

protected:
    // A row with the full text and no group, then the device's row with its group.
    void LogStateChange(int recordNumber) override;
    void LogAcknowledged() override;

private:
    int FInputNumber;
};

class TBatteryAlarm : public TSystemAlarm {
public:
    using TSystemAlarm::TSystemAlarm;
    TAlarmType GetAlarmType() const override { return atBattery; }
};

class TStringAlarm : public TSystemAlarm {
public:
    TStringAlarm(TRps& rps, int alarmId, int stringNumber);
    QString GetDescription() const override;
    TAlarmType GetAlarmType() const override { return atString; }
    int StringNumber() const { return FStringNumber; }

protected:
    void LogStateChange(int recordNumber) override;
    void LogAcknowledged() override;

private:
    int FStringNumber;
};

class TBlocAlarm : public TSystemAlarm {
public:
    TBlocAlarm(TRps& rps, int alarmId, int stringNumber, int blocNumber);
    QString GetDescription() const override;
    TAlarmType GetAlarmType() const override { return atBloc; }
    int StringNumber() const { return FStringNumber; }
    int BlocNumber() const { return FBlocNumber; }

protected:
    void LogStateChange(int recordNumber) override;
    void LogAcknowledged() override;

private:
    int FBlocNumber;
    int FStringNumber;
};

class TRectifierAlarm : public TAlarm {
public:
    TRectifierAlarm(TRps& rps, int alarmId, int rectifierNumber, QString position);
    // The device's text is translated before it is put in the template.
    QString GetDescription() const override;
    TAlarmType GetAlarmType() const override { return atRectifier; }
    int RectifierNumber() const { return FRectifierNumber; }
    const QString& Position() const { return FPosition; }

protected:
    void LogStateChange(int recordNumber) override;
    void LogAcknowledged() override;

private:
    void LogRow(std::uint8_t stateId, int recordNumber, TDateTime time);

    int FRectifierNumber;
    QString FPosition;
};

}  // namespace ovd
