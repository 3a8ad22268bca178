/*
 * Builds the unit's alarm objects from the interface specification, has the alarm collections
 * brought in line with them, and queues the write that clears latched alarms. MibSpecAvailable
 * fills the lists of summary flags and type states, and DestroyMibObjects gives them back. On
 * registration and after a completed poll, ReconcileAlarms runs the collections and then stamps
 * the poll. The collections find a type state by its alarm-type value, so the order in which those
 * lists are filled matters.
 */
#include "devices/morra/MorraAlarmElement.h"

#include "devices/framework/AlarmServices.h"
#include "devices/framework/PollingManager.h"
#include "devices/framework/ShellState.h"
#include "devices/morra/MorraParts.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <algorithm>

namespace ovd {

// The command works on its own clone, since DestroyMibObjects may free the element's ClearObject
// while the command is still queued.
TMorraClearLatchedAlarms::TMorraClearLatchedAlarms(const TMibObject& clearObject)
    : ClearObject(TMibObject::CreateClone(clearObject))
{
    SessionKind = skConnectNow;
    RequestsAlarmPoll = true;
}

TMorraClearLatchedAlarms::~TMorraClearLatchedAlarms() = default;

void TMorraClearLatchedAlarms::Execute()
{
    // Emptied first, so that a second Execute writes the object once and not twice.
    Objects.Clear();
    Objects.Add(ClearObject.get());
    // A failure is not shown and not repeated.
    Request.Write(*this, Objects,
                  {.Complete = [this] { CommandComplete(); },
                   .Error = [this](const QString&) { CommandFailed(QString()); },
                   .Processing = [this] { NotifyStarted(); }});
}

TMorraAlarmElement::TMorraAlarmElement(TMorraParts& morra) : TMiniAlarmElement(morra), Morra(morra) {}

TMorraAlarmElement::~TMorraAlarmElement()
{
    TMorraAlarmElement::DestroyMibObjects();
}

int TMorraAlarmElement::EnumerationCount(const QString& name) const
{
    // A missing interface, an unknown name and a type that is not an enumeration all come out as
    // 0, and the loops of MibSpecAvailable then make nothing.
    const auto* enumeration = Rps.MibSpec ? dynamic_cast<const TMibEnumeratedType*>(Rps.MibSpec->FindMibType(name)) : nullptr;
    return enumeration ? enumeration->GetValueCount() : 0;
}

void TMorraAlarmElement::MibSpecAvailable()
{
    // The count serves as the highest index, so the values are taken to run from 1 without gaps.
    // With 4 values there are 8 objects, the urgent flag of value 3 at index 5. The lists are
    // appended to, so DestroyMibObjects has to come before a second call.
    const int summaries = EnumerationCount(QStringLiteral("Summary-Alarms"));
    for (int i = 1; i <= summaries; ++i) {
        for (const QString& name : {QStringLiteral("rsuma-NonUrgent-Active"), QStringLiteral("rsuma-Urgent-Active")}) {
            TMibObject* obj = CreateRealTimeTableObject(name, {i}, 1);
            Rps.RegisterPolledObject(kPollAlarmState, obj);
            SummaryObjects.push_back(obj);
        }
    }
    const int types = EnumerationCount(QStringLiteral("Alarm-Type"));
    for (int i = 1; i <= types; ++i) {
        UrgentTypeStates.push_back(CreateConfigTableObject(QStringLiteral("cat-Urgent-State"), {i}, 1));
        NonUrgentTypeStates.push_back(CreateConfigTableObject(QStringLiteral("cat-NonUrgent-State"), {i}, 1));
    }
    if (Rps.MibSpec->HasMibComponent(QStringLiteral("ra-Clear-All-Cap-and-SoH-Alarms"))) {
        ClearObject = Rps.MibSpec->CreateMibObject(QStringLiteral("ra-Clear-All-Cap-and-SoH-Alarms"));
        ClearObject->SetBooleanValue(true);
    }
}

void TMorraAlarmElement::DestroyMibObjects()
{
    TMiniAlarmElement::DestroyMibObjects();
    for (TMibObject*& obj : SummaryObjects) {
        // Unregistered before the release, which may drop the last reference and would leave the
        // alarm poll with a freed object.
        Rps.UnregisterPolledObject(kPollAlarmState, obj);
        ReleaseMibObject(obj);
    }
    SummaryObjects.clear();
    for (std::vector<TMibObject*>* states : {&UrgentTypeStates, &NonUrgentTypeStates}) {
        for (TMibObject*& obj : *states) {
            UnregisterConfig2Object(obj);
            ReleaseMibObject(obj);
        }
        states->clear();
    }
    ClearObject.reset();
}

bool TMorraAlarmElement::AnySummaryAlarm() const
{
    // A flag that has not been read yet counts as not raised.
    return std::ranges::any_of(SummaryObjects,
                               [](const TMibObject* obj) { return obj->GetValueIsSet() && obj->GetBooleanValue(); });
}

bool TMorraAlarmElement::HasActiveAlarms() const
{
    return OwnAlarms->HasActiveAlarms();
}

void TMorraAlarmElement::ReconcileAlarms()
{
    {
        // The inner braces end the batch before the poll is stamped.
        const TAlarmUpdateBatch batch;
        Morra.ReconcileAlarmCollections();
    }
    StampAlarmPoll();
}

// No alarm changes here: alarms go when a later poll has read the lowered flags and
// ReconcileAlarms runs. An interface without the clear item leaves ClearObject null, and nothing
// is queued.
void TMorraAlarmElement::QueueClearLatchedAlarms()
{
    if (IsApplicationClosing() || !Rps.CommsEnabled || !ClearObject)
        return;
    Rps.AddCommand(std::make_unique<TMorraClearLatchedAlarms>(*ClearObject));
}

}  // namespace ovd
