/*
 * Presents one alarm of the device as a description, group, severity and activity, read from MIB
 * objects that Kind names and Index selects. MibSpecAvailable creates the objects and must run
 * before the getters can give device values. Until a value has been polled, the getters fall back
 * to fixed answers, so a reconcile may run early.
 */
#include "devices/ryndo/common/RyndoAlarmState.h"

#include "alarms/Alarm.h"
#include "core/KeptOnce.h"
#include "core/Translations.h"
#include "devices/mini/MiniRps.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// Nothing is read from a cell the device has not reported yet.
bool IsSet(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet();
}

}  // namespace

TRyndoAlarmState::TRyndoAlarmState(TMiniRps& rps, TRyndoAlarmStateKind kind, int index, QString fixedDescription)
    : TMiniElement(rps), Kind(KeptOnce(std::move(kind))), Index(index), FixedDescription(std::move(fixedDescription))
{
}

TRyndoAlarmState::~TRyndoAlarmState()
{
    TRyndoAlarmState::DestroyMibObjects();
}

// An empty name in Kind means the device has no such object; the member is then not created and
// the getter uses its fallback. The group can be a table cell or a single object for the whole
// device.
void TRyndoAlarmState::MibSpecAvailable()
{
    const QList<int> cell{Index};
    StateObject = CreateRealTimeTableObject(Kind.StateName, cell, 1);
    if (Kind.RealTimeList == 2)
        RegisterRealTime2Object(StateObject);
    else
        RegisterRealTime1Object(StateObject);
    SeverityObject = CreateConfigTableObject(Kind.SeverityName, cell, 1);
    if (!Kind.NameName.isEmpty())
        NameObject = Kind.NameEditable ? CreateEditableTableObject(Kind.NameName, cell, 1)
                                       : CreateConfigTableObject(Kind.NameName, cell, 1);
    if (!Kind.GroupName.isEmpty())
        GroupObject = Kind.GroupIsTable ? CreateEditableTableObject(Kind.GroupName, cell, 1)
                                        : CreateEditableObject(Kind.GroupName);
}

void TRyndoAlarmState::DestroyMibObjects()
{
    // The state object must leave the same real-time list it joined in MibSpecAvailable, and
    // before it is released.
    if (StateObject) {
        if (Kind.RealTimeList == 2)
            UnregisterRealTime2Object(StateObject);
        else
            UnregisterRealTime1Object(StateObject);
    }
    ReleaseMibObject(StateObject);
    ReleaseMibObject(SeverityObject);
    ReleaseMibObject(NameObject);
    ReleaseMibObject(GroupObject);
}

QString TRyndoAlarmState::GetDescription() const
{
    if (!NameObject)
        return FixedDescription;
    // The name exists but is unread: the format is filled with an empty name, and without a format
    // the text is empty.
    if (!IsSet(NameObject))
        return Kind.DescriptionFormat.isEmpty() ? QString() : TranslateFormat(Kind.DescriptionFormat, {QString()});
    // A label's pending edit does not change the alarm text before the device has it.
    const auto* editable = dynamic_cast<const TEditableMibObject*>(NameObject);
    const QString name = Kind.NameEditable && editable ? editable->GetPolledValueAsString() : NameObject->GetValueAsString();
    return Kind.DescriptionFormat.isEmpty() ? name : TranslateFormat(Kind.DescriptionFormat, {name});
}

int TRyndoAlarmState::GetGroup() const
{
    // An object that is not editable fails the cast and gives 0, like an unread one. The polled
    // value is used so that a pending edit does not make ReconcileState replace the alarm.
    const auto* group = dynamic_cast<const TEditableMibObject*>(GroupObject);
    return IsSet(group) ? group->GetPolledIntegerValue() : 0;
}

int TRyndoAlarmState::GetSeverity() const
{
    if (!IsSet(SeverityObject)) {
        if (Kind.Severity == TRyndoSeverityRule::Urgency)
            return asNonUrgent;
        return kSeverityWithoutState;
    }
    switch (Kind.Severity) {
    case TRyndoSeverityRule::Text:
        return RyndoSeverityOfText(SeverityObject->GetStringValue());
    case TRyndoSeverityRule::Level:
        return RyndoSeverityOfLevel(SeverityObject->GetIntegerValue());
    case TRyndoSeverityRule::Urgency:
        // Values other than kGelvoUrgent count as non-urgent.
        return SeverityObject->GetIntegerValue() == kGelvoUrgent ? asUrgent : asNonUrgent;
    }
    return kSeverityWithoutState;
}

// An unread state counts as 0, and the activity rule then judges that 0 like a reported one.
int TRyndoAlarmState::StateValue() const
{
    return IsSet(StateObject) ? StateObject->GetIntegerValue() : 0;
}

bool TRyndoAlarmState::IsActive() const
{
    return RyndoAlarmStateIsActive(Kind.Activity, StateValue());
}

// Lets ReconcileState keep an alarm that is already active without raising a new one.
bool TRyndoAlarmState::IsHeld() const
{
    return RyndoAlarmStateIsHeld(Kind.Activity, StateValue());
}

}  // namespace ovd
