/*
 * Assembles a Hesta from its elements and answers what depends on its interface version.
 * ReadFromStream may create the two logs early, Initialise creates everything else and any log
 * still missing, and ForgetElements clears the pointers. The feature queries compare the version
 * with the constants below or with single versions, and the elements call them to choose names and
 * decide what to bind.
 */
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/mini/MiniChannelCollection.h"

#include "devices/ryndo/common/RyndoClockElement.h"
#include "devices/ryndo/hesta/HestaChannels.h"
#include "devices/ryndo/common/RyndoRackLayout.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/hesta/HestaRectifiers.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"

namespace ovd {
namespace {

// Interface versions.
constexpr int kLastWithoutLogs = 16;
// This and the next constant mark the same boundary from its two sides: 59 has neither channels
// nor the report flag, 60 has both.
constexpr int kLastWithoutChannels = 59;
constexpr int kFirstWithAlarmReportFlag = 60;
constexpr int kLastWithoutCriticalSummary = 109;

const QString kOlderSerialNumber = QStringLiteral("cIdentityReadWrite-Serial-No");

}  // namespace

THesta::THesta() = default;

THesta::~THesta()
{
    // Called here because virtual calls still reach THesta's overrides at this point; from a base
    // destructor they no longer would.
    DestroyMember();
}

void THesta::ReadFromStream(TReader& reader, int listVersion)
{
    TRyndoPontal::ReadFromStream(reader, listVersion);
    // Each callback creates its log, stores it in the member and returns the same pointer, so the
    // reader fills the very object that Initialise later keeps.
    ReadHestaFamilyTail(
        reader, listVersion, THestaRackLayout(*this), Password,
        [this] { return Datalog = Own(std::make_unique<THestaDatalog>(*this)); },
        [this] { return Eventlog = Own(std::make_unique<THestaEventlog>(*this)); });
}

void THesta::Initialise()
{
    TRyndoPontal::Initialise();
    System = Own(std::make_unique<THestaSystem>(*this));
    AlarmElement = OwnAlarmElement(std::make_unique<THestaAlarmElement>(*this));
    Voltages = Own(std::make_unique<THestaVoltages>(*this));
    Batteries = Own(std::make_unique<THestaBatteries>(*this));
    Load = Own(std::make_unique<THestaLoad>(*this));
    Rectifiers = Own(std::make_unique<THestaRectifiers>(*this));
    LVD1 = Own(std::make_unique<THestaLVD1>(*this));
    LVD2 = Own(std::make_unique<THestaLVD2>(*this));
    TC = Own(std::make_unique<THestaTC>(*this));
    BCL = Own(std::make_unique<THestaBCL>(*this));
    AVC = Own(std::make_unique<THestaAVC>(*this));
    Equalise = Own(std::make_unique<THestaEqualise>(*this));
    FastCharge = Own(std::make_unique<THestaFastCharge>(*this));
    BatteryTest = Own(std::make_unique<THestaBatteryTest>(*this));
    // A log that came from the list file is kept; replacing it would drop what was read into it
    // from this pointer.
    if (!Datalog)
        Datalog = Own(std::make_unique<THestaDatalog>(*this));
    if (!Eventlog)
        Eventlog = Own(std::make_unique<THestaEventlog>(*this));
    ClockElement = Own(std::make_unique<THestaClockElement>(*this));
    ACMetering = Own(std::make_unique<THestaACMetering>(*this));
    // A virtual call, made here and not in the constructor, so that a derived model's own
    // collection would be used.
    Channels = Own(CreateChannelCollection());
}

// Only the pointers are cleared; nothing is deleted here. An element added to the class needs its
// line here too, or its pointer could dangle. Since the logs become null as well, a later
// Initialise makes new ones.
void THesta::ForgetElements()
{
    System = nullptr;
    AlarmElement = nullptr;
    Datalog = nullptr;
    Eventlog = nullptr;
    Voltages = nullptr;
    Batteries = nullptr;
    Load = nullptr;
    Rectifiers = nullptr;
    ACMetering = nullptr;
    ClockElement = nullptr;
    LVD1 = nullptr;
    LVD2 = nullptr;
    TC = nullptr;
    BCL = nullptr;
    AVC = nullptr;
    Equalise = nullptr;
    FastCharge = nullptr;
    BatteryTest = nullptr;
}

void THesta::ClearLatchedAlarms()
{
    ClearRyndoLatchedAlarms(AlarmElement, BatteryTest, false);
}

bool THesta::GetLoginDetails(TMibObject*& loginObject, TMibObject*& levelObject, QString& password)
{
    // Before Initialise there is no system element, and null objects are passed on in its place.
    return LoginDetailsOf(System ? System->LoginObject : nullptr, System ? System->AccessLevel : nullptr, loginObject,
                          levelObject, password);
}

void THesta::WriteToStream(TWriter& writer) const
{
    TRyndoPontal::WriteToStream(writer);
    // Both logs are dereferenced, so they must exist before the device is saved. The base part,
    // the password, the data log and the event log go in the order in which ReadFromStream takes
    // them.
    WritePasswordAndLogs(writer, Password, *Datalog, *Eventlog);
}

void THesta::GetRejectedInterfaceVersions(TInterfaceVersions& versions) const
{
    // Each pair is a first and last version, both included. Version 13 lies between two ranges and
    // is in neither this list nor the supported one.
    versions = InterfaceVersionsOf({{1, 12}, {14, 20}, {125, 134}});
}

void THesta::GetSupportedInterfaceVersions(TInterfaceVersions& versions) const
{
    // A single version is written as a pair of equal numbers. These versions differ in features:
    // 21 has logs but no channels, 68 has both, and 111 adds the critical summary alarm.
    versions = InterfaceVersionsOf({{21, 21}, {68, 68}, {105, 105}, {111, 111}, {115, 115}, {135, 135}, {137, 139}});
}

std::unique_ptr<TMibObject> THesta::GetConfigCrcObject()
{
    return CreateSpecObject(*this, QStringLiteral("r-Configuration-Hash"));
}

std::unique_ptr<TMibObject> THesta::GetSerialNumberObject()
{
    // Decided by looking for the component itself, not by version number. With no interface
    // loaded, the newer name is used.
    const bool older = MibSpec && MibSpec->HasMibComponent(kOlderSerialNumber);
    return CreateSpecObject(*this, older ? kOlderSerialNumber : QStringLiteral("cIdentityReadWrite-Serial-Number"));
}

std::unique_ptr<TMibObject> THesta::CreateAlarmReportFlagObject()
{
    // Null tells the caller that there is no flag to write, so it has to be expected for versions
    // up to 59.
    if (InterfaceVersionOf(*this) < kFirstWithAlarmReportFlag)
        return nullptr;
    return CreateTrueObject(*this, QStringLiteral("rModemDialOut-Alarms-Read"));
}

bool THesta::SupportsChannels() const
{
    return InterfaceVersionOf(*this) > kLastWithoutChannels;
}

bool THesta::SupportsLogs() const
{
    return InterfaceVersionOf(*this) > kLastWithoutLogs;
}

bool THesta::HasCriticalSummaryAlarm() const
{
    return InterfaceVersionOf(*this) > kLastWithoutCriticalSummary;
}

bool THesta::ReportsFastChargeTimeRemaining() const
{
    const int version = InterfaceVersionOf(*this);
    // Single versions, not a range: 137 lies between these two and reports the elapsed time
    // instead. A new version that reports the time left must be added by hand.
    return version == 135 || version == 138;
}

bool THesta::UsesSeverities() const
{
    const int version = InterfaceVersionOf(*this);
    // Also exact matches, as 138 has no severities though 137 and 139 do. THestaSystem picks its
    // serial number and software version names by this answer.
    return version == 137 || version == 139;
}

std::unique_ptr<TMiniChannelCollection> THesta::CreateChannelCollection()
{
    // TEskel does not override this, so an Eskel gets the same collection.
    return std::make_unique<THestaChannelCollection>(*this);
}

}  // namespace ovd
