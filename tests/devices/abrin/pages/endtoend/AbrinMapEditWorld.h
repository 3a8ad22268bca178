#pragma once
// An Abrin in the real main window and browser, placed from the map editor, polled over loopback
// TCP against the simulated Abrin: the models and node class installed, the simulator's values set
// as a person types them to it, and a data poll (reading a changed configuration when asked).

#include "app/maps/endtoend/SimulatedMapEdit.h"

#include "app/browser/ModalAnswer.h"
#include "db/facade/FacadeEventLogs.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/abrin/AbrinModel.h"
#include "devices/abrin/AbrinRps.h"
#include "devices/abrin/pages/AbrinNode.h"
#include "simulator/AbrinDevice.h"

namespace ovd::test {

class AbrinMapEditWorld : public SimulatedMapEditTest<TAbrin> {
protected:
    // The device events go to the database, as the program logs them.
    void SetUp() override
    {
        SimulatedMapEditTest::SetUp();
        FPreviousEventLog = SetDeviceEventLog(&FacadeDeviceEventLog());
    }
    void TearDown() override
    {
        SetDeviceEventLog(FPreviousEventLog);
        SimulatedMapEditTest::TearDown();
    }
    void InstallModels() override
    {
        for (const char* file : {"Abrin-MIB-6.bin", "Abrin-MIB-7.bin"})
            QFile::copy(BuiltFixturesPath("interfaces/") + file, GetAppConfig().GetDataPath() + file);
        RegisterAbrinModel();
    }
    void RegisterNodeClasses() override { RegisterAbrinNode(); }

    // A value of the simulated device, as a person types it to the simulator.
    void Simulate(const QString& line) { SetAbrinItem(Device(), *Spec, line); }
    // A data poll; with changed, the device first reports a changed configuration so it is read too.
    bool PollData(TAbrin& rps, bool changed = false)
    {
        if (changed)
            Simulate(QStringLiteral("ccc-Configuration-CRC %1").arg(++Crc));
        rps.LastPollTime = 0;
        rps.PollDataNow();
        return RunUntil([&] { return rps.LastPollTime != 0; });
    }

    TDeviceSimulator& Device() const { return *Devices.front(); }

    // A simulated Abrin of interface version 7 listening on loopback; the node's properties point at it.
    bool ServeTo(TRpsRootNode& node)
    {
        Spec = &Fixtures.LoadInterface(TMonitorType::Abrin, 7, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(*Spec));
        FillAbrinDevice(Device(), *Spec, 7);
        const quint16 port = Device().ListenTcp();
        return port != 0 && PointAtSimulator(node, port);
    }

    const TMibSpec* Spec = nullptr;
    int Crc = 4660;

private:
    IDeviceEventLog* FPreviousEventLog = nullptr;
};

}  // namespace ovd::test
