/*
 * Turns the raw numbers and severity names the devices report into common answers: whether a state
 * counts as active or held, and which alarm state or severity a grade stands for. State questions
 * go to one row per grading, indexed by the enum's value. Numeric grades are searched in a short
 * list chosen by the grading, while severity names share one list that gives both the alarm state
 * and the severity. The tables are constant, so the functions keep no state and need no order of
 * calls; an unlisted value gives false, 0 or kSeverityWithoutState.
 */
#include "devices/ryndo/common/RyndoCodes.h"

#include "alarms/Alarm.h"
#include "devices/framework/AlarmServices.h"
#include "mib/MibObject.h"

#include <algorithm>

namespace ovd {
namespace {

constexpr int kGelvoActiveChannelStates[] = {156, 157, 158};
constexpr int kHestaActiveChannelStates[] = {1, 2, 3, 5};
constexpr int kJarolActiveChannelStates[] = {1, 2, 3, 4};
// Each alarm list is its model's channel list without the lowest value: 156 makes a Gelvo channel
// active but not a Gelvo alarm state. The held values are in neither list, so a held alarm does
// not count as active.
constexpr int kGelvoActiveAlarmStates[] = {157, 158};
constexpr int kHestaActiveAlarmStates[] = {2, 3, 5};
constexpr int kJarolActiveAlarmStates[] = {2, 3, 4};

// The Kemba reads the Hesta's states.
constexpr TRyndoStateCodes kStateCodes[] = {
    {.Grading = TRyndoGrading::Gelvo,
     .ActiveChannelStates = kGelvoActiveChannelStates,
     .ActiveAlarmStates = kGelvoActiveAlarmStates,
     .HeldAlarmState = 159},
    {.Grading = TRyndoGrading::Hesta,
     .ActiveChannelStates = kHestaActiveChannelStates,
     .ActiveAlarmStates = kHestaActiveAlarmStates,
     .HeldAlarmState = 4},
    {.Grading = TRyndoGrading::Kemba,
     .ActiveChannelStates = kHestaActiveChannelStates,
     .ActiveAlarmStates = kHestaActiveAlarmStates,
     .HeldAlarmState = 4},
    {.Grading = TRyndoGrading::Jarol,
     .ActiveChannelStates = kJarolActiveChannelStates,
     .ActiveAlarmStates = kJarolActiveAlarmStates,
     .HeldAlarmState = 5},
};

// Looked up by the grading's value.
static_assert([] {
    // A row out of enum order would hand one model another model's codes, so the build stops
    // instead.
    for (int i = 0; i < static_cast<int>(std::size(kStateCodes)); ++i)
        if (static_cast<int>(kStateCodes[i].Grading) != i)
            return false;
    return true;
}());

struct TGradeCode {
    int Grade;
    int AlarmState;
};
// The Gelvo's urgency grade.
constexpr TGradeCode kUrgencyGrades[] = {{40, 2}, {kGelvoUrgent, 6}, {42, 4}};
// The Kemba's and Jarol's severity grade.
constexpr TGradeCode kSeverityGrades[] = {{0, 1}, {1, 8}, {2, 7}, {3, 5}, {4, 3}};

struct TSeverityName {
    const char* Name;
    int AlarmState;
    int Severity;
};
constexpr TSeverityName kSeverityNames[] = {
    {"Critical", 8, asCritical}, {"Major", 7, asMajor},        {"Urgent", 6, asUrgent},
    {"Minor", 5, asMinor},       {"Non-Urgent", 4, asNonUrgent}, {"Warning", 3, kSeverityWithoutState},
    {"Event", 2, kSeverityWithoutState},   {"Disabled", 1, kSeverityWithoutState},
};

bool Holds(std::span<const int> codes, int value)
{
    return std::find(codes.begin(), codes.end(), value) != codes.end();
}

int AlarmStateOfGrade(std::span<const TGradeCode> grades, int grade)
{
    for (const TGradeCode& row : grades)
        if (row.Grade == grade)
            return row.AlarmState;
    return 0;
}

// The whole name has to match, so "urgent" finds Urgent and never Non-Urgent. The result points
// into the constant table and stays valid; it is null for an unknown name.
const TSeverityName* SeverityNamed(const QString& text)
{
    for (const TSeverityName& row : kSeverityNames)
        if (text.compare(QLatin1String(row.Name), Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

}  // namespace

const TRyndoStateCodes& RyndoStateCodesOf(TRyndoGrading grading)
{
    return kStateCodes[static_cast<int>(grading)];
}

bool RyndoChannelStateIsActive(TRyndoGrading grading, int state)
{
    return Holds(RyndoStateCodesOf(grading).ActiveChannelStates, state);
}

bool RyndoAlarmStateIsActive(TRyndoGrading grading, int value)
{
    return Holds(RyndoStateCodesOf(grading).ActiveAlarmStates, value);
}

bool RyndoAlarmStateIsHeld(TRyndoGrading grading, int value)
{
    return RyndoStateCodesOf(grading).HeldAlarmState == value;
}

// The Hesta's grade is read as text, the others' as a number. A Gelvo grade of 41 gives 6 and a
// Kemba grade of 1 gives 8, while a Kemba grade of 0 gives 1, which is not the same as the 0 for
// no grade.
int RyndoAlarmStateOf(TRyndoGrading grading, const TMibObject* grade)
{
    if (!grade || !grade->GetValueIsSet())
        return 0;
    switch (grading) {
    case TRyndoGrading::Hesta:
        return RyndoAlarmStateOfSeverityText(grade->GetValueAsString());
    case TRyndoGrading::Gelvo:
        return AlarmStateOfGrade(kUrgencyGrades, grade->GetIntegerValue());
    case TRyndoGrading::Kemba:
    case TRyndoGrading::Jarol:
        return AlarmStateOfGrade(kSeverityGrades, grade->GetIntegerValue());
    }
    return 0;
}

int RyndoAlarmStateOfSeverityText(const QString& text)
{
    const TSeverityName* row = SeverityNamed(text);
    return row ? row->AlarmState : 0;
}

int RyndoSeverityOfText(const QString& text)
{
    const TSeverityName* row = SeverityNamed(text);
    return row ? row->Severity : kSeverityWithoutState;
}

// Levels reach only three severities; asUrgent and asNonUrgent come from names alone.
int RyndoSeverityOfLevel(int level)
{
    switch (level) {
    case 1:
        return asCritical;
    case 2:
        return asMajor;
    case 3:
        return asMinor;
    default:
        return kSeverityWithoutState;
    }
}

}  // namespace ovd
