#pragma once
// One alarm a Gelvo, Hesta, Kemba or Jarol device can report: the table cells of its state, its
// severity or urgency, its name or label and its channel group. The models differ only in which
// cells these are and how their values read, so one class serves every kind, set up by a table.

#include "devices/mini/MiniElement.h"
#include "devices/ryndo/common/RyndoCodes.h"

#include <QString>
#include <compare>

namespace ovd {

// How the severity object reads.
enum class TRyndoSeverityRule {
    Text,     // a severity name ("Critical", "Major", "Urgent", "Minor", "Non-Urgent")
    Level,    // 1 critical, 2 major, 3 minor
    Urgency,  // 41 urgent, anything else non-urgent
};

struct TRyndoAlarmStateKind {
    QString StateName;
    // The real-time poll list of the state cell: 1 or 2.
    int RealTimeList = 1;
    QString SeverityName;
    // The name or label cell; empty: the description is the text given at creation.
    QString NameName;
    // An editable cell read by its polled value (a label), else a configuration cell's display text.
    bool NameEditable = false;
    // Filled with the name ("High %s"); empty: the name as it stands.
    QString DescriptionFormat;
    // An editable cell of the group, or (GroupIsTable false) a plain editable object; empty: none.
    QString GroupName;
    bool GroupIsTable = true;
    // Added to the index to give the alarm id.
    int IdOffset = 1;
    TRyndoSeverityRule Severity = TRyndoSeverityRule::Text;
    // Whose values of the state cell count as active and held.
    TRyndoGrading Activity = TRyndoGrading::Hesta;

    std::weak_ordering operator<=>(const TRyndoAlarmStateKind&) const = default;
    bool operator==(const TRyndoAlarmStateKind&) const = default;
};

class TRyndoAlarmState : public TMiniElement {
public:
    TRyndoAlarmState(TMiniRps& rps, TRyndoAlarmStateKind kind, int index, QString fixedDescription = {});
    ~TRyndoAlarmState() override;

    // Binds the cells of the kind; the state cell joins its real-time poll list.
    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    QString GetDescription() const;
    int GetAlarmId() const { return Index + Kind.IdOffset; }
    // The group's polled value; 0 without a group.
    int GetGroup() const;
    // 0..4, 5 for none.
    int GetSeverity() const;
    bool IsUrgent() const { return GetSeverity() == 2; }
    bool IsActive() const;
    bool IsHeld() const;

    // Shared by every state, of any device, of the same kind.
    const TRyndoAlarmStateKind& Kind;
    const int Index;
    const QString FixedDescription;
    TMibObject* StateObject = nullptr;
    TMibObject* SeverityObject = nullptr;
    TMibObject* NameObject = nullptr;
    TMibObject* GroupObject = nullptr;

private:
    int StateValue() const;
};

}  // namespace ovd
