/*
 * Builds and owns the parts of one Belko device and answers the rest of the program's questions
 * about it. Initialise makes the elements and adds them to the device's element list; the
 * accessors then read through the member pointers, which are empty before that, so they test them
 * first. The state getters turn the flags of a control process into the codes listed in the
 * header, looking at commands already sent before the state the device reports. The fitted flags
 * take another path, through the RPS list stream, where reading and writing must keep the same
 * field order.
 */
#include "devices/belko/BelkoRps.h"

#include "core/Reader.h"
#include "core/Writer.h"
#include "db/facade/DBQueuer.h"
#include "devices/belko/BelkoAlarmElement.h"
#include "devices/belko/BelkoBatteryTestElement.h"
#include "devices/belko/BelkoChannels.h"
#include "devices/belko/BelkoControlElements.h"
#include "devices/belko/BelkoElements.h"
#include "devices/belko/BelkoFastChargeElement.h"
#include "devices/belko/BelkoKeypadAccessElements.h"
#include "devices/belko/BelkoManualEqualiseElement.h"
#include "devices/belko/BelkoMonitorElements.h"
#include "devices/belko/BelkoPeriodicEqualiseElement.h"
#include "devices/belko/BelkoSystemElement.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniDataLogRow.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

#include <limits>

namespace ovd {
namespace {

// The interface versions the Belko's interface files come in.
constexpr int kSupportedVersions[] = {3, 4, 6};
constexpr TMiniModelItems kBelkoItems{.SupportedVersions = kSupportedVersions, .SerialNumberItem = "cid-Belko-Serial-Number"};
// Channels came with interface major version 5.
constexpr int kLastVersionWithoutChannels = 4;

template <class T>
void AddOwned(TRps& rps, std::unique_ptr<T>& element, std::unique_ptr<T> made)
{
    // Ownership moves into the member first; the element list then gets the plain pointer from
    // that member. The member must therefore outlive the list's use of the element.
    element = std::move(made);
    rps.AddElement(element.get());
}

// The codes of a process that is only active, enabled or disabled.
std::uint8_t SimpleState(const TBelkoControlElement* process)
{
    // Active is tested before enabled, so a process that is both gives 8, not 2. A null process
    // falls through to 1, the same code as a disabled one.
    if (process && process->IsActive())
        return 8;
    return process && process->IsEnabled() ? 2 : 1;
}

}  // namespace

TBelko::TBelko() : TBelkoParts(kBelkoItems, NextServices()) {}

// Defined here and not in the header: the unique_ptr members need the complete element types to
// delete them, and the header only forward-declares those types.
TBelko::~TBelko()
{
    PrepareToFreeElements();
    DestroyMember();
}

void TBelko::ReadFromStream(TReader& reader, int listVersion)
{
    TMiniPontal::ReadFromStream(reader, listVersion);
    // Lists older than version 22 hold no flags, so nothing may be read for them: a read would
    // consume bytes that belong to the next item. Their slaves count as not fitted.
    if (listVersion >= kFirstListWithFittedFlags) {
        Slave1Fitted = reader.ReadBoolean();
        Slave2Fitted = reader.ReadBoolean();
        Slave3Fitted = reader.ReadBoolean();
    } else {
        Slave1Fitted = Slave2Fitted = Slave3Fitted = false;
    }
}

void TBelko::WriteToStream(TWriter& writer) const
{
    TMiniPontal::WriteToStream(writer);
    // Written without a version test, after the base class's fields and in the order
    // ReadFromStream takes them. A new field needs a higher list version and a matching test
    // there.
    writer.WriteBoolean(Slave1Fitted);
    writer.WriteBoolean(Slave2Fitted);
    writer.WriteBoolean(Slave3Fitted);
}

void TBelko::Initialise()
{
    TMiniPontal::Initialise();
    // The element list's order is the order of every notification: the alarm element hears last.
    System = std::make_unique<TBelkoSystem>(*this);
    AddElement(System.get());
    Voltages = std::make_unique<TBelkoVoltages>(*this);
    AddElement(Voltages.get());
    Load = std::make_unique<TBelkoLoad>(*this);
    AddElement(Load.get());
    Batteries = std::make_unique<TBelkoBatteries>(*this);
    AddElement(Batteries.get());
    Monitors = std::make_unique<TBelkoMonitors>(*this);
    AddElement(Monitors.get());
    // Takes the monitors by reference, so it has to come after they are made.
    CreateBelkoLowVoltsDisconnects(*this, *Monitors);
    AddOwned(*this, ActiveVoltageControl, std::make_unique<TBelkoActiveVoltageControl>(*this));
    AddOwned(*this, TemperatureCompensation, std::make_unique<TBelkoTemperatureCompensation>(*this));
    AddOwned(*this, ManualEqualise, std::make_unique<TBelkoManualEqualise>(*this));
    AddOwned(*this, PeriodicEqualise, std::make_unique<TBelkoPeriodicEqualise>(*this));
    AddOwned(*this, BatteryTest, std::make_unique<TBelkoBatteryTest>(*this));
    AddOwned(*this, FastCharge, std::make_unique<TBelkoFastCharge>(*this));
    AddOwned(*this, BatteryCurrentLimit, std::make_unique<TBelkoBatteryCurrentLimit>(*this));
    KeypadAccess = std::make_unique<TBelkoKeypadAccess>(*this);
    AddElement(KeypadAccess.get());
    AddOwned(*this, ACMetering, std::make_unique<TBelkoACMetering>(*this));
    // The channels before the alarm element, which reads their alarms.
    ChannelCollection = std::make_unique<TBelkoChannelCollection>(*this);
    AddElement(ChannelCollection.get());
    AlarmElement = std::make_unique<TBelkoAlarmElement>(*this);
    AddElement(AlarmElement.get());
}

void TBelko::DestroyElements()
{
    FreePendingChangeElement();
    // Names each element member that Initialise fills. An element added there has to be added here
    // too.
    FreeElements(System, Voltages, Load, ActiveVoltageControl, TemperatureCompensation, ManualEqualise,
                 PeriodicEqualise, BatteryTest, FastCharge, BatteryCurrentLimit, Batteries, Monitors, KeypadAccess,
                 AlarmElement, ACMetering, ChannelCollection);
}

std::unique_ptr<TMibObject> TBelko::MakeObject(const char* name) const
{
    return MibSpec->CreateMibObject(QString::fromLatin1(name));
}

std::unique_ptr<TMibObject> TBelko::CreateAlarmReportFlagObject()
{
    std::unique_ptr<TMibObject> flag = MakeObject("ra-Modem-Alarms-Read");
    flag->SetBooleanValue(true);
    return flag;
}

TDataLogValues TBelko::GetDataLogValues() const
{
    // NaN stands for a missing AC voltage, as 0 would read as a real measurement. The auxiliary
    // temperature is passed as an object, null when there is no system element.
    const float acVoltage = ACMetering ? ACMetering->GetACVoltage() : std::numeric_limits<float>::quiet_NaN();
    return MiniDataLogRow(*this, acVoltage, System ? System->AuxTemperature : nullptr);
}

void TBelko::LogRealTimeValues()
{
    GetDBQueuer().AddLocalDataLogRecordIfEnabled(RpsId, GetDataLogValues(), NowDateTime());
}

std::uint8_t TBelko::GetManualEqualiseState() const
{
    const TBelkoManualEqualise* p = ManualEqualise.get();
    // A sent stop is tested first, then a sent start, and the reported state last. With both flags
    // set the answer is 6, and an active process with a stop on its way also gives 6 and not 8.
    if (p && p->StopSent)
        return 6;
    if (p && p->StartSent)
        return 5;
    return SimpleState(p);
}

std::uint8_t TBelko::GetPeriodicEqualiseState() const
{
    const TBelkoPeriodicEqualise* p = PeriodicEqualise.get();
    // Has no code 5, unlike the manual equalise: apart from a sent stop, the state is what
    // SimpleState makes of the process.
    return p && p->StopSent ? 6 : SimpleState(p);
}

std::uint8_t TBelko::GetBatteryTestState() const
{
    const TBelkoBatteryTest* p = BatteryTest.get();
    if (p && p->StopSent)
        return 6;
    if (p && p->StartSent)
        return 5;
    // Tested ahead of the failure, so a running test gives 8 even while the failed flag is set. A
    // failed test that is not active gives 10 whether or not it is enabled.
    if (p && p->IsActive())
        return 8;
    return p && p->IsFailed() ? 10 : SimpleState(p);
}

std::uint8_t TBelko::GetFastChargeState() const
{
    const TBelkoFastCharge* p = FastCharge.get();
    if (p && p->StopSent)
        return 6;
    if (p && p->IsActive())
        return 8;
    // Reached only when the charge is neither stopping nor active. Pending comes before
    // SimpleState, which would report such a charge as plain enabled or disabled.
    if (p && p->IsPending()) {
        // A charge that started and now waits is suspended.
        const TMibObject* start = p->StartTime;
        // A start time that is missing, not yet read or 0 means the charge has not begun: pending,
        // 3. A start time of 5000, for example, gives suspended, 4.
        return start && start->GetValueIsSet() && start->GetCardinalValue() != 0 ? 4 : 3;
    }
    return SimpleState(p);
}

std::uint8_t TBelko::GetTempCompState() const
{
    return SimpleState(TemperatureCompensation.get());
}

std::uint8_t TBelko::GetBatteryCurrentLimitState() const
{
    return SimpleState(BatteryCurrentLimit.get());
}

std::uint8_t TBelko::GetActiveVoltageControlState() const
{
    return SimpleState(ActiveVoltageControl.get());
}

std::uint8_t TBelko::GetLvdState(int monitor) const
{
    // The monitor number counts from 1 and the array from 0, so monitor 4 is slot 3. The range
    // test stands before the array access, and an empty slot gives 1 like a number out of range.
    if (!Monitors || monitor < 1 || monitor > TBelkoMonitors::kMonitors || !Monitors->Monitors[static_cast<size_t>(monitor - 1)])
        return 1;
    return Monitors->GetMonitor(monitor).GetLvdState();
}

std::uint8_t TBelko::GetLvd2State() const
{
    // Only a master monitor has this second state. The cast gives null for an empty slot 0 or
    // another monitor type, and the answer is then 1.
    const auto* master = Monitors ? dynamic_cast<const TBelkoMasterMonitor*>(Monitors->Monitors[0].get()) : nullptr;
    return master ? master->GetLvd2State() : 1;
}

void TBelko::PontalChanged(IPontal* oldPontal)
{
    // Both parts are tested because they exist only between Initialise and DestroyElements. The
    // alarm element also needs the old pontal, to move its alarms away from it.
    if (ChannelCollection)
        ChannelCollection->BindLabelObjects();
    if (AlarmElement)
        AlarmElement->MovePontalAlarms(oldPontal);
}

int TBelko::GetChannelCount() const
{
    return ChannelCollection ? ChannelCollection->GetChannelCount() : 0;
}

IChannel* TBelko::GetChannel(int index) const
{
    return ChannelCollection ? ChannelCollection->GetChannel(index) : nullptr;
}

TMibObject* TBelko::SecondsOn() const
{
    return System ? System->SecondsOn : nullptr;
}

bool TBelko::BatteryTestActive() const
{
    return BatteryTest && BatteryTest->IsActive();
}

bool TBelko::ChannelsSupported() const
{
    // The version comes from the polling manager; without one the answer is no. Major version 4
    // gives false, 6 gives true.
    return PollingManager && PollingManager->GetInterfaceMajorVersion() > kLastVersionWithoutChannels;
}

}  // namespace ovd
