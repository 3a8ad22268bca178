// Feeds arbitrary bytes to the node-tree file reader as "NodeList.bin" in a temporary data
// directory, with device node classes for the Abrin, Belko and Fyrna models: a file that does not
// load must stay as it was, and one that loads must write and read back to the same bytes.

#include "../tests/app/TestDeviceNodes.h"
#include "FuzzDataDirectory.h"

#include "devices/framework/RpsClasses.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace ovd;

class TFuzzRps : public TRps {
public:
    TRpsAlarmList* GetRpsAlarmList() override { return nullptr; }
    TRpsPendingChangeList* GetPendingChangeList() override { return nullptr; }
    double GetAlarmDataAge() override { return -1; }
    double GetRealTimeDataAge() override { return -1; }
    void ApplyIdentity(const TRpsIdentity&) override {}
    void CommsFailed(const QString&) override {}
    void CommsRestored() override {}
    void SendPendingChanges() override {}
    bool IsSendingPendingChanges() const override { return false; }
};

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzz::UseFuzzDataDirectory();
    // Lisko devices have no node class: their records leave no node.
    for (TMonitorType type : {TMonitorType::Abrin, TMonitorType::Belko, TMonitorType::Lisko})
        RegisterRpsClass(type, [] { return std::make_unique<TFuzzRps>(); });
    for (int variant = 0; variant < 4; ++variant)
        RegisterFyrnaRelease(variant, [] { return std::make_unique<TFuzzRps>(); });
    test::RegisterTestDeviceNodes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    ResetRpsList();
    GetGroupNameList().Clear();
    TNode::SetNodeIdCounter(0);
    const QString problem =
        test::CheckNodeListFile(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!problem.isEmpty())
        qFatal("Node-tree file: %s", qUtf8Printable(problem));
    ResetRpsList();
    return 0;
}
