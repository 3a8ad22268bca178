#pragma once
// An Abrin of the program's own class over the project's Abrin interface files, its root node with
// its page nodes, and an operator with rectifier-shutdown rights at the main window.

#include "../AbrinWorld.h"
#include "devices/belko/pages/BelkoTestNode.h"

#include "app/model/MapModel.h"
#include "app/model/NodeList.h"
#include "devices/abrin/pages/AbrinNode.h"
#include "devices/framework/TestNodes.h"
#include "app/pages/SystemFrm.h"
#include "mib/EditableMibObject.h"

namespace ovd::test {

// The codes of a process switch.
constexpr int kEnabled = 20;
constexpr int kDisabled = 21;

class AbrinPagesWorld : public AbrinWorld {
protected:
    void SetUp() override
    {
        AbrinWorld::SetUp();
        Main = RackOperator();
        RegisterTestNodeClasses();
    }
    void TearDown() override
    {
        Panel.reset();
        Panels.clear();
        Nodes.clear();
        ReleaseNodeList();
        UnregisterTestNodeClasses();
        Main.reset();
        AbrinWorld::TearDown();
    }

    // A registered, online Abrin.
    TTestAbrin& Online()
    {
        TTestAbrin& rps = Make();
        Register();
        rps.CommsEnabled = true;
        rps.Enabled = true;
        rps.Registered = true;
        return rps;
    }
    // The device's root node with its page nodes, on no map.
    ovd::TAbrinNode& NodeOf(TAbrin& rps)
    {
        auto node = std::make_unique<ovd::TAbrinNode>(QStringLiteral("Plant"), rps, nullptr);
        node->CreateChildNodes();
        Nodes.push_back(std::move(node));
        return static_cast<ovd::TAbrinNode&>(*Nodes.back());
    }
    // A page of class T on the device's node, in a panel of its own that the test keeps.
    template <class T, class... TArgs>
    T& Open(TAbrin& rps, TArgs... args)
    {
        Panels.push_back(std::make_unique<QWidget>());
        Panels.back()->resize(800, 500);
        auto* page = new T(nullptr, NodeOf(rps), Panels.back().get(), args...);
        page->CreateStep();
        Panels.back()->show();
        return *page;
    }
    TAbrinRectifier& Rectifier(int n) { return Rps->Rectifiers->GetRectifier(n); }

    std::unique_ptr<TUserMainForm> Main;
    std::vector<std::unique_ptr<TNode>> Nodes;
    std::vector<std::unique_ptr<QWidget>> Panels;
    // The panel of the page a test opened through its node.
    std::unique_ptr<QWidget> Panel;
};

}  // namespace ovd::test
