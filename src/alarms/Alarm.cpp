/*
 * Carries an alarm from activation through deactivation and acknowledgement to the point where it
 * frees itself. A step changes the flags, then queues a database row through the subclass if one
 * is wanted, then updates the global alarm list. The order matters because the rows take their
 * state and time from the flags. Deactivating, acknowledging or removing an alarm can delete it,
 * so callers must not touch it afterwards. The subclasses differ in their description, in the rows
 * they write and, for the pontal, in how their node is found.
 */
#include "alarms/Alarm.h"

#include "alarms/AlarmBehaviour.h"
#include "alarms/AlarmList.h"
#include "app/model/GroupNameList.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/Node.h"
#include "devices/framework/NodeTreeServices.h"
#include "devices/framework/Rps.h"

#include <array>

namespace ovd {
namespace {

// State ids of the database rows. StateId returns only the first two; acknowledgement rows pass
// the third directly.
constexpr std::uint8_t kStateActive = 1;
constexpr std::uint8_t kStateInactive = 2;
constexpr std::uint8_t kStateAcknowledged = 3;
// Stands in the acknowledgement rows, which have no record number to give.
constexpr int kNoRecord = -1;
constexpr int kNoteSummaryLength = 50;

// By severity 0..5.
struct TSeverityRow {
    std::uint8_t PriorityId;
    std::uint8_t UnacknowledgedImage;
    std::uint8_t AcknowledgedImage;
};
// Priority ids run one ahead of severities: severity 0 has id 1, "Critical". The last row breaks
// the pattern with id 0, "Unknown".
constexpr std::array<TSeverityRow, 6> kSeverities{{
    {.PriorityId = 1, .UnacknowledgedImage = 6, .AcknowledgedImage = 3},  // Critical
    {.PriorityId = 2, .UnacknowledgedImage = 5, .AcknowledgedImage = 2},  // Major
    {.PriorityId = 3, .UnacknowledgedImage = 5, .AcknowledgedImage = 2},  // Urgent
    {.PriorityId = 4, .UnacknowledgedImage = 4, .AcknowledgedImage = 1},  // Minor
    {.PriorityId = 5, .UnacknowledgedImage = 4, .AcknowledgedImage = 1},  // Non-Urgent
    {.PriorityId = 0, .UnacknowledgedImage = 0, .AcknowledgedImage = 0},  // without severity
}};

// By priority id; the database's names, not translated.
constexpr std::array<const char*, 6> kPriorityNames{"Unknown", "Critical", "Major", "Urgent", "Minor", "Non-Urgent"};
// By alarm type.
constexpr std::array<const char*, 5> kAlarmTypeNames{"System", "Rectifier", "String", "Bloc", "Battery"};

// A severity outside the table, such as -1 or 6, gets the row of kSeverityWithoutState, so callers
// need no range check.
const TSeverityRow& SeverityRow(int severity)
{
    return kSeverities[severity >= 0 && severity < static_cast<int>(kSeverities.size()) ? severity
                                                                                        : kSeverityWithoutState];
}

// Never given twice in a run: a freed alarm's handle then finds nothing.
std::uint64_t NextAlarmHandle()
{
    static std::uint64_t last = 0;
    return ++last;
}

// Cuts to 50 characters first and then at the first carriage return, so "Checked\rAll fine"
// becomes "Checked...". A long first line is cut without the dots.
QString NoteSummaryOf(const QString& note)
{
    QString summary = note.left(kNoteSummaryLength);
    const qsizetype cr = summary.indexOf(QLatin1Char('\r'));
    if (cr >= 0)
        summary = summary.left(cr) + QStringLiteral("...");
    return summary;
}

}  // namespace

std::uint8_t PriorityIdOf(int severity)
{
    return SeverityRow(severity).PriorityId;
}

QString SeverityNameOf(int severity)
{
    return QString::fromLatin1(kPriorityNames[PriorityIdOf(severity)]);
}

// Image 0 means that nothing is left to show. At severity 1 an open alarm has image 5, and 2 once
// acknowledged or masked; an inactive one nobody acknowledged keeps 5.
std::uint8_t StateImageIndexOf(int severity, bool active, bool acknowledged, bool masked)
{
    if (!active && (acknowledged || masked))
        return 0;
    const TSeverityRow& row = SeverityRow(severity);
    return acknowledged || masked ? row.AcknowledgedImage : row.UnacknowledgedImage;
}

TAlarm::TAlarm(TRps& rps, int alarmId) : FRps(rps), FAlarmId(alarmId), FHandle(NextAlarmHandle()) {}

TAlarm::~TAlarm() = default;

// The summary is derived here, so a note set past this method would leave it stale.
void TAlarm::SetNote(const QString& note)
{
    FNote = note;
    FNoteSummary = NoteSummaryOf(note);
}

std::uint8_t TAlarm::GetStateImageIndex() const
{
    return StateImageIndexOf(FSeverity, FActive, FAcknowledged, FMasked);
}

// The type is used as the index, so it must stay within 0 to 4; a new alarm type needs its name in
// the table.
QString TAlarm::GetAlarmTypeName() const
{
    return QString::fromLatin1(kAlarmTypeNames[GetAlarmType()]);
}

// Throws before changing anything if the alarm is already active. The activation time is not set
// here, so it must be in place before a logged call.
void TAlarm::Activate(bool log, int recordNumber, bool notify)
{
    if (FActive)
        throw EActivateAlarm(Format(QStringLiteral("Activating alarm '%s' but it's already active."), {GetDescription()}));
    // Masking silences the notification only; the alarm is still logged and listed.
    if (FMasked)
        notify = false;
    FActive = true;
    if (log)
        LogStateChange(recordNumber);
    // An alarm that was deactivated but kept for acknowledgement is still in the list, so it is
    // reported as changed and not added twice.
    if (FInList) {
        GetGlobalAlarmList().AlarmChanged(*this, notify);
    } else {
        FInList = true;
        GetGlobalAlarmList().Add(*this, notify);
    }
}

// The deactivation time must be set before a logged call, as the row takes it from StateTime.
void TAlarm::Deactivate(bool log, int recordNumber)
{
    if (!FActive)
        throw EDeactivateAlarm(Format(QStringLiteral("Deactivating alarm '%s' but it's not active."), {GetDescription()}));
    FActive = false;
    if (log)
        LogStateChange(recordNumber);
    TAlarmList& list = GetGlobalAlarmList();
    // Lower numbers are more severe. With a threshold of 3, severities 0 to 2 stay listed until
    // acknowledged, while 3 and above go at once.
    if (!FAcknowledged && !FMasked && FSeverity < list.ClearThreshold() && !FRps.ShuttingDown)
        list.AlarmChanged(*this, true);
    else
        RemoveFromListsAndFree();
}

// Setting the flag first makes Deactivate take its removing branch whatever the severity. No
// acknowledgement row is written.
void TAlarm::DeactivateAndRemove(bool log, int recordNumber)
{
    FAcknowledged = true;
    Deactivate(log, recordNumber);
}

// The row is queued before the branch because the alarm may be gone after it. An active alarm
// stays listed until it is deactivated.
void TAlarm::Acknowledge()
{
    FAcknowledged = true;
    LogAcknowledged();
    if (FActive)
        GetGlobalAlarmList().AlarmChanged(*this, false);
    else
        RemoveFromListsAndFree();
}

// Ends the alarm without a database row, whatever its state. The alarm must have been created with
// new.
void TAlarm::RemoveAndFree()
{
    if (FInList) {
        // While the application shuts down nobody is told, but the list must not keep a freed alarm.
        if (AlarmsApplicationShuttingDown())
            GetGlobalAlarmList().Forget(*this);
        else
            GetGlobalAlarmList().Remove(*this);
        FInList = false;
    }
    delete this;
}

// The end that Deactivate and Acknowledge reach. Unlike RemoveAndFree it does not ask whether the
// application is shutting down.
void TAlarm::RemoveFromListsAndFree()
{
    if (FInList) {
        GetGlobalAlarmList().Remove(*this);
        FInList = false;
    }
    delete this;
}

// Joins location and name into a path: "North" and "RPS 4" give "North\RPS 4". Null when there is
// no tree.
TNode* TAlarm::GetNode() const
{
    INodeTree* tree = GetNodeTree();
    return tree ? tree->FindNodeByPath(GetLocation() + QLatin1Char('\\') + GetRpsName()) : nullptr;
}

// Null without a node, or when its behaviour is of another type. The three getters below pass that
// null on, so their callers must check.
TNodeAlarmBehaviour* TAlarm::EffectiveBehaviour() const
{
    TNode* node = GetNode();
    return node ? dynamic_cast<TNodeAlarmBehaviour*>(node->GetEffectiveAlarmBehaviour()) : nullptr;
}

TAlarmBehaviour* TAlarm::GetSeverityBehaviour() const
{
    TNodeAlarmBehaviour* behaviour = EffectiveBehaviour();
    return behaviour ? &behaviour->ForSeverity(FSeverity) : nullptr;
}

// Points into the node's behaviour object, so the caller does not own it. The severity plays no
// part here.
TTrapBehaviour* TAlarm::GetTrapBehaviour() const
{
    TNodeAlarmBehaviour* behaviour = EffectiveBehaviour();
    return behaviour ? &behaviour->Trap : nullptr;
}

TCmdLineBehaviour* TAlarm::GetCmdLineBehaviour() const
{
    TNodeAlarmBehaviour* behaviour = EffectiveBehaviour();
    return behaviour ? &behaviour->CmdLine : nullptr;
}

int TAlarm::GetRpsId() const
{
    return FRps.RpsId;
}

QString TAlarm::GetRpsName() const
{
    return FRps.Name;
}

QString TAlarm::GetLocation() const
{
    return FRps.Location;
}

std::uint8_t TAlarm::StateId() const
{
    return FActive ? kStateActive : kStateInactive;
}

// Follows the active flag, so it gives the time of a change only once the flag has been switched.
TDateTime TAlarm::StateTime() const
{
    return FActive ? FActivationTime : FDeactivationTime;
}

// System alarms.

void TSystemAlarm::LogSystemRow(std::uint8_t stateId, int recordNumber, int groupId, const QString& text,
                                TDateTime time)
{
    // Group and text are parameters because a digital input also writes rows that differ from its
    // own fields.
    GetDBQueuer().LogSystemAlarm(GetRpsId(), stateId, true, recordNumber, this, groupId, text, GetPriorityId(),
                                 FAlarmId, time);
}

// The bloc comes before the string here, while the TBlocAlarm constructor takes the string first.
void TSystemAlarm::LogStringBlocRow(std::uint8_t stateId, int recordNumber, int bloc, int string, TDateTime time)
{
    GetDBQueuer().LogStringBlocAlarm(GetRpsId(), stateId, this, recordNumber, bloc, string, FDescription, IsUrgent(),
                                     FAlarmId, time);
}

void TSystemAlarm::LogStateChange(int recordNumber)
{
    LogSystemRow(StateId(), recordNumber, FGroupId, FDescription, StateTime());
}

// Uses the present time, since StateTime knows only activation and deactivation.
void TSystemAlarm::LogAcknowledged()
{
    LogSystemRow(kStateAcknowledged, kNoRecord, FGroupId, FDescription, NowDateTime());
}

TPontalAlarm::TPontalAlarm(TRps& pontal, int alarmId, int memberRpsId)
    : TSystemAlarm(pontal, alarmId), FMemberRpsId(memberRpsId)
{
}

// The location already ends at the group's node, so appending the name as the base class does
// would miss it.
TNode* TPontalAlarm::GetNode() const
{
    INodeTree* tree = GetNodeTree();
    return tree ? tree->FindNodeByPath(GetLocation()) : nullptr;
}

// Location "North", pontal "P1" and group "Room 2" give "North\P1\Room 2".
QString TPontalAlarm::GetLocation() const
{
    return FRps.Location + QLatin1Char('\\') + FRps.Name + QLatin1Char('\\') + GetGroupNameList().GetGroupName(FGroupId);
}

TDigitalInputAlarm::TDigitalInputAlarm(TRps& rps, int alarmId, int inputNumber)
    : TSystemAlarm(rps, alarmId), FInputNumber(inputNumber)
{
}

QString TDigitalInputAlarm::GetDescription() const
{
    return TranslateFormat(QStringLiteral("%s Digitial Input %d"), {FDescription, FInputNumber});
}

// Writes two rows: one under group 0 with the input number in the text, one under the alarm's own
// group with the bare description.
void TDigitalInputAlarm::LogStateChange(int recordNumber)
{
    LogSystemRow(StateId(), recordNumber, 0, GetDescription(), StateTime());
    LogSystemRow(StateId(), recordNumber, FGroupId, FDescription, StateTime());
}

void TDigitalInputAlarm::LogAcknowledged()
{
    LogSystemRow(kStateAcknowledged, kNoRecord, 0, GetDescription(), NowDateTime());
}

TStringAlarm::TStringAlarm(TRps& rps, int alarmId, int stringNumber)
    : TSystemAlarm(rps, alarmId), FStringNumber(stringNumber)
{
}

QString TStringAlarm::GetDescription() const
{
    return TranslateFormat(QStringLiteral("%s, String %d"), {FDescription, FStringNumber});
}

// Bloc 0 is passed because the alarm concerns a string and no single bloc.
void TStringAlarm::LogStateChange(int recordNumber)
{
    LogStringBlocRow(StateId(), recordNumber, 0, FStringNumber, StateTime());
}

void TStringAlarm::LogAcknowledged()
{
    LogStringBlocRow(kStateAcknowledged, kNoRecord, 0, FStringNumber, NowDateTime());
}

TBlocAlarm::TBlocAlarm(TRps& rps, int alarmId, int stringNumber, int blocNumber)
    : TSystemAlarm(rps, alarmId), FBlocNumber(blocNumber), FStringNumber(stringNumber)
{
}

QString TBlocAlarm::GetDescription() const
{
    return TranslateFormat(QStringLiteral("%s, String %d, Bloc %d"), {FDescription, FStringNumber, FBlocNumber});
}

void TBlocAlarm::LogStateChange(int recordNumber)
{
    LogStringBlocRow(StateId(), recordNumber, FBlocNumber, FStringNumber, StateTime());
}

void TBlocAlarm::LogAcknowledged()
{
    LogStringBlocRow(kStateAcknowledged, kNoRecord, FBlocNumber, FStringNumber, NowDateTime());
}

TRectifierAlarm::TRectifierAlarm(TRps& rps, int alarmId, int rectifierNumber, QString position)
    : TAlarm(rps, alarmId), FRectifierNumber(rectifierNumber), FPosition(std::move(position))
{
}

// The description is translated on its own before it goes into the sentence; LogRow stores it
// untranslated.
QString TRectifierAlarm::GetDescription() const
{
    return TranslateFormat(QStringLiteral("Rectifier %s %s"), {FPosition, TranslateText(FDescription)});
}

void TRectifierAlarm::LogRow(std::uint8_t stateId, int recordNumber, TDateTime time)
{
    GetDBQueuer().LogRectifierAlarm(GetRpsId(), stateId, true, recordNumber, this, FDescription, FPosition, IsUrgent(),
                                    FAlarmId, time);
}

void TRectifierAlarm::LogStateChange(int recordNumber)
{
    LogRow(StateId(), recordNumber, StateTime());
}

void TRectifierAlarm::LogAcknowledged()
{
    LogRow(kStateAcknowledged, kNoRecord, NowDateTime());
}

}  // namespace ovd
