/*
 * Holds the constant table of alarm kinds and the state that ties one kind to its place on a
 * device. The two objects of a state have separate origins: the threshold comes with the interface
 * spec, the active flag once the fitted position is known. The existence of ActiveObject is what
 * makes an alarm fitted, so destroying the objects also makes the poll machine read the fitted
 * table again.
 */
#include "devices/lisko/LiskoAlarmState.h"

#include "core/Translations.h"
#include "devices/framework/PollingManager.h"
#include "mib/DisplayName.h"
#include "mib/EditableMibObject.h"

#include <array>

namespace ovd {
namespace {

// Rows must stay in code order without gaps, because the lookup uses code - 1 as the index. A row
// left out at the end would still compile but have null strings, and MibSpecAvailable reads the
// first character of Threshold unchecked; a kind without a threshold therefore needs "".
constexpr std::array<TLiskoAlarmKind, kLiskoAlarmCount> kLiskoAlarmKinds{{
    {.Code = 1, .Name = "boost-current", .Threshold = "", .Urgent = false, .Latched = false, .Callback = false},
    {.Code = 2, .Name = "boost-voltage", .Threshold = "", .Urgent = false, .Latched = false, .Callback = false},
    {.Code = 3, .Name = "high-load", .Threshold = "ca-Load-Voltage-High", .Urgent = true, .Latched = false, .Callback = true},
    {.Code = 4, .Name = "high-float-voltage", .Threshold = "ca-Float-Voltage-High", .Urgent = false, .Latched = false, .Callback = true},
    {.Code = 5, .Name = "low-float-voltage", .Threshold = "ca-Float-Voltage-Low", .Urgent = false, .Latched = false, .Callback = true},
    {.Code = 6, .Name = "low-load", .Threshold = "ca-Load-Voltage-Low", .Urgent = true, .Latched = false, .Callback = true},
    {.Code = 7, .Name = "rectifier-fail", .Threshold = "", .Urgent = true, .Latched = false, .Callback = true},
    {.Code = 8, .Name = "off-normal", .Threshold = "", .Urgent = false, .Latched = false, .Callback = true},
    {.Code = 9, .Name = "equalise", .Threshold = "", .Urgent = false, .Latched = false, .Callback = true},
    {.Code = 10, .Name = "external-equalise-control", .Threshold = "", .Urgent = false, .Latched = false, .Callback = true},
    {.Code = 11, .Name = "monitor-fail", .Threshold = "", .Urgent = true, .Latched = true, .Callback = true},
    {.Code = 12, .Name = "boost", .Threshold = "", .Urgent = false, .Latched = false, .Callback = true},
    {.Code = 13, .Name = "external-boost", .Threshold = "", .Urgent = false, .Latched = false, .Callback = false},
    {.Code = 14, .Name = "fuse-fail", .Threshold = "", .Urgent = true, .Latched = false, .Callback = true},
    {.Code = 15, .Name = "mains-fail", .Threshold = "", .Urgent = true, .Latched = false, .Callback = true},
    {.Code = 16, .Name = "data-link", .Threshold = "", .Urgent = false, .Latched = false, .Callback = false},
    {.Code = 17, .Name = "low-voltage-disconnect", .Threshold = "", .Urgent = true, .Latched = false, .Callback = true},
    {.Code = 18, .Name = "external-low-voltage-disconnect", .Threshold = "", .Urgent = false, .Latched = false, .Callback = false},
    {.Code = 19, .Name = "low-rtc-battery-voltage", .Threshold = "", .Urgent = false, .Latched = false, .Callback = false},
    {.Code = 20, .Name = "user-alarm-1", .Threshold = "", .Urgent = false, .Latched = false, .Callback = false},
    {.Code = 21, .Name = "battery-test-fail", .Threshold = "", .Urgent = true, .Latched = true, .Callback = true},
    {.Code = 22, .Name = "battery-test-in-progress", .Threshold = "", .Urgent = false, .Latched = false, .Callback = true},
    {.Code = 23, .Name = "urgent-alarm", .Threshold = "", .Urgent = true, .Latched = false, .Callback = true},
    {.Code = 24, .Name = "auxiliary-alarm-1", .Threshold = "", .Urgent = false, .Latched = false, .Callback = true},
}};

}  // namespace

const TLiskoAlarmKind& LiskoAlarmKind(int code)
{
    // Code 5 gives index 4, "low-float-voltage". A code outside 1 to 24 makes at() throw
    // std::out_of_range; 0 wraps to a huge index and throws as well. The table is static, so a
    // state can keep the returned reference.
    return kLiskoAlarmKinds.at(static_cast<size_t>(code - 1));
}

TLiskoAlarmState::TLiskoAlarmState(ILiskoDevice& device, int index) : TLiskoElement(device), Kind(LiskoAlarmKind(index)) {}

TLiskoAlarmState::~TLiskoAlarmState()
{
    DestroyMibObjects();
}

bool TLiskoAlarmState::IsActive() const
{
    // An alarm that is not fitted, or whose flag has not been read yet, counts as inactive.
    return ActiveObject && ActiveObject->GetValueIsSet() && ActiveObject->GetBooleanValue();
}

QString TLiskoAlarmState::GetDisplayName() const
{
    return TranslateText(MakeDisplayName(QLatin1String(Kind.Name), false));
}

void TLiskoAlarmState::SetFittedPosition(int position)
{
    // The position is the alarm's place in the device's list, not its code: "mains-fail", code 15,
    // listed third uses cell 3 of the active table. A later call replaces the object.
    FittedPosition = position;
    ActiveObject = NewRealTimeTableObject(QStringLiteral("rae-Active"), {position});
}

void TLiskoAlarmState::MibSpecAvailable()
{
    if (*Kind.Threshold == '\0')
        return;
    ThresholdObject = NewEditableObject(QLatin1String(Kind.Threshold));
    // The poll list gets a plain pointer while this state keeps ownership, so the object must be
    // unregistered before it is destroyed.
    RegisterPolledObject(kPollConfig1, ThresholdObject.get());
}

void TLiskoAlarmState::DestroyMibObjects()
{
    ActiveObject.reset();
    FittedPosition = 0;
    if (ThresholdObject) {
        // Kept ahead of the reset so that the poll list does not hold a pointer to a destroyed
        // object.
        UnregisterPolledObject(kPollConfig1, ThresholdObject.get());
        ThresholdObject.reset();
    }
}

}  // namespace ovd
