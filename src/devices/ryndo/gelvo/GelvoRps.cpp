/*
 * Builds the elements of a Gelvo device, stores its password and logs in the RPS list, and answers
 * which features its interface version offers. ReadFromStream may run before Initialise and may
 * already create the two logs; Initialise then creates the remaining elements and keeps those
 * logs. The element pointers are plain views of objects handed to Own or OwnAlarmElement, and
 * ForgetElements clears them. The feature tests compare the interface version with the last
 * version that lacks the feature, and elements such as TGelvoSystem use them to decide what to
 * bind.
 */
#include "devices/ryndo/gelvo/GelvoRps.h"

#include "devices/mini/MiniChannelCollection.h"
#include "devices/ryndo/gelvo/GelvoChannels.h"
#include "core/AppConfig.h"
#include "core/Reader.h"
#include "core/Writer.h"
#include "devices/ryndo/common/RyndoRackLayout.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/gelvo/GelvoElements.h"
#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/gelvo/GelvoRectifiers.h"
#include "devices/ryndo/gelvo/GelvoSystemElement.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// Interface versions.
constexpr int kLastWithoutPassword = 14;
constexpr int kLastWithoutExtendedControls = 19;
// AC metering starts at 29, so of the supported versions 31, 32 and 39 have it, while 20 and 21 do
// not.
constexpr int kLastWithoutACMetering = 28;
// RPS list file versions.
constexpr int kFirstListWithOldLayout = 26;
constexpr int kLastListWithOldLayout = 31;
// The ranges overlap. A version 27 list holds only the old layout, version 28 adds the password,
// version 30 has layout, password and logs, and version 32 has the password and logs without the
// layout.
constexpr int kFirstListWithPassword = 28;
constexpr int kFirstListWithLogs = 29;

}  // namespace

TGelvo::TGelvo() = default;

TGelvo::~TGelvo()
{
    // While this body runs, virtual calls still reach the overrides of TGelvo; from a base class
    // destructor they no longer would.
    DestroyMember();
}

void TGelvo::ReadFromStream(TReader& reader, int listVersion)
{
    // The stream has no way back, so the parts must be read in exactly the order they were
    // written: base settings, old layout, password, event log, data log. The old layout is read
    // only to move past it, since the password follows directly behind.
    TRyndoPontal::ReadFromStream(reader, listVersion);
    if (listVersion >= kFirstListWithOldLayout && listVersion <= kLastListWithOldLayout) {
        reader.ReadIdent();
        TGelvoRackLayout(*this).SkipObsoleteLayout(reader, listVersion);
    }
    if (listVersion >= kFirstListWithPassword)
        Password = reader.ReadString();
    if (listVersion >= kFirstListWithLogs) {
        // The saved state needs an object to be read into, so the logs are created here, ahead of
        // the other elements.
        Eventlog = Own(std::make_unique<TGelvoEventlog>(*this));
        Eventlog->ReadState(reader);
        Datalog = Own(std::make_unique<TGelvoDatalog>(*this));
        Datalog->ReadState(reader);
    }
}

void TGelvo::Initialise()
{
    TRyndoPontal::Initialise();
    System = Own(std::make_unique<TGelvoSystem>(*this));
    AlarmElement = OwnAlarmElement(std::make_unique<TGelvoAlarmElement>(*this));
    LVD1 = Own(std::make_unique<TGelvoLVD1>(*this));
    LVD2 = Own(std::make_unique<TGelvoLVD2>(*this));
    Voltages = Own(std::make_unique<TGelvoVoltages>(*this));
    TC = Own(std::make_unique<TGelvoTC>(*this));
    Batteries = Own(std::make_unique<TGelvoBatteries>(*this));
    Load = Own(std::make_unique<TGelvoLoad>(*this));
    BCL = Own(std::make_unique<TGelvoBCL>(*this));
    Equalise = Own(std::make_unique<TGelvoEqualise>(*this));
    FastCharge = Own(std::make_unique<TGelvoFastCharge>(*this));
    BatteryTest = Own(std::make_unique<TGelvoBatteryTest>(*this));
    AVC = Own(std::make_unique<TGelvoAVC>(*this));
    Rectifiers = Own(std::make_unique<TGelvoRectifiers>(*this));
    // CreateChannelCollection is virtual and lets a derived model supply its own collection. That
    // works because it is called here and not from the constructor, where the override would not
    // yet be reached.
    Channels = Own(CreateChannelCollection());
    // A log that ReadFromStream created already carries its saved state; replacing it would lose
    // that state.
    if (!Eventlog)
        Eventlog = Own(std::make_unique<TGelvoEventlog>(*this));
    if (!Datalog)
        Datalog = Own(std::make_unique<TGelvoDatalog>(*this));
    ACMetering = Own(std::make_unique<TGelvoACMetering>(*this));
}

void TGelvo::ForgetElements()
{
    // Methods such as GetLoginDetails and EnablingComplete test these pointers for null, so none
    // may be left pointing at a destroyed element. Clearing the two logs also makes a later
    // Initialise create new ones.
    System = nullptr;
    AlarmElement = nullptr;
    Eventlog = nullptr;
    Datalog = nullptr;
    Voltages = nullptr;
    Batteries = nullptr;
    Load = nullptr;
    Rectifiers = nullptr;
    ACMetering = nullptr;
    LVD1 = nullptr;
    LVD2 = nullptr;
    TC = nullptr;
    BCL = nullptr;
    Equalise = nullptr;
    FastCharge = nullptr;
    BatteryTest = nullptr;
    AVC = nullptr;
}

void TGelvo::EnablingComplete()
{
    TRyndoPontal::EnablingComplete();
    if (BatteryTest)
        BatteryTest->CheckResultsCollector();
}

void TGelvo::ClearLatchedAlarms()
{
    ClearRyndoLatchedAlarms(AlarmElement, BatteryTest, false);
}

bool TGelvo::GetLoginDetails(TMibObject*& loginObject, TMibObject*& levelObject, QString& password)
{
    // Before Initialise there is no System, and up to interface version 14 its Login stays null,
    // so the helper has to cope with null objects.
    return LoginDetailsOf(System ? System->Login : nullptr, System ? System->SerialAccessLevel : nullptr, loginObject,
                          levelObject, password);
}

bool TGelvo::SupportsPasswordSecurity() const
{
    return InterfaceVersionOf(*this) > kLastWithoutPassword;
}

void TGelvo::SetProperties(const TRpsProperties& props)
{
    SetBaseThenChangedPassword(props);
}

void TGelvo::WriteToStream(TWriter& writer) const
{
    TRyndoPontal::WriteToStream(writer);
    // Both logs are dereferenced, so they must exist by now, either from ReadFromStream or from
    // Initialise. The order matches the one in which ReadFromStream takes them back.
    WritePasswordAndLogs(writer, Password, *Eventlog, *Datalog);
}

void TGelvo::ClearExpectedSerialNumber()
{
    ClearExpectedSerialNumberOf(*this);
}

void TGelvo::GetRejectedInterfaceVersions(TInterfaceVersions& versions) const
{
    versions = InterfaceVersionsOf({{1, 14}});
}

void TGelvo::GetSupportedInterfaceVersions(TInterfaceVersions& versions) const
{
    // The list has gaps: version 25, for example, appears neither here nor among the rejected
    // versions.
    versions = InterfaceVersionsOf({{20, 21}, {31, 32}, {39, 39}});
}

std::unique_ptr<TMibObject> TGelvo::GetConfigCrcObject()
{
    return CreateSpecObject(*this, QStringLiteral("ccc-Config-Write-Counter"));
}

std::unique_ptr<TMibObject> TGelvo::GetSerialNumberObject()
{
    return CreateSpecObject(*this, GetAppConfig().DuplicateSerialNumberFix() == 1
                                       ? QStringLiteral("cid-Product-Serial-Number")
                                       : QStringLiteral("cid-Serial-Number"));
}

std::unique_ptr<TMibObject> TGelvo::CreateAlarmReportFlagObject()
{
    return CreateTrueObject(*this, QStringLiteral("ra-Modem-Alarms-Read"));
}

std::unique_ptr<TMibObject> TGelvo::GetCommsEnableObject()
{
    // Only a device without password security guards its writes by the serial access level.
    if (SupportsPasswordSecurity())
        return nullptr;
    return CreateSpecObject(*this, QStringLiteral("rac-Serial-Access-Level"));
}

bool TGelvo::SupportsChannels() const
{
    return InterfaceVersionOf(*this) > kLastWithoutPassword;
}

bool TGelvo::ReportsElapsedProcessTimes() const
{
    return InterfaceVersionOf(*this) > kLastWithoutPassword;
}

bool TGelvo::SupportsEventLog() const
{
    return InterfaceVersionOf(*this) > kLastWithoutPassword;
}

bool TGelvo::HasAuxTemperature() const
{
    // Without an identity the model counts as a Gelvo, so the answer is false until the device is
    // known to be a Dumar or Eskel_00c.
    const TMonitorType model = Identity ? Identity->MonitorType : TMonitorType::Gelvo;
    return (model == TMonitorType::Dumar || model == TMonitorType::Eskel_00c)
           && InterfaceVersionOf(*this) > kLastWithoutPassword;
}

bool TGelvo::HasExtendedControlSettings() const
{
    return InterfaceVersionOf(*this) > kLastWithoutExtendedControls;
}

bool TGelvo::HasACMetering() const
{
    return InterfaceVersionOf(*this) > kLastWithoutACMetering;
}

std::unique_ptr<TMiniChannelCollection> TGelvo::CreateChannelCollection()
{
    return std::make_unique<TGelvoChannelCollection>(*this);
}

}  // namespace ovd
