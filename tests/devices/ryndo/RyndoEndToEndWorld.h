#pragma once
// Devices of the Gelvo, Hesta, Kemba and Jarol families polled against the device simulator over
// loopback TCP through the real comm manager and polling engine, with a database of the program's
// own: the comm manager runs on live Qt timers, the polling engine's timers are fired by the test.

#include "RyndoWorld.h"

#include "app/eventlog/FacadeRegisteredSerialStore.h"
#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "devices/ryndo/common/RyndoLogElement.h"
#include "devices/ryndo/gelvo/GelvoElements.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "db/facade/EventLogFixture.h"
#include "devices/framework/SimulatorLine.h"
#include "mib/readers/MibSpecFileReader.h"
#include "polling/OvdPollingMachine.h"
#include "simulator/RyndoDevices.h"

namespace ovd::test {


// The uploader of a model's event log, or of its data log where it has one (the Kemba, the Hesta).
inline TRyndoLogUpload& RyndoLogOf(TMiniRps& rps, TMonitorType model, bool dataLog = false)
{
    switch (model) {
    case TMonitorType::Kemba:
        return dataLog ? static_cast<TRyndoLogUpload&>(*dynamic_cast<TKemba&>(rps).Datalog)
                       : *dynamic_cast<TKemba&>(rps).Eventlog;
    case TMonitorType::Hesta:
        return dataLog ? static_cast<TRyndoLogUpload&>(*dynamic_cast<THesta&>(rps).Datalog)
                       : *dynamic_cast<THesta&>(rps).Eventlog;
    case TMonitorType::Jarol:
        return *dynamic_cast<TJarol&>(rps).Eventlog;
    default:
        return *dynamic_cast<TGelvo&>(rps).Eventlog;
    }
}

class RyndoEndToEnd : public RyndoWorldOn<EventLogTest> {
protected:
    void SetUp() override
    {
        RyndoWorldOn::SetUp();
        FPreviousStore = SetRegisteredSerialStore(&FacadeRegisteredSerialStore());
        CreateCommManager(CommTimers.Factory());
        TRyndoPontal::SetNextServices(TPollingServices{.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()});
    }
    void TearDown() override
    {
        for (int i = 0; i < GetRpsList().GetCount(); ++i)
            GetRpsList().GetRps(i)->DisableComms();
        ResetRpsList();
        ResetCommManager();
        Devices.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetRegisteredSerialStore(FPreviousStore);
        RyndoWorldOn::TearDown();
    }

    // A simulated controller of the model reporting that interface version (served from the file
    // of servedVersion), and a new device of the model with its row in the database, polling it.
    TMiniRps& Start(TMonitorType model, int version, const QByteArray& serial, int servedVersion = 0)
    {
        const TMibSpec& spec = Fixtures.LoadInterface(model, servedVersion ? servedVersion : version, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(spec));
        Device = Devices.back().get();
        Spec = &spec;
        FillRyndoDevice(*Device, spec, SlaveDeviceTypeOf(model), version, serial);
        TMiniRps& rps = New(model);
        RunStatements(FPath, {QStringLiteral("INSERT INTO Rps (RpsID, Name) VALUES (%1, 'device')").arg(rps.RpsId)});
        EXPECT_TRUE(ConnectOverTcp(*Device, *rps.CommsSettings));
        return rps;
    }
    static TOvdPollingMachine& Machine(TMiniRps& rps)
    {
        return *static_cast<TOvdMiniCoordinator&>(*static_cast<TMiniPollingManager&>(*rps.PollingManager).Coordinator)
                    .Coordinator.Machine;
    }
    bool WaitForIdle(TMiniRps& rps, const std::function<bool()>& condition, const std::source_location& where = std::source_location::current())
    {
        return RunUntil([&] { return condition() && QLatin1String(Machine(rps).StateName()) == QLatin1String("TPSIdle"); }, {}, where);
    }
    std::string Trail(TMiniRps& rps) const
    {
        return (QStringList{Machine(rps).StateName(), Machine(rps).LastErrorText, rps.StatusText} + Device->Log)
            .join(" | ")
            .toStdString();
    }
    // A scalar item or a table column.
    QString Read(const char* item) const
    {
        const TMibTableColumnSpec* column = Spec->FindMibTableColumn(QString::fromLatin1(item));
        return QStringLiteral("Read %1").arg(column ? column->DataId : RyndoDataId(*Spec, QString::fromLatin1(item)));
    }
    // A data poll, done when the device was asked for the real-time item.
    bool PollData(TMiniRps& rps, const char* realTimeItem)
    {
        Device->Log.clear();
        rps.PollDataNow();
        return WaitForIdle(rps, [&] { return Device->Log.contains(Read(realTimeItem)); });
    }
    QString RegisteredSerial(int rpsId) const
    {
        return Rows(QStringLiteral("SELECT LastRegisteredSerialNumber FROM Rps WHERE RpsID = %1").arg(rpsId)).value(0);
    }

    TRyndoFixtureInterfaces Fixtures;
    TLiveTimers CommTimers;
    TTestTimers Timers;
    std::vector<std::unique_ptr<TDeviceSimulator>> Devices;
    TDeviceSimulator* Device = nullptr;
    const TMibSpec* Spec = nullptr;

private:
    IRegisteredSerialStore* FPreviousStore = nullptr;
};

}  // namespace ovd::test
