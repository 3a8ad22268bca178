/*
 * Assembles a Kemba device from its elements and answers questions that depend on the interface
 * version. The logs may come first, created while the list file is read; Initialise then builds
 * the other elements and adds a log only where none exists. Own takes each element over and the
 * members keep plain pointers for access, which ForgetElements sets back to null. The feature
 * tests compare the version with the limits below, and the elements use them to decide what to
 * bind.
 */
#include "devices/ryndo/kemba/KembaRps.h"

#include "devices/ryndo/common/RyndoClockElement.h"
#include "devices/ryndo/kemba/KembaChannels.h"
#include "devices/ryndo/common/RyndoRackLayout.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "devices/ryndo/kemba/KembaRectifiers.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// Interface versions.
constexpr int kFirstWithAlarmReportFlag = 9999;
// Each limit is the last version without the feature, hence the > in the tests. Of the supported
// versions, 18 and 21 have none of the three; 36, 45 and 47 have three-phase objects; 56, 57 and
// 59 also have the LVD table; 65 and 66 have the generator too.
constexpr int kLastWithoutThreePhase = 32;
constexpr int kLastWithoutLvdTable = 53;
constexpr int kLastWithoutGenerator = 62;

}  // namespace

TKemba::TKemba() = default;

TKemba::~TKemba()
{
    // Called here because virtual calls still reach this class's overrides, such as
    // ForgetElements; in a base class destructor they no longer would.
    DestroyMember();
}

// The base part is read first, as WriteToStream writes it first. The two callbacks create the logs
// and set the members, which Initialise later respects.
void TKemba::ReadFromStream(TReader& reader, int listVersion)
{
    TRyndoPontal::ReadFromStream(reader, listVersion);
    ReadHestaFamilyTail(
        reader, listVersion, TKembaRackLayout(*this), Password,
        [this] { return Datalog = Own(std::make_unique<TKembaDatalog>(*this)); },
        [this] { return Eventlog = Own(std::make_unique<TKembaEventlog>(*this)); });
}

void TKemba::Initialise()
{
    TRyndoPontal::Initialise();
    System = Own(std::make_unique<TKembaSystem>(*this));
    AlarmElement = OwnAlarmElement(std::make_unique<TKembaAlarmElement>(*this));
    Voltages = Own(std::make_unique<TKembaVoltages>(*this));
    Batteries = Own(std::make_unique<TKembaBatteries>(*this));
    Generator = Own(std::make_unique<TKembaGenerator>(*this));
    Load = Own(std::make_unique<TKembaLoad>(*this));
    Rectifiers = Own(std::make_unique<TKembaRectifiers>(*this));
    LVDs = Own(std::make_unique<TKembaLVDs>(*this));
    TC = Own(std::make_unique<TKembaTC>(*this));
    BCL = Own(std::make_unique<TKembaBCL>(*this));
    AVC = Own(std::make_unique<TKembaAVC>(*this));
    Equalise = Own(std::make_unique<TKembaEqualise>(*this));
    FastCharge = Own(std::make_unique<TKembaFastCharge>(*this));
    BatteryTest = Own(std::make_unique<TKembaBatteryTest>(*this));
    // A log read from the list file is already in place and must not be replaced, or what it has
    // read would no longer be reachable through the member.
    if (!Datalog)
        Datalog = Own(std::make_unique<TKembaDatalog>(*this));
    if (!Eventlog)
        Eventlog = Own(std::make_unique<TKembaEventlog>(*this));
    ClockElement = Own(std::make_unique<TKembaClockElement>(*this));
    ACMetering = Own(std::make_unique<TKembaACMetering>(*this));
    Channels = Own(std::make_unique<TKembaChannelCollection>(*this));
}

// Clears the pointers without deleting anything, as the elements were handed to Own. An element
// added to Initialise needs a line here too, or its pointer would dangle once the element is gone.
void TKemba::ForgetElements()
{
    System = nullptr;
    AlarmElement = nullptr;
    Datalog = nullptr;
    Eventlog = nullptr;
    Voltages = nullptr;
    Batteries = nullptr;
    Generator = nullptr;
    Load = nullptr;
    Rectifiers = nullptr;
    ACMetering = nullptr;
    ClockElement = nullptr;
    LVDs = nullptr;
    TC = nullptr;
    BCL = nullptr;
    AVC = nullptr;
    Equalise = nullptr;
    FastCharge = nullptr;
    BatteryTest = nullptr;
}

void TKemba::ClearLatchedAlarms()
{
    ClearRyndoLatchedAlarms(AlarmElement, BatteryTest, true);
}

// Without a System element both objects are passed on as null.
bool TKemba::GetLoginDetails(TMibObject*& loginObject, TMibObject*& levelObject, QString& password)
{
    return LoginDetailsOf(System ? System->LoginObject : nullptr, System ? System->AccessLevel : nullptr, loginObject,
                          levelObject, password);
}

void TKemba::WriteToStream(TWriter& writer) const
{
    TRyndoPontal::WriteToStream(writer);
    // Both logs are dereferenced, so they must exist: the device has to be initialised before it
    // is written.
    WritePasswordAndLogs(writer, Password, *Datalog, *Eventlog);
}

// Ranges include both ends: 1 to 17 are refused, and 58 alone.
void TKemba::GetRejectedInterfaceVersions(TInterfaceVersions& versions) const
{
    versions = InterfaceVersionsOf({{1, 17}, {58, 58}});
}

// Version 58 is left out between 56-57 and 59 because it is on the rejected list. Others, such as
// 19 or 60, are on neither list.
void TKemba::GetSupportedInterfaceVersions(TInterfaceVersions& versions) const
{
    versions = InterfaceVersionsOf({{18, 18}, {21, 21}, {36, 36}, {45, 45}, {47, 47}, {56, 57}, {59, 59}, {65, 66}});
}

std::unique_ptr<TMibObject> TKemba::GetConfigCrcObject()
{
    return CreateSpecObject(*this, QStringLiteral("r-Configuration-Hash"));
}

std::unique_ptr<TMibObject> TKemba::GetSerialNumberObject()
{
    return CreateSpecObject(*this, QStringLiteral("r-Serial-Number"));
}

std::unique_ptr<TMibObject> TKemba::CreateAlarmReportFlagObject()
{
    if (InterfaceVersionOf(*this) < kFirstWithAlarmReportFlag)
        return nullptr;
    return CreateTrueObject(*this, QStringLiteral("rModemDialOut-Alarms-Read"));
}

// False for 32, true from 33 on.
bool TKemba::HasThreePhaseObjects() const
{
    return InterfaceVersionOf(*this) > kLastWithoutThreePhase;
}

bool TKemba::HasLvdTable() const
{
    return InterfaceVersionOf(*this) > kLastWithoutLvdTable;
}

bool TKemba::HasGenerator() const
{
    return InterfaceVersionOf(*this) > kLastWithoutGenerator;
}

}  // namespace ovd
