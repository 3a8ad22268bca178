// Feeds arbitrary bytes to the polled-value cache as the configuration cache file of a device in a
// temporary data directory. Whatever the file holds, the load either keeps the file and fetches
// only objects of the group, or deletes it and fetches the whole group; and after an append the
// file loads back with every appended object supplied.

#include "FuzzDataDirectory.h"
#include "core/AppConfig.h"
#include "core/CommandLine.h"
#include "core/FaultReporter.h"
#include "core/UserMessages.h"
#include "devices/framework/PolledValueFile.h"
#include "devices/framework/PolledValueWriter.h"
#include "devices/framework/PollingManager.h"
#include "../tests/devices/framework/StubPollingManager.h"
#include "mib/MibObject.h"
#include "mib/MibTypes.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace ovd;

namespace {

const QString kPrefix = QStringLiteral("1.3.6.1.4.1.32473.2.");
constexpr int kItemCount = 4;

class TFuzzDevice : public test::TStubPollingManager {
public:
    int GetConfigCrc() const override { return 0x1234; }
    QString GetCpuSerialNumber() const override { return QStringLiteral("123456"); }
    TMonitorType GetMonitorType() const override { return TMonitorType::Gelvo; }
    int GetInterfaceMajorVersion() const override { return 3; }
    int GetInterfaceMinorVersion() const override { return 1; }
};

// A configuration group of integer and text items, as an interface file would make it.
struct TGroup {
    TGroup()
    {
        for (int i = 0; i < kItemCount; ++i) {
            auto spec = TMibObjectSpec::Create(QStringLiteral("c-Item%1").arg(i), kPrefix + QStringLiteral("1.%1").arg(i + 1));
            spec->MibType = i % 2 ? &Text : &Int;
            Objects.push_back(std::make_unique<TMibObject>(*spec));
            Specs.push_back(std::move(spec));
            List.Add(Objects.back().get());
        }
    }
    TMibPrimitiveType Int{QStringLiteral("Int"), 4, 4, TSysType::stInteger};
    TMibPrimitiveType Text{QStringLiteral("Text"), 16, 1, TSysType::stString};
    std::vector<TMibSpecRef<TMibObjectSpec>> Specs;
    std::vector<std::unique_ptr<TMibObject>> Objects;
    TMibObjectList List;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzz::UseFuzzDataDirectory();
    GetAppConfig();
    // Reports of damaged files are expected; they go nowhere.
    SetFaultFileName(GetAppConfig().GetDataPath() + QStringLiteral("fuzz.RIP"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    TFuzzDevice device;
    const QString fileName = TPolledValueFile(device).GetFileName(1);
    {
        QFile file(fileName);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    TGroup group;
    TMibObjectList toFetch;
    device.LoadPolledValues(group.List, 1, toFetch);
    if (QFile::exists(fileName)) {
        for (int i = 0; i < toFetch.Count(); ++i) {
            int index = 0;
            Check(group.List.FindMibObject(*toFetch.GetMibObject(i), index));
        }
    } else {
        Check(toFetch.Count() == kItemCount);
    }

    // Whatever was there, an append leaves a file that supplies the appended objects.
    TGroup appended;
    appended.Objects[1]->SetStringValue(QStringLiteral("abc"));
    appended.Objects[2]->SetIntegerValue(42);
    TMibObjectList some;
    some.Add(appended.Objects[1].get());
    some.Add(appended.Objects[2].get());
    device.AppendPolledValues(some, 1);
    // On disk before the next input replaces the file.
    GetPolledValueWriter().Flush();
    TGroup reloaded;
    TMibObjectList missing;
    device.LoadPolledValues(reloaded.List, 1, missing);
    Check(QFile::exists(fileName));
    Check(reloaded.Objects[1]->GetStringValue() == QStringLiteral("abc"));
    Check(reloaded.Objects[2]->GetIntegerValue() == 42);
    QFile::remove(fileName);
    QFile::remove(FaultFileName());
    return 0;
}
