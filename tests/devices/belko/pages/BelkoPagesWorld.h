#pragma once
// A Belko of the program's own class that also answers the control-state queries with codes the
// test sets, over the project's Belko interface files, with an operator holding configuration and
// rectifier-shutdown rights; and the Belko's root node in the real node list.

#include "devices/mini/MiniModelWorld.h"
#include "BelkoTestNode.h"
#include "devices/framework/TestNodes.h"

#include "app/model/NodeList.h"
#include "app/model/MapModel.h"
#include "devices/belko/BelkoControlStates.h"
#include "devices/belko/BelkoRps.h"
#include "devices/belko/pages/BelkoNode.h"
#include "devices/belko/pages/BelkoRackLayoutFrm.h"
#include "devices/belko/pages/BelkoSystemFrm.h"
#include "app/pages/SystemFrm.h"
#include "mib/EditableMibObject.h"

#include <array>
#include <type_traits>

namespace ovd::test {

class TStatedBelko : public TTestMiniModel<TBelko> {
public:
    using B = TBelkoSystemForm;
    explicit TStatedBelko(const TPollingServices& services) : TTestMiniModel(services, 7, TMonitorType::Belko) {}
    std::uint8_t GetManualEqualiseState() const override { return Codes[B::cbME]; }
    std::uint8_t GetPeriodicEqualiseState() const override { return Codes[B::cbPE]; }
    std::uint8_t GetBatteryTestState() const override { return Codes[B::cbBT]; }
    std::uint8_t GetFastChargeState() const override { return Codes[B::cbFC]; }
    std::uint8_t GetTempCompState() const override { return Codes[B::cbTC]; }
    std::uint8_t GetBatteryCurrentLimitState() const override { return Codes[B::cbBCL]; }
    std::uint8_t GetActiveVoltageControlState() const override { return Codes[B::cbAVC]; }
    std::uint8_t GetLvdState(int monitor) const override
    {
        return Codes[monitor == 1 ? B::cbLVD : B::cbLVDS1 + monitor - 2];
    }
    std::uint8_t GetLvd2State() const override { return Codes[B::cbLVD2]; }

    // By control button.
    std::array<std::uint8_t, B::cbCount> Codes{};
};

class BelkoPagesWorld : public MiniModelWorld<TStatedBelko> {
protected:
    void SetUp() override
    {
        MiniModelWorld::SetUp();
        Install(BuiltFixturesPath("interfaces/"), {"Belko-MIB-4.bin", "Belko-MIB-6.bin"});
        Main = RackOperator();
        RackLayoutEditingFlag() = false;
        // The node list's maps take the test alarm behaviour.
        RegisterTestNodeClasses();
    }
    void TearDown() override
    {
        Panel.reset();
        for (TMibObject* obj : FHeld)
            Rps->ReleaseMibObject(obj);
        Nodes.clear();
        ReleaseNodeList();
        UnregisterTestNodeClasses();
        Main.reset();
        MiniModelWorld::TearDown();
    }

    TStatedBelko& Make() { return MakeModel(QStringLiteral("BK-0042"), 6, true); }
    // A registered, online Belko.
    TStatedBelko& Online()
    {
        TStatedBelko& rps = Make();
        Register();
        rps.CommsEnabled = true;
        rps.Enabled = true;
        rps.Registered = true;
        return rps;
    }
    // The device's root node with its page nodes, placed on the node list's root map.
    ovd::TBelkoNode& PlaceNode(TBelko& rps, const QString& name = QStringLiteral("Plant"))
    {
        TMapNode& root = *GetNodeList().GetRoot();
        auto node = std::make_unique<ovd::TBelkoNode>(name, rps, &root);
        node->CreateChildNodes();
        ovd::TBelkoNode& placed = *node;
        root.AddChild(std::move(node));
        return placed;
    }
    // The device's object of that name as an element binds it; held until the test ends.
    template <class T = TMibObject>
    T& Bound(const char* name)
    {
        const TMibObjectClass& objClass = std::is_same_v<T, TMibObject> ? MibObjectClassOf<TMibObject>()
                                                                          : SpecMibObjectClassOf<TEditableMibObject>();
        FHeld.push_back(Rps->GetMibObject(objClass, QString::fromLatin1(name)));
        return dynamic_cast<T&>(*FHeld.back());
    }

    std::unique_ptr<TUserMainForm> Main;
    std::vector<std::unique_ptr<TNode>> Nodes;
    std::unique_ptr<QWidget> Panel;

private:
    std::vector<TMibObject*> FHeld;
};

}  // namespace ovd::test
