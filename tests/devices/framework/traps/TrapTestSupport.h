#pragma once
// What the trap tests share: devices of the three trap-sending models with the interface files
// that give their acknowledgement objects, a recorder of the acknowledgements handed over, the
// real snmptrap program, and a bounded wait on events.

#include "TrapOids.h"
#include "devices/framework/TestModels.h"
#include "devices/framework/traps/DeviceTrap.h"
#include "devices/framework/traps/TrapReceiver.h"
#include "mib/MibComponentSpec.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpecCatalogue.h"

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

class TrapFixture : public FrameworkFixture {
protected:
    static constexpr int kFyrnaRealTimeVersion = 14;
    static constexpr int kInterfaceVersion = 30;

    void SetUp() override
    {
        FrameworkFixture::SetUp();
        for (TMonitorType t : {TMonitorType::Hesta, TMonitorType::Eskel, TMonitorType::Kemba})
            RegisterRpsClass(t, [] { return std::make_unique<TTestRps>(); });
        QFile::copy(QStringLiteral(OVD_SOURCE_DIR "/data/interfaces/Fyrna-RTDB-MIB-14.xml"),
                    Dir() + QStringLiteral("/Fyrna-RTDB-MIB-14.xml"));
        WriteFile(Dir() + QStringLiteral("/Hesta-MIB-30.xml"), AcknowledgementInterface());
        WriteFile(Dir() + QStringLiteral("/Kemba-MIB-30.xml"), AcknowledgementInterface());
        SetTrapReceiverPort(0);
        SetAlarmReportFlagSetter([this](TRps& rps, std::unique_ptr<TMibObject> object) {
            TRecordedAcknowledgement a;
            a.RpsId = rps.RpsId;
            if (object) {
                a.Name = object->GetSpec()->ComponentName;
                a.InstanceName = object->GetInstanceName();
                a.Value = object->GetValueIsSet() ? object->GetValueAsString() : QString();
            }
            Acknowledgements.push_back(a);
            if (OnAcknowledgement)
                OnAcknowledgement();
        });
    }
    void TearDown() override
    {
        FinaliseTrapReceivers();
        SetAlarmReportFlagSetter(nullptr);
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

    // Sends one version 1 trap with the real snmptrap program; bindings are OID, type, value triples.
    void SendTrap(quint16 port, const QString& enterprise, const QStringList& bindings)
    {
        QProcess snmptrap;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No MIB files and no state written outside the test's directory.
        environment.insert(QStringLiteral("MIBS"), QString());
        environment.insert(QStringLiteral("SNMP_PERSISTENT_DIR"), Dir());
        environment.insert(QStringLiteral("SNMPCONFPATH"), Dir());
        snmptrap.setProcessEnvironment(environment);
        snmptrap.start(QStringLiteral("snmptrap"),
                       QStringList{"-v", "1", "-c", "public", QStringLiteral("127.0.0.1:%1").arg(port), enterprise,
                                   "127.0.0.1", "6", "1", ""}
                           + bindings);
        ASSERT_TRUE(snmptrap.waitForFinished(10000)) << snmptrap.errorString().toStdString();
        ASSERT_EQ(snmptrap.exitCode(), 0) << snmptrap.readAllStandardError().toStdString();
    }

    // Lets events run until done or the time is up.
    static bool WaitUntil(const std::function<bool()>& done, int ms = 10000) { return QTest::qWaitFor(done, ms); }

    std::vector<TRecordedAcknowledgement> Acknowledgements;
    std::function<void()> OnAcknowledgement;
};

}  // namespace ovd::test
