#pragma once
// A Lisko placed on a map in the real main window with its tool, by an operator with the layout,
// configuration and control rights, and polled against the simulated Lisko over loopback TCP until
// registered; the global alarm list is the real one and the device events go to the database. The
// run's steps share opening a page of the node's tree, typing into a page's edit and changing the
// simulator's items.

#include "app/maps/endtoend/SimulatedMapEdit.h"

#include "alarms/AlarmList.h"
#include "db/facade/FacadeEventLogs.h"
#include "devices/framework/DeviceEventLog.h"
#include "devices/lisko/LiskoModel.h"
#include "devices/lisko/LiskoRps.h"
#include "devices/lisko/pages/LiskoNode.h"
#include "mib/MibSpec.h"
#include "simulator/LiskoDevice.h"

namespace ovd::test {

class LiskoPlacedRunEndToEnd : public SimulatedMapEditTest<TLisko> {
protected:
    // The device events go to the database, as the program logs them.
    void SetUp() override
    {
        SimulatedMapEditTest::SetUp();
        FreeGlobalAlarmList();
        UseAlarmList();
        FPreviousEventLog = SetDeviceEventLog(&FacadeDeviceEventLog());
    }
    void TearDown() override
    {
        SetDeviceEventLog(FPreviousEventLog);
        SimulatedMapEditTest::TearDown();
        FreeGlobalAlarmList();
    }
    void InstallModels() override
    {
        QFile::copy(BuiltFixturesPath("interfaces/Lisko-MIB-2.bin"), GetAppConfig().GetDataPath() + "Lisko-MIB-2.bin");
        RegisterLiskoModel();
    }
    void RegisterNodeClasses() override { RegisterLiskoNode(); }

    // The Lisko tool's node, its device pointed at a simulated Lisko (its writes kept in Written)
    // and registered; null when a step fails.
    ovd::TLiskoNode* PlaceRegistered()
    {
        StartEditingAs({ar_EditMapLayout, ar_ConfigChanges, ar_ControlProcesses});
        TMapHotSpotDef* def = PlaceWithTool(QStringLiteral("Lisko"), QStringLiteral("Tarsel Hotspot1"));
        Node = def ? dynamic_cast<ovd::TLiskoNode*>(def->Node) : nullptr;
        Rps = Node ? dynamic_cast<TLisko*>(Node->Rps) : nullptr;
        if (!Rps)
            return nullptr;
        Spec = &Fixtures.LoadInterface(TMonitorType::Lisko, 2, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(*Spec, 1, TDeviceSimulator::TProtocol::Lisko));
        FillLiskoDevice(Device(), *Spec, 2);
        Device().OnWritten = [this](int dataId) {
            Written << dataId;
            LiskoDeviceWritten(Device(), *Spec, dataId);
        };
        Device().OnRead = [this](int dataId) { LiskoDeviceRead(Device(), *Spec, dataId); };
        const quint16 port = Device().ListenTcp();
        if (port == 0 || !PointAtSimulator(*Node, port, cpLisko))
            return nullptr;
        StopEditingAndSave();
        return RunUntil([this] { return Rps->Registered; }) ? Node : nullptr;
    }

    TDeviceSimulator& Device() const { return *Devices.front(); }
    int DataId(const char* item) const { return Spec->GetItemSpec(QLatin1String(item)).DataId; }
    // "NAME VALUE" at the simulator.
    void SetAtDevice(const QString& line) { SetLiskoItem(Device(), *Spec, line); }
    float AtDevice(const char* item) const { return LiskoReal(Device(), *Spec, QLatin1String(item), {}); }

    // The page of that caption path below the node, selected in the browser; null when it is not a
    // TPage.
    template <class TPage>
    TPage* Open(const QStringList& path)
    {
        TNode* page = Node;
        for (const QString& caption : path)
            page = page ? page->FindChild(caption) : nullptr;
        if (!page)
            return nullptr;
        Browser().SelectNode(page);
        return dynamic_cast<TPage*>(Browser().SystemPage());
    }
    // A data poll now, then the message loop until done.
    bool PollUntil(const std::function<bool()>& done, const std::source_location& where = std::source_location::current())
    {
        Rps->PollDataNow();
        return RunUntil(done, {}, where);
    }

    ovd::TLiskoNode* Node = nullptr;
    TLisko* Rps = nullptr;
    const TMibSpec* Spec = nullptr;
    // The data ids the simulator was written, in order.
    QList<int> Written;

private:
    IDeviceEventLog* FPreviousEventLog = nullptr;
};

}  // namespace ovd::test
