/*
 * Builds the lists of MIB objects through which a digital or analogue output is changed, and
 * judges from the values read back whether the change may start and has arrived.
 * AddNewValueObjects puts the request into the real-time object itself, which then no longer shows
 * what the device last reported. AddProcessObjects therefore lists a clone, so that the value read
 * back stays apart from the request. IsProcessed works from that clone and gives a meaningful
 * answer only after the process list has been filled and read.
 */
#include "mib/EditableRealTimeObject.h"

#include "mib/EditableMibObject.h"
#include "mib/MibObjectList.h"

#include <cmath>

namespace ovd {

namespace {

constexpr int kFyrnaOutputSettable = 152;
constexpr int kBelkoOutputSettable = 35;
constexpr int kBelkoOutputOn = 30;
constexpr int kBelkoOutputOff = 31;
// The largest difference at which an analogue output counts as taken.
constexpr double kAnalogueTolerance = 0.5;

constexpr int kKembaOff = 5;
constexpr int kKembaOn = 6;
constexpr int kKembaAutomatic = 7;
constexpr int kKembaOutputOff = 0;
constexpr int kKembaOutputOn = 2;
constexpr int kKembaOutputAutomatic = 1;
constexpr int kKembaModeOff = 0;
constexpr int kKembaModeOn = 1;

}  // namespace

TEditableRealTimeObject::TEditableRealTimeObject(TEditableMibObject& editable, TMibObject& realTime)
    : FEditable(editable), FRealTime(realTime)
{
}

TEditableRealTimeObject::~TEditableRealTimeObject() = default;

// The clone is never replaced once made, so a reference or pointer handed out earlier stays valid
// for the life of this object.
TMibObject& TEditableRealTimeObject::CopyOnce(const TMibObject& source)
{
    if (!FCopy)
        FCopy = TMibObject::CreateClone(source);
    return *FCopy;
}

void TEditableRealTimeObject::AddOldValueObjects(TMibObjectList& list)
{
    list.Add(&FRealTime);
    list.Add(&FEditable);
}

void TEditableRealTimeObject::AddNewValueObjects(TMibObjectList& list)
{
    // Overwrites the last polled value. A descendant whose IsSet looks for a code such as 152 sees
    // the request here until the object is read again.
    FRealTime.SetIntegerValue(FEditable.GetNewIntegerValue());
    list.Add(&FRealTime);
}

void TEditableRealTimeObject::AddSetCheckObjects(TMibObjectList& list)
{
    list.Add(&FRealTime);
}

void TEditableRealTimeObject::AddProcessObjects(TMibObjectList& list)
{
    // A reused clone starts from the editable object's present value, which drops the result of an
    // earlier change. It compares equal in IsProcessed until a read replaces it.
    if (FCopy)
        FCopy->SetIntegerValue(FEditable.GetIntegerValue());
    list.Add(&CopyOnce(FEditable));
}

bool TEditableRealTimeObject::IsProcessed()
{
    // False until AddProcessObjects has made the clone.
    return FCopy && FCopy->GetIntegerValue() == FEditable.GetIntegerValue();
}

bool TFyrnaDigOutEditableRealtimeObject::CanSet()
{
    return FEditable.CanDownload() && IsSet();
}

bool TFyrnaDigOutEditableRealtimeObject::IsSet()
{
    return FRealTime.GetIntegerValue() == kFyrnaOutputSettable;
}

void TFyrnaExtAnaOutEditableRealtimeObject::AddNewValueObjects(TMibObjectList& list)
{
    FRealTime.SetRealValue(FEditable.GetNewRealValue());
    list.Add(&FRealTime);
}

void TFyrnaExtAnaOutEditableRealtimeObject::AddProcessObjects(TMibObjectList& list)
{
    if (FCopy)
        FCopy->SetRealValue(FEditable.GetRealValue());
    list.Add(&CopyOnce(FEditable));
}

bool TFyrnaExtAnaOutEditableRealtimeObject::CanSet()
{
    return FEditable.CanDownload() && IsSet();
}

bool TFyrnaExtAnaOutEditableRealtimeObject::IsSet()
{
    // NaN compares unequal even to itself, so an equality test would not find the idle state.
    return std::isnan(FRealTime.GetRealValue());
}

bool TFyrnaExtAnaOutEditableRealtimeObject::IsProcessed()
{
    if (!FCopy)
        return false;
    const double copy = FCopy->GetRealValue();
    // The bound itself is excluded: for a request of 20.0, a value of 20.4 passes and 20.5 does
    // not. NaN marks an idle output, so it never confirms a request.
    return !std::isnan(copy) && std::fabs(copy - FEditable.GetRealValue()) < kAnalogueTolerance;
}

bool TBelkoExtDigOutEditableRealTimeObject::CanSet()
{
    return FEditable.CanDownload() && IsSet();
}

bool TBelkoExtDigOutEditableRealTimeObject::IsSet()
{
    return FRealTime.GetIntegerValue() == kBelkoOutputSettable;
}

TBelkoIntDigOutEditableRealTimeObject::TBelkoIntDigOutEditableRealTimeObject(TEditableMibObject& editable,
                                                                             TMibObject& realTime, TMibObject& state)
    : TEditableRealTimeObject(editable, realTime), FState(state)
{
}

void TBelkoIntDigOutEditableRealTimeObject::AddOldValueObjects(TMibObjectList& list)
{
    list.Add(&FRealTime);
    list.Add(&FState);
}

void TBelkoIntDigOutEditableRealTimeObject::AddProcessObjects(TMibObjectList& list)
{
    // The clone is of the Boolean state object here, not of the editable one, so IsProcessed has
    // to translate it.
    if (FCopy)
        FCopy->SetBooleanValue(FState.GetBooleanValue());
    list.Add(&CopyOnce(FState));
}

bool TBelkoIntDigOutEditableRealTimeObject::CanSet()
{
    // The polled value follows the state object without the edit states hearing of it.
    FEditable.SetIntegerValue(FState.GetBooleanValue() ? kBelkoOutputOn : kBelkoOutputOff);
    return FEditable.CanDownload() && IsSet();
}

bool TBelkoIntDigOutEditableRealTimeObject::IsSet()
{
    return FRealTime.GetIntegerValue() == kBelkoOutputSettable;
}

bool TBelkoIntDigOutEditableRealTimeObject::IsProcessed()
{
    if (!FCopy)
        return false;
    // True becomes 30, so an editable value of 30 is confirmed by it and 31 is not.
    return FEditable.GetIntegerValue() == (FCopy->GetBooleanValue() ? kBelkoOutputOn : kBelkoOutputOff);
}

bool TGelvoDigOutEditableRealtimeObject::CanSet()
{
    // No settable code is awaited for this output, so the real-time value is not consulted.
    return FEditable.CanDownload();
}

TKembaDigOutEditableRealtimeObject::TKembaDigOutEditableRealtimeObject(TEditableMibObject& editable,
                                                                       TMibObject& realTime, TMibObject& mode)
    : TEditableRealTimeObject(editable, realTime), FMode(mode)
{
}

TKembaDigOutEditableRealtimeObject::~TKembaDigOutEditableRealtimeObject() = default;

// The order of the tests matters for mode 1, which also lies in the range 1 to 4: output 2 with
// mode 1 gives 6, while output 0 with mode 1 falls through and gives 1. Pairs that match nothing,
// such as output 2 with mode 0, give 0.
int TKembaDigOutEditableRealtimeObject::CombinedState(int output, int mode)
{
    if (output == kKembaOutputOff && mode == kKembaModeOff)
        return kKembaOff;
    if (output == kKembaOutputOn && mode == kKembaModeOn)
        return kKembaOn;
    if (mode >= 1 && mode <= 4)
        return mode;
    return 0;
}

int TKembaDigOutEditableRealtimeObject::GetCombinedState() const
{
    return CombinedState(FRealTime.GetIntegerValue(), FMode.GetIntegerValue());
}

void TKembaDigOutEditableRealtimeObject::UpdateEditableValue()
{
    FEditable.SetIntegerValue(GetCombinedState());
}

void TKembaDigOutEditableRealtimeObject::AddOldValueObjects(TMibObjectList& list)
{
    list.Add(&FRealTime);
    list.Add(&FMode);
}

void TKembaDigOutEditableRealtimeObject::AddNewValueObjects(TMibObjectList& list)
{
    // Requested states and output codes differ: 5 is written as 0, 6 as 2 and 7 as 1.
    switch (FEditable.GetNewIntegerValue()) {
    case kKembaOff:
        FRealTime.SetIntegerValue(kKembaOutputOff);
        break;
    case kKembaOn:
        FRealTime.SetIntegerValue(kKembaOutputOn);
        break;
    case kKembaAutomatic:
        FRealTime.SetIntegerValue(kKembaOutputAutomatic);
        break;
    // Another request leaves the output value as it was, yet the object is still listed below.
    default:
        break;
    }
    list.Add(&FRealTime);
}

void TKembaDigOutEditableRealtimeObject::AddProcessObjects(TMibObjectList& list)
{
    list.Add(&FMode);
    // FRealTime still holds the code to be written, so the output is read back into a clone.
    // Unlike FCopy, this clone is not reset on reuse and keeps its last value.
    if (!FOutputCopy)
        FOutputCopy = TMibObject::CreateClone(FRealTime);
    list.Add(FOutputCopy.get());
}

bool TKembaDigOutEditableRealtimeObject::CanSet()
{
    // Must come first, so that the checks below work on the current output and mode.
    UpdateEditableValue();
    if (!FEditable.CanDownload())
        return false;
    const int requested = FEditable.GetIntegerValue();
    return requested == kKembaOff || requested == kKembaOn || requested == kKembaAutomatic;
}

bool TKembaDigOutEditableRealtimeObject::IsSet()
{
    // Off and on are recognised by the mode, automatic by the output read back. The latter stays
    // false until AddProcessObjects, which AddSetCheckObjects also calls, has made the clone.
    switch (FEditable.GetNewIntegerValue()) {
    case kKembaOff:
        return FMode.GetIntegerValue() == kKembaModeOff;
    case kKembaOn:
        return FMode.GetIntegerValue() == kKembaModeOn;
    case kKembaAutomatic:
        return FOutputCopy && FOutputCopy->GetIntegerValue() == kKembaOutputAutomatic;
    default:
        return false;
    }
}

bool TKembaDigOutEditableRealtimeObject::IsProcessed()
{
    // GetCombinedState reads FRealTime, so without this step it would combine the written code
    // with the newly read mode.
    if (FOutputCopy)
        FRealTime.SetIntegerValue(FOutputCopy->GetIntegerValue());
    // The new value becomes the state actually reached: output 1 with mode 3 turns a requested 7
    // into 3. Whatever the state is, it is accepted.
    FEditable.GetNewValueObject().SetIntegerValue(GetCombinedState());
    return true;
}

}  // namespace ovd
