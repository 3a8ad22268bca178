#pragma once
// Gelvo, Dumar, Eskel_00c, Hesta, Eskel, Kemba and Jarol devices of the program's own classes
// (registered as at start-up) in an RPS list, with the project's interface files installed in the
// data directory. The unit fixture records what would reach the polling coordinator; devices are
// bound to an interface as the enabling binds them.

#include "devices/mini/MiniWorld.h"

#include "db/facade/DBQueuer.h"
#include "devices/framework/RpsClasses.h"
#include "devices/framework/RpsList.h"
#include "devices/mini/MiniPollingManager.h"
#include "devices/ryndo/RyndoModels.h"
#include "devices/ryndo/common/RyndoPontal.h"
#include "mib/EditableMibObject.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "polling/GlobalPendingChangeList.h"
#include "simulator/FixtureInterfaces.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>

namespace ovd::test {

// The interface files of these models among the fixtures, copied into dataPath: the readable ones,
// and those the build made from their sources.
inline void InstallRyndoInterfaces(const QString& dataPath)
{
    const QStringList patterns{"Gelvo-MIB-*.xml", "Dumar-MIB-*.xml", "Eskel-00C-MIB-*.xml",
                               "Hesta-MIB-*.xml", "Kemba-MIB-*.xml", "Jarol-MIB-*.xml"};
    for (const QString& file : QDir(FixturesPath("interfaces")).entryList(patterns))
        QFile::copy(FixturesPath("interfaces/") + file, dataPath + file);
    for (const QString& file : QDir(BuiltFixturesPath("interfaces")).entryList({"Gelvo-MIB-*.bin", "Dumar-MIB-*.bin"}))
        QFile::copy(BuiltFixturesPath("interfaces/") + file, dataPath + file);
}

using TRyndoFixtureInterfaces = TFixtureInterfaces;

// TBase gives the configuration directory: the framework's, or the event log's with its database.
template <class TBase = FrameworkFixture>
class RyndoWorldOn : public TBase {
protected:
    void SetUp() override
    {
        TBase::SetUp();
        // A catalogue left by an earlier test reads another test's (removed) data directory.
        FreeMibSpecCatalogue();
        InstallRyndoInterfaces(GetAppConfig().GetDataPath());
        ResetRpsClasses();
        RegisterRyndoModels();
    }
    void TearDown() override
    {
        ResetRpsList();
        TRyndoPontal::SetNextServices(std::nullopt);
        FreeMibSpecCatalogue();
        TBase::TearDown();
        // The log elements ask the facade for their stored numbers: one made without a database
        // would keep this test's configuration for the next.
        FreeDBQueuer();
        // An edit left pending would refuse the next test's map editing and point at freed objects.
        FreeGlobalPendingChangeList();
    }

    // The RPS list reset. A recording coordinator never answers a stop: a device a test put online
    // stops here, or it would wait past the interfaces its objects read.
    static void ReleaseDevices()
    {
        for (int i = 0; i < GetRpsList().GetCount(); ++i) {
            TRps* rps = GetRpsList().GetRps(i);
            if (rps->Enabled || rps->Enabling)
                rps->StopPolling();
            if (rps->Stopping)
                rps->PollingStopped();
        }
        ResetRpsList();
    }
    // The interface file of that version served as another version, so that only the model's own
    // refusal can keep it out.
    static void InstallAs(TMonitorType model, int fromVersion, int toVersion)
    {
        const QString name = TMibSpecCatalogue::GetInterfaceFileName(model, fromVersion, false) + QStringLiteral(".xml");
        // A file built from its source: the source reads as a readable file of the same items.
        QFile source(QFile::exists(GetAppConfig().GetDataPath() + name) ? GetAppConfig().GetDataPath() + name
                                                                         : FixturesPath("interface-sources/") + name);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray xml = source.readAll();
        xml.replace("version=\"" + QByteArray::number(fromVersion) + ".",
                    "version=\"" + QByteArray::number(toVersion) + ".");
        QFile target(GetAppConfig().GetDataPath() + TMibSpecCatalogue::GetInterfaceFileName(model, toVersion, false)
                     + QStringLiteral(".xml"));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(xml);
    }
    // A new device of the model in the list.
    static TMiniRps& New(TMonitorType model)
    {
        return dynamic_cast<TMiniRps&>(GetRpsList().AddNewRps(CreateRpsIdentity(model)));
    }
    template <class T>
    static T& NewAs(TMonitorType model)
    {
        return dynamic_cast<T&>(New(model));
    }
};

// Records like its base and keeps the commands handed to it.
class TKeepingCoordinator : public TRecordingCoordinator {
public:
    TKeepingCoordinator(QStringList& log, std::vector<std::unique_ptr<TOvdCommand>>& kept)
        : TRecordingCoordinator(log), Kept(kept)
    {
    }
    TCommandHandle AddCommand(std::unique_ptr<TOvdCommand> command) override
    {
        TRecordingCoordinator::AddCommand(nullptr);
        Kept.push_back(std::move(command));
        return static_cast<TCommandHandle>(Kept.size());
    }
    std::vector<std::unique_ptr<TOvdCommand>>& Kept;
};

// The poll list that holds the object: "C2", "R1", "R2", or "-" for none.
inline QString PollListName(TRps& rps, const TMibObject* obj)
{
    const std::pair<int, const char*> lists[] = {{kPollConfig2, "C2"}, {kPollRealTime1, "R1"}, {kPollRealTime2, "R2"}};
    for (const auto& [kind, name] : lists) {
        int index = 0;
        if (obj && rps.PollingManager->PollList(static_cast<std::uint8_t>(kind))->FindMibObject(*obj, index))
            return QLatin1String(name);
    }
    return QStringLiteral("-");
}

// As PollListName, "E" for an editable object in configuration group 2.
inline QString PollListKind(TRps& rps, const TMibObject* obj)
{
    const QString list = PollListName(rps, obj);
    return list == QLatin1String("C2") && dynamic_cast<const TEditableMibObject*>(obj) ? QStringLiteral("E") : list;
}

// The poll list that holds an object of that component (one that may be gone): as PollListName.
inline QString PollListNameOf(TRps& rps, const QString& componentName)
{
    const std::pair<int, const char*> lists[] = {{kPollConfig2, "C2"}, {kPollRealTime1, "R1"}, {kPollRealTime2, "R2"}};
    for (const auto& [kind, name] : lists) {
        int index = 0;
        if (rps.PollingManager->PollList(static_cast<std::uint8_t>(kind))->FindComponent(componentName, index))
            return QLatin1String(name);
    }
    return QStringLiteral("-");
}

// Devices whose polling coordinator only records: they are bound by hand. TBase as for RyndoWorldOn.
template <class TBase = FrameworkFixture>
class RyndoUnitTestOn : public RyndoWorldOn<TBase> {
protected:
    void SetUp() override
    {
        RyndoWorldOn<TBase>::SetUp();
        FPrevious = SetMiniCoordinatorFactory([this](TRps&, const TPollingServices&) {
            return std::make_unique<TKeepingCoordinator>(CoordinatorLog, Commands);
        });
    }
    void TearDown() override
    {
        RyndoWorldOn<TBase>::ReleaseDevices();
        Commands.clear();
        SetMiniCoordinatorFactory(FPrevious);
        RyndoWorldOn<TBase>::TearDown();
    }
    static TMiniPollingManager& Manager(TRps& rps) { return static_cast<TMiniPollingManager&>(*rps.PollingManager); }
    // The enabling's version and serial-number steps: the interface loads and the elements bind.
    static void Bind(TMiniRps& rps, int version, const QString& serial = QStringLiteral("SN-0001"))
    {
        Manager(rps).ProtocolVersionObject->SetIntegerValue(version);
        Manager(rps).MibVersionsPolled();
        Manager(rps).SerialNumberObject->SetStringValue(serial);
        Manager(rps).SerialNumberPolled();
    }
    template <class T>
    static T& Bound(TMonitorType model, int version)
    {
        T& rps = RyndoWorldOn<TBase>::template NewAs<T>(model);
        Bind(rps, version);
        return rps;
    }

    QStringList CoordinatorLog;
    // The commands the devices queued, in order.
    std::vector<std::unique_ptr<TOvdCommand>> Commands;
    TFakeSerialStore Store;

private:
    TMiniCoordinatorFactory FPrevious;
};

using RyndoUnitTest = RyndoUnitTestOn<>;

}  // namespace ovd::test
