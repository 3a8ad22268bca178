#pragma once
// A Belko in the real main window and browser, placed from the map editor, polled over loopback
// TCP against the simulated Belko: the models and node class installed, the simulator's values set
// as a person types them to it, and a data poll that reads a changed configuration.

#include "app/maps/endtoend/SimulatedMapEdit.h"

#include "app/browser/ModalAnswer.h"
#include "devices/belko/BelkoModel.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/pages/BelkoNode.h"
#include "simulator/BelkoDevice.h"

namespace ovd::test {

class BelkoMapEditWorld : public SimulatedMapEditTest<TBelko> {
protected:
    void InstallModels() override
    {
        for (const char* file : {"Belko-MIB-4.bin", "Belko-MIB-6.bin"})
            QFile::copy(BuiltFixturesPath("interfaces/") + file, GetAppConfig().GetDataPath() + file);
        RegisterBelkoModel();
    }
    void RegisterNodeClasses() override { RegisterBelkoNode(); }

    // A value of the simulated device, as a person types it to the simulator.
    void Simulate(const QString& line) { SetBelkoItem(Device(), *Spec, line); }
    // A changed configuration on the device (line, when given), and a data poll that reads it.
    bool PollChanged(TBelko& rps, const QString& line = {})
    {
        if (!line.isEmpty())
            Simulate(line);
        Simulate(QStringLiteral("ccc-Configuration-CRC %1").arg(++Crc));
        rps.LastPollTime = 0;
        rps.PollDataNow();
        return RunUntil([&] { return rps.LastPollTime != 0; });
    }

    TDeviceSimulator& Device() const { return *Devices.front(); }

    // A simulated Belko of interface version 6 listening on loopback; the node's properties point at it.
    bool ServeTo(TRpsRootNode& node)
    {
        Spec = &Fixtures.LoadInterface(TMonitorType::Belko, 6, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(*Spec));
        FillBelkoDevice(Device(), *Spec, 6);
        const quint16 port = Device().ListenTcp();
        return port != 0 && PointAtSimulator(node, port);
    }
    // Leaving map editing saves the layout; the device polls until it registers.
    bool LeaveEditingUntilRegistered(TBelko& rps)
    {
        StopEditingAndSave();
        return RunUntil([&] { return rps.Registered; });
    }

    const TMibSpec* Spec = nullptr;
    int Crc = 4660;
};

}  // namespace ovd::test
