/*
 * Keeps four analogue values current from two sources: a read in the alarm session, run by a small
 * state machine, and a copy of the System and Channels values when a data poll arrives. StartRead
 * finds out which channels the device lists, unless the objects exist already, and then reads the
 * values. Both sources set TimeStamp, ValuesAvailable and Fresh. Fresh holds off the data poll's
 * copy until the next alarm-state reading clears it.
 */
#include "devices/lisko/LiskoAlarmPolledAnalogues.h"

#include "devices/framework/Rps.h"
#include "devices/lisko/LiskoAnalogueChannels.h"
#include "devices/lisko/LiskoSystem.h"
#include "devices/lisko/LiskoTypeDefs.h"
#include "polling/OvdCommands.h"

namespace ovd {
namespace {

// The codes of the channels read beside the float voltage.
constexpr int kPolledBusCurrentCode = 2;
constexpr int kPolledBoostCurrentCode = 4;
constexpr int kPolledTemperatureCode = 5;
constexpr int kPolledChannelCells = 7;

}  // namespace

using TPolled = TLiskoAlarmPolledAnalogues;

TPolled::TState::~TState()
{
    // Once the element is being destroyed, or the device has no polling manager, the command is
    // left alone.
    if (CommandActive && !Element.Destroying && Element.Rps.PollingManager)
        Element.Rps.CancelCommand(Handle);
}

void TPolled::TState::Read()
{
    CommandActive = true;
    Handle = Element.QueueRead(Objects);
}

void TPolled::TState::CommandSucceeded(TCommandHandle handle)
{
    // An end that does not belong to this state's outstanding read is ignored, such as one from a
    // read that an earlier state queued.
    if (!CommandActive || handle != Handle)
        return;
    CommandActive = false;
    ReadDone();
}

void TPolled::TState::CommandFailed(TCommandHandle handle)
{
    if (!CommandActive || handle != Handle)
        return;
    CommandActive = false;
    Element.ChangeState<TIdle>();
}

void TPolled::TState::Cancel()
{
    // The state's destructor withdraws a read still outstanding.
    Element.ChangeState<TIdle>();
}

void TPolled::TGetFittedAnalogues::Enter()
{
    // The channel table is read again on each start as long as one of the four objects is missing,
    // which is the case when the device does not list a channel and no data poll has created its
    // object.
    if (Element.HasObjects()) {
        Element.ChangeState<TGetAnalogues>();
        return;
    }
    for (int row = 1; row <= kPolledChannelCells; ++row) {
        Cells.push_back(Element.NewRealTimeTableObject(QStringLiteral("rae-Analogue-Channel"), {row}));
        Objects.Add(Cells.back().get());
    }
    Read();
}

void TPolled::TGetFittedAnalogues::ReadDone()
{
    for (const auto& cell : Cells) {
        if (!cell->GetValueIsSet())
            continue;
        // A code counts in whichever cell it stands. If the cells hold 2 and 5 alone, BusCurrent
        // and BatteryTemperature are created, BoostCurrent stays as it was, and unknown codes are
        // passed over.
        switch (cell->GetIntegerValue()) {
        case kPolledTemperatureCode:
            Element.BatteryTemperature = Element.NewChannelValue(kPolledTemperatureCode);
            break;
        case kPolledBoostCurrentCode:
            Element.BoostCurrent = Element.NewChannelValue(kPolledBoostCurrentCode);
            break;
        case kPolledBusCurrentCode:
            Element.BusCurrent = Element.NewChannelValue(kPolledBusCurrentCode);
            break;
        default:
            break;
        }
    }
    Element.FloatVoltage = Element.NewRealTimeObject(QStringLiteral("rana-Float-Voltage"));
    Element.ChangeState<TGetAnalogues>();
}

void TPolled::TGetAnalogues::Enter()
{
    for (TMibObject* obj : {Element.FloatVoltage.get(), Element.BusCurrent.get(), Element.BatteryTemperature.get(),
                            Element.BoostCurrent.get()}) {
        // A channel the device did not list may have no object yet. FloatVoltage is assigned on
        // both ways into this state.
        if (obj)
            Objects.Add(obj);
    }
    Read();
}

void TPolled::TGetAnalogues::ReadDone()
{
    Element.TimeStamp = NowDateTime();
    Element.ValuesAvailable = Element.Fresh = true;
    Element.Rps.NotifyValuesChanged();
    Element.ChangeState<TIdle>();
}

TPolled::TLiskoAlarmPolledAnalogues(ILiskoDevice& device, TLiskoSystem& system, TLiskoAnalogueChannels& channels)
    : TLiskoElement(device), System(system), Channels(channels)
{
    Machine.ChangeTo<TIdle>(*this);
}

TPolled::~TLiskoAlarmPolledAnalogues()
{
    // Machine is destroyed after this body, and the destructor of its current state looks at this
    // flag.
    Destroying = true;
}

void TPolled::StartRead()
{
    // A read of the previous alarm session still outstanding goes first, with its objects.
    if (Machine.Current().CommandActive)
        ChangeState<TIdle>();
    ChangeState<TGetFittedAnalogues>();
}

double TPolled::GetAge() const
{
    // A refresh six hours ago gives 0.25. The starting value of -1 and the one set by
    // DestroyMibObjects both fail the test.
    return TimeStamp > 0 ? NowDateTime() - TimeStamp : -1.0;
}

void TPolled::PollingDisabled()
{
    Machine.Dispatch([](TState& state) { state.Cancel(); });
}

void TPolled::DestroyMibObjects()
{
    // An outstanding read is dropped before the objects it was to fill are reset below.
    if (!Destroying)
        PollingDisabled();
    TimeStamp = -1.0;
    ValuesAvailable = false;
    FloatVoltage.reset();
    BusCurrent.reset();
    BatteryTemperature.reset();
    BoostCurrent.reset();
}

std::unique_ptr<TMibObject> TPolled::NewChannelValue(int code)
{
    return NewRealTimeTableObject(QStringLiteral("rave-Analogue-Value"), {code});
}

// Existing objects are kept, and those for channels the device did not list are created as well.
// From then on HasObjects is true, so the next StartRead skips the channel table and reads all
// four values.
void TPolled::CreateMissingObjects()
{
    if (HasObjects())
        return;
    if (!FloatVoltage)
        FloatVoltage = NewRealTimeObject(QStringLiteral("rana-Float-Voltage"));
    if (!BatteryTemperature)
        BatteryTemperature = NewChannelValue(kPolledTemperatureCode);
    if (!BusCurrent)
        BusCurrent = NewChannelValue(kPolledBusCurrentCode);
    if (!BoostCurrent)
        BoostCurrent = NewChannelValue(kPolledBoostCurrentCode);
}

void TPolled::RefreshFromDataPoll()
{
    // Values already refreshed since the last alarm state stay as they are, and without an
    // interface spec there is nothing to create the objects from.
    if (Fresh || !Device.GetInterfaceSpec())
        return;
    TimeStamp = NowDateTime();
    ValuesAvailable = Fresh = true;
    // Must come before the values are set, since the four objects are used below without a null
    // check.
    CreateMissingObjects();
    const TMibObject* floatVoltage = System.FloatVoltage.get();
    // A float voltage that is missing or not yet read is stored as kLiskoNoValue, so an older
    // number does not pass for a current one.
    FloatVoltage->SetRealValue(floatVoltage && floatVoltage->GetValueIsSet() ? floatVoltage->GetRealValue() : kLiskoNoValue);
    BusCurrent->SetRealValue(Channels.GetChannel(TLiskoAnalogueChannels::acSystemBusCurrent).Value());
    BatteryTemperature->SetRealValue(Channels.GetChannel(TLiskoAnalogueChannels::acBatteryTemperature).Value());
    BoostCurrent->SetRealValue(Channels.GetChannel(TLiskoAnalogueChannels::acBoostBusCurrent).Value());
}

TCommandHandle TPolled::QueueRead(TMibObjectList& objects)
{
    auto command = std::make_unique<TCGetObjectList>(objects);
    command->SessionKind = skAlarmCommand;
    // The handlers can run after the element is gone, so they check this token before touching
    // "this".
    const std::weak_ptr<int> life = FLife.Watch();
    command->SetOnSuccess([this, life](TCommandHandle handle) {
        if (!life.expired())
            Machine.Dispatch([handle](TState& state) { state.CommandSucceeded(handle); });
    });
    command->SetOnFailure([this, life](TCommandHandle handle, const QString&) {
        if (!life.expired())
            Machine.Dispatch([handle](TState& state) { state.CommandFailed(handle); });
    });
    return Rps.AddCommand(std::move(command));
}

}  // namespace ovd
