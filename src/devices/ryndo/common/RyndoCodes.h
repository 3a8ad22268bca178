#pragma once
// The code tables the Gelvo, Hesta, Kemba and Jarol report with, each model's row in one place:
// the channel states and alarm-state values that count as active (and held), the grades their
// alarms carry, and the severity names of the severity-graded interfaces. The channels show a
// grade as the Pontal's alarm state (0 none .. 8 critical); the alarm elements as a severity.

#include <QString>
#include <span>

namespace ovd {

class TMibObject;

// Whose codes a channel or alarm state reads.
enum class TRyndoGrading { Gelvo, Hesta, Kemba, Jarol };

struct TRyndoStateCodes {
    TRyndoGrading Grading;
    // Channel states (analogue states, digital inputs, alarm channels) that count as active.
    std::span<const int> ActiveChannelStates;
    // Values of an alarm-state cell that count as active, and the one that means held.
    std::span<const int> ActiveAlarmStates;
    int HeldAlarmState;
};

// The row of the grading.
const TRyndoStateCodes& RyndoStateCodesOf(TRyndoGrading grading);

bool RyndoChannelStateIsActive(TRyndoGrading grading, int state);
bool RyndoAlarmStateIsActive(TRyndoGrading grading, int value);
bool RyndoAlarmStateIsHeld(TRyndoGrading grading, int value);

// A grade as the Pontal's alarm state; 0 (None) for a grade it does not know or not read yet.
int RyndoAlarmStateOf(TRyndoGrading grading, const TMibObject* grade);
// A severity name ("Critical" .. "Disabled", any case) as the Pontal's alarm state; 0 otherwise.
int RyndoAlarmStateOfSeverityText(const QString& text);
// A severity name as an alarm's severity (asCritical .. asNonUrgent); 5 for any other.
int RyndoSeverityOfText(const QString& text);
// A severity level (1 critical, 2 major, 3 minor) as an alarm's severity; 5 for any other.
int RyndoSeverityOfLevel(int level);
// The Gelvo's urgency grade that makes an alarm urgent.
constexpr int kGelvoUrgent = 41;

}  // namespace ovd
