// Feeds arbitrary bytes to the node-tree file reader with the Pontal's nodes registered beside the
// test device nodes: a file that does not load must stay as it was, and one that loads must write
// and read back to the same bytes, whatever its Pontal records, group nodes and hot spots hold.

#include "../tests/app/model/TestDeviceNodes.h"
#include "FuzzDataDirectory.h"
#include "FuzzRps.h"
#include "FuzzSupport.h"

#include "devices/framework/RpsClasses.h"
#include "devices/pontal/PontalModel.h"
#include "devices/pontal/pages/PontalHotSpotPlacement.h"
#include "devices/pontal/pages/PontalNode.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace ovd;

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzz::UseFuzzDataDirectory();
    for (TMonitorType type : {TMonitorType::Abrin, TMonitorType::Belko})
        RegisterRpsClass(type, [] { return std::make_unique<fuzz::TFuzzRps>(); });
    RegisterPontalModel();
    test::RegisterTestDeviceNodes();
    RegisterPontalNode();
    // Hot spots placed at random would not read back as the same bytes.
    SetPlacementRandom([](int) { return 0; });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUpOnce();
    if (!fuzz::SeedsAsked())
        return 0;
    // A Pontal on the root map with a member device and a group node with its hot spot.
    TMapNode& root = *GetNodeList().GetRoot();
    auto& pontal = dynamic_cast<TPontalNode&>(*root.AddNewNode(*FindNodeClass(kPontalNodeIdent), nullptr)->Node);
    pontal.AddNewNode(*FindNodeClass(test::TAbrinNode::ClassName()), nullptr);
    auto group = std::make_unique<TPontalChildNode>(3, pontal.GetPontal(), &pontal);
    TPontalChildNode& added = *group;
    added.Caption = GetGroupNameList().GetGroupName(3);
    pontal.AddChild(std::move(group));
    pontal.AddGroupHotSpot(added);
    pontal.PlaceNewHotSpots();
    if (!GetNodeList().SaveToFile())
        fuzz::Fail("cannot save the seed tree");
    fuzz::WriteSeed(QStringLiteral("pontal-member-group"), test::ReadWholeFile(GetNodeList().GetFileName()));
    ReleaseNodeList();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    const QString problem =
        test::CheckFreshNodeListFile(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!problem.isEmpty())
        qFatal("Node-tree file with Pontals: %s", qUtf8Printable(problem));
    return 0;
}
