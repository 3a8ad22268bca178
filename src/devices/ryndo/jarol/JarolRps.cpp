/*
 * Builds the elements of one Jarol device, hands the polling engine its special objects and keeps
 * its password and logs in a list stream. Elements made here are passed to Own or OwnAlarmElement,
 * and the class keeps only plain pointers to them, which ForgetElements sets to null. The two logs
 * can come from ReadFromStream, which also fills them, or else from Initialise. Every other
 * element comes from Initialise, so the methods that may run without one test its pointer first.
 */
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/mini/MiniChannelCollection.h"

#include "devices/ryndo/jarol/JarolChannels.h"
#include "core/Reader.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/jarol/JarolMeasurements.h"
#include "devices/ryndo/jarol/JarolRectifiers.h"
#include "mib/MibObject.h"

namespace ovd {

TJarol::TJarol() = default;

TJarol::~TJarol()
{
    // Called here, while the object is still a TJarol, so that virtual calls made during the
    // teardown reach this class's overrides. From the base destructor they would no longer do so.
    DestroyMember();
}

void TJarol::ReadFromStream(TReader& reader, int listVersion)
{
    TRyndoPontal::ReadFromStream(reader, listVersion);
    // The reads follow one another in the stream: base part, password, event log, data log. A
    // change of order makes each read take another's data.
    Password = reader.ReadString();
    Eventlog = Own(std::make_unique<TJarolEventlog>(*this));
    Eventlog->ReadState(reader);
    Datalog = Own(std::make_unique<TJarolDatalog>(*this));
    Datalog->ReadState(reader);
}

void TJarol::Initialise()
{
    TRyndoPontal::Initialise();
    System = Own(std::make_unique<TJarolSystem>(*this));
    AlarmElement = OwnAlarmElement(std::make_unique<TJarolAlarmElement>(*this));
    LVD1 = Own(std::make_unique<TJarolLVD1>(*this));
    LVD2 = Own(std::make_unique<TJarolLVD2>(*this));
    AuxTempDisconnect = Own(std::make_unique<TJarolAuxTempDisconnect>(*this));
    Voltages = Own(std::make_unique<TJarolVoltages>(*this));
    TC = Own(std::make_unique<TJarolTC>(*this));
    Batteries = Own(std::make_unique<TJarolBatteries>(*this));
    Load = Own(std::make_unique<TJarolLoad>(*this));
    BCL = Own(std::make_unique<TJarolBCL>(*this));
    Equalise = Own(std::make_unique<TJarolEqualise>(*this));
    FastCharge = Own(std::make_unique<TJarolFastCharge>(*this));
    BatteryTest = Own(std::make_unique<TJarolBatteryTest>(*this));
    AVC = Own(std::make_unique<TJarolAVC>(*this));
    Rectifiers = Own(std::make_unique<TJarolRectifiers>(*this));
    // A log that ReadFromStream has filled is kept. Making a new one here would point the device
    // at an empty log and lose sight of the stored one.
    if (!Eventlog)
        Eventlog = Own(std::make_unique<TJarolEventlog>(*this));
    if (!Datalog)
        Datalog = Own(std::make_unique<TJarolDatalog>(*this));
    ACMetering = Own(std::make_unique<TJarolACMetering>(*this));
    Channels = Own(CreateChannelCollection());
}

void TJarol::ForgetElements()
{
    // Only clears the pointers and deletes nothing. A new element needs its line here too, or its
    // pointer outlives the object.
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
    AuxTempDisconnect = nullptr;
    TC = nullptr;
    BCL = nullptr;
    Equalise = nullptr;
    FastCharge = nullptr;
    BatteryTest = nullptr;
    AVC = nullptr;
}

void TJarol::EnablingComplete()
{
    TRyndoPontal::EnablingComplete();
    // Null before Initialise and again after ForgetElements.
    if (BatteryTest)
        BatteryTest->CheckResultsCollector();
}

void TJarol::ClearLatchedAlarms()
{
    ClearRyndoLatchedAlarms(AlarmElement, BatteryTest, false);
}

bool TJarol::GetLoginDetails(TMibObject*& loginObject, TMibObject*& levelObject, QString& password)
{
    // Without a System element both objects are passed on as null instead of being read through a
    // null pointer.
    return LoginDetailsOf(System ? System->LoginObject : nullptr, System ? System->AccessLevel : nullptr, loginObject,
                          levelObject, password);
}

void TJarol::WriteToStream(TWriter& writer) const
{
    TRyndoPontal::WriteToStream(writer);
    // Both logs are dereferenced untested, so they must exist by now, through ReadFromStream or
    // Initialise.
    WritePasswordAndLogs(writer, Password, *Eventlog, *Datalog);
}

void TJarol::GetRejectedInterfaceVersions(TInterfaceVersions& versions) const
{
    // Together with the supported pairs this covers 1 to 14 with no overlap: 7 and 14 are
    // supported, while 6, 8 and 13 fall in rejected ranges. Move a version in both lists at once.
    versions = InterfaceVersionsOf({{1, 6}, {8, 13}});
}

void TJarol::GetSupportedInterfaceVersions(TInterfaceVersions& versions) const
{
    versions = InterfaceVersionsOf({{7, 7}, {14, 14}});
}

std::unique_ptr<TMibObject> TJarol::GetConfigCrcObject()
{
    return CreateSpecObject(*this, QStringLiteral("r-Config-Write-Counter"));
}

std::unique_ptr<TMibObject> TJarol::GetSerialNumberObject()
{
    return CreateSpecObject(*this, QStringLiteral("r-Serial-Number"));
}

std::unique_ptr<TMiniChannelCollection> TJarol::CreateChannelCollection()
{
    return std::make_unique<TJarolChannelCollection>(*this);
}

}  // namespace ovd
