// Feeds arbitrary bytes to the node-tree file reader as "NodeList.bin" in a temporary data
// directory, with device node classes for the Abrin, Belko and Fyrna models: a file that does not
// load must stay as it was, and one that loads must write and read back to the same bytes.

#include "../tests/app/model/TestDeviceNodes.h"
#include "FuzzDataDirectory.h"
#include "FuzzRps.h"

#include "devices/framework/RpsClasses.h"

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
    // Lisko devices have no node class: their records leave no node.
    for (TMonitorType type : {TMonitorType::Abrin, TMonitorType::Belko, TMonitorType::Lisko})
        RegisterRpsClass(type, [] { return std::make_unique<fuzz::TFuzzRps>(); });
    for (int variant = 0; variant < 4; ++variant)
        RegisterFyrnaRelease(variant, [] { return std::make_unique<fuzz::TFuzzRps>(); });
    test::RegisterTestDeviceNodes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    const QString problem =
        test::CheckFreshNodeListFile(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!problem.isEmpty())
        qFatal("Node-tree file: %s", qUtf8Printable(problem));
    return 0;
}
