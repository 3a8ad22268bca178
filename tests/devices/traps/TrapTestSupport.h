#pragma once
// What the trap tests share: devices of the three trap-sending models with the interface files
// that give their acknowledgement objects, a record of what each device's polling manager holds
// when the device is polled for its data, the real snmptrap program, and a bounded wait on events.

#include "TrapOids.h"
#include "devices/framework/TestModels.h"
#include "devices/traps/DeviceTrap.h"
#include "devices/traps/TrapReceiver.h"
#include "mib/MibComponentSpec.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpecCatalogue.h"
#include "TestPaths.h"
#include "platform/EventWaits.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace ovd::test {

// A real-time table of the Hesta and Kemba files, enough for the acknowledgement cell.
inline QByteArray AcknowledgementInterface()
{
    return R"(<Interface format="9" version="30.0">
  <Types/>
  <DataItems>
    <Table id="Trap-Receiver" indexType="Unsigned8" minIndex="1" maxIndex="8">
      <DataItem id="Acknowledge-Alarm-Summary-Trap" type="Unsigned8" access="read-write"/>
    </Table>
  </DataItems>
  <Protocols>
    <TarselP>
      <Command commandId="30" table="true"><Data>Acknowledge-Alarm-Summary-Trap</Data></Command>
    </TarselP>
  </Protocols>
</Interface>
)";
}

struct TRecordedAcknowledgement {
    int RpsId = 0;
    // Empty for none.
    QString Name;
    QString InstanceName;
    QString Value;
};

// Tells the fixture of each data poll of its device.
class TTrapPollingManager : public TRecordingPollingManager {
public:
    explicit TTrapPollingManager(TTestRps& rps) : TRecordingPollingManager(rps.ManagerLog), Device(rps) {}
    void PollDataNow() override
    {
        TRecordingPollingManager::PollDataNow();
        if (OnDataPoll)
            OnDataPoll(Device);
    }
    TRps& Device;
    static inline std::function<void(TRps&)> OnDataPoll;
};

class TTrapRps : public TTestRps {
public:
    void Initialise() override
    {
        if (!PollingManager)
            PollingManager = std::make_unique<TTrapPollingManager>(*this);
        TTestRps::Initialise();
    }
};

// Sends one version 1 trap with the real snmptrap program; bindings are OID, type, value triples.
// The program keeps its state in dir.
inline void SendTrap(quint16 port, const QString& enterprise, const QStringList& bindings, const QString& dir)
{
    QProcess snmptrap;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No MIB files and no state written outside the test's directory.
    environment.insert(QStringLiteral("MIBS"), QString());
    environment.insert(QStringLiteral("SNMP_PERSISTENT_DIR"), dir);
    environment.insert(QStringLiteral("SNMPCONFPATH"), dir);
    snmptrap.setProcessEnvironment(environment);
    snmptrap.start(QStringLiteral("snmptrap"),
                   QStringList{"-v", "1", "-c", "public", QStringLiteral("127.0.0.1:%1").arg(port), enterprise,
                               "127.0.0.1", "6", "1", ""}
                       + bindings);
    ASSERT_TRUE(snmptrap.waitForFinished(10000)) << snmptrap.errorString().toStdString();
    ASSERT_EQ(snmptrap.exitCode(), 0) << snmptrap.readAllStandardError().toStdString();
}

class TrapFixture : public FrameworkFixture {
protected:
    static constexpr int kFyrnaRealTimeVersion = 14;
    static constexpr int kInterfaceVersion = 30;

    void SetUp() override
    {
        FrameworkFixture::SetUp();
        for (TMonitorType t : {TMonitorType::Hesta, TMonitorType::Eskel, TMonitorType::Kemba, TMonitorType::Abrin})
            RegisterRpsClass(t, [] { return std::make_unique<TTrapRps>(); });
        for (int variant = 0; variant < 4; ++variant)
            RegisterFyrnaRelease(variant, [] { return std::make_unique<TTrapRps>(); });
        QFile::copy(FixturesPath("link-interfaces/Fyrna-RTDB-MIB-14.xml"),
                    Dir() + QStringLiteral("/Fyrna-RTDB-MIB-14.xml"));
        WriteFile(Dir() + QStringLiteral("/Hesta-MIB-30.xml"), AcknowledgementInterface());
        WriteFile(Dir() + QStringLiteral("/Kemba-MIB-30.xml"), AcknowledgementInterface());
        SetTrapReceiverPort(0);
        TTrapPollingManager::OnDataPoll = [this](TRps& rps) {
            TRecordedAcknowledgement a;
            a.RpsId = rps.RpsId;
            if (const std::unique_ptr<TMibObject> object = rps.PollingManager->GetAlarmReportFlagObject()) {
                a.Name = object->GetSpec()->ComponentName;
                a.InstanceName = object->GetInstanceName();
                a.Value = object->GetValueIsSet() ? object->GetValueAsString() : QString();
            }
            Acknowledgements.push_back(a);
            if (OnDataPoll)
                OnDataPoll();
        };
    }
    void TearDown() override
    {
        FinaliseTrapReceivers();
        TTrapPollingManager::OnDataPoll = nullptr;
        SetTrapReceiverPort(TTrapReceiver::kTrapPort);
        ResetRpsList();
        FreeMibSpecCatalogue();
        FrameworkFixture::TearDown();
    }

    // A registered device whose comms are enabled completely.
    TTestRps& AddDevice(int id, TMonitorType type, const QString& serial)
    {
        std::unique_ptr<TRpsIdentity> identity = CreateRpsIdentity(type);
        if (auto* fyrna = dynamic_cast<TFyrnaIdentity*>(identity.get()))
            fyrna->RealTimeVersion = kFyrnaRealTimeVersion;
        else
            identity->Version = kInterfaceVersion;
        TRps& rps = GetRpsList().AddRps(TRps::CreateNew(id, std::move(identity)));
        rps.CommsSettings->ExpectedSerialNumber = serial;
        rps.Registered = true;
        rps.CommsEnabled = true;
        rps.Enabled = true;
        return AsTest(rps);
    }

    void SendTrap(quint16 port, const QString& enterprise, const QStringList& bindings)
    {
        test::SendTrap(port, enterprise, bindings, Dir());
    }

    // Lets events run until done or the time is up.
    static bool WaitUntil(const std::function<bool()>& done, int ms = kEventBoundMs,
                          const std::source_location& where = std::source_location::current())
    {
        // QTest's wait: it also frees the objects deleted later, which some of these waits are for.
        if (QTest::qWaitFor(done, ms))
            return true;
        ReportWaitGivenUp(ms, where);
        return false;
    }

    // What the polling manager of each device polled held for its next alarm session.
    std::vector<TRecordedAcknowledgement> Acknowledgements;
    std::function<void()> OnDataPoll;
};

}  // namespace ovd::test
