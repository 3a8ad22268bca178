// Feeds arbitrary bytes to the RPS list reader as the list file of a temporary data directory.
// Any input must end in a list (possibly empty, after the warning), and the file the load leaves
// behind must load again cleanly into as many devices. Files of the older versions (the seed of
// version 6 among them) go through the old-entry converter, RpsListReaderForOldVersions.cpp.
// The models' own entries read their optional fields after asking what comes next
// (core/ReaderValues.cpp), which garbled files reach as well.

#include "FuzzDataDirectory.h"
#include "FuzzRps.h"
#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/UserMessages.h"
#include "devices/framework/RpsClasses.h"
#include "devices/framework/RpsList.h"
#include "devices/framework/ShellState.h"
#include "devices/belko/BelkoModel.h"
#include "devices/fyrna/FyrnaModel.h"
#include "devices/pontal/PontalModel.h"
#include "devices/morra/MorraModel.h"
#include "devices/ryndo/RyndoModels.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

QString SetUpOnce()
{
    static bool done = false;
    if (!done) {
        done = true;
        ovd::fuzz::UseFuzzDataDirectory();
        for (int type = 0; type < ovd::kMonitorTypeCount; ++type)
            ovd::RegisterRpsClass(static_cast<ovd::TMonitorType>(type), [] { return std::make_unique<ovd::fuzz::TFuzzRps>(); });
        // The Fyrna classes read their own fields (log elements, RAS settings) after the device's,
        // the Belko its fitted flags.
        ovd::RegisterFyrnaModel();
        ovd::RegisterBelkoModel();
        // So do the Gelvo, Hesta, Kemba and Jarol classes (password, logs, the old layout section).
        ovd::RegisterRyndoModels();
        // The Pontal its groups and channels (with their order lists from version 25 on).
        ovd::RegisterPontalModel();
        // The Morra its counts, standalone flag and log settings records.
        ovd::RegisterMorraModel();
        ovd::SetStartingUp(true);
    }
    return ovd::GetAppConfig().GetRpsListFileName();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString fileName = SetUpOnce();
    {
        QFile file(fileName);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    ovd::ResetRpsList();
    ovd::GetRpsList().LoadFromFile();
    const int count = ovd::GetRpsList().GetCount();
    ovd::ResetRpsList();
    ovd::GetRpsList().LoadFromFile();
    if (!ovd::GetRpsList().LoadWasClean() || ovd::GetRpsList().GetCount() != count)
        qFatal("The list file written after a load does not load back into %d devices", count);
    ovd::ResetRpsList();
    return 0;
}
