// Binding a Fyrna's objects against interfaces whose tables allow far more rows than the
// controller has (a table of rows 0..65535), and a device whose binding fails: enabled and polled
// against the device simulator over loopback TCP.

#include "FyrnaWorld.h"

#include "alarms/Alarm.h"
#include "alarms/RpsAlarmList.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaAnalogStateTable.h"
#include "devices/fyrna/FyrnaChannelElement.h"
#include "mib/MibTableType.h"

#include "core/FileSave.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class FyrnaBinding : public FyrnaAlarmWorld {
protected:
    static QString DataFile(const QString& name) { return GetAppConfig().GetDataPath() + name; }
    static QString Read(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromLatin1(file.readAll());
    }
    static void Write(const QString& path, const QString& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(text.toLatin1());
    }
    // The program's copy of an interface file with every table allowing rows 0..last; one built
    // from its source is copied from the source, read in the XML form.
    static void WidenTables(const QString& name, int last)
    {
        const QString source = SourcePath("tests/fixtures/interface-sources/") + name;
        QString text = Read(QFile::exists(DataFile(name)) ? DataFile(name) : source);
        text.replace(QRegularExpression(QStringLiteral("indexType=\"Unsigned8\" minIndex=\"\\d+\" maxIndex=\"\\d+\"")),
                     QStringLiteral("indexType=\"Unsigned16\" minIndex=\"0\" maxIndex=\"%1\"").arg(last));
        Write(DataFile(name), text);
    }
    // The cells of a column that the device holds objects of.
    static int BoundCells(TFyrna& rps, const QString& column)
    {
        int index = 0;
        int count = 0;
        if (!rps.MibObjects.FindComponent(column, index))
            return 0;
        for (; index < rps.MibObjects.Count(); ++index, ++count)
            if (rps.MibObjects.GetMibObject(index)->GetSpec()->ComponentName != column)
                break;
        return count;
    }
    static QString BindingFile(int rpsId)
    {
        return QStringLiteral("%1Binding%2.txt").arg(GetAppConfig().GetRpsDataDirectory()).arg(rpsId);
    }
    // A simulated controller served from the program's copies of the interfaces.
    void CreateDeviceFromDataPath(int configVersion, int realTimeVersion)
    {
        Wide = std::make_unique<TMibSpecCatalogue>(GetAppConfig().GetDataPath());
        Wide->SetFileReader(std::make_unique<TMibSpecFileReader>());
        Device = std::make_unique<TDeviceSimulator>(Wide->LoadInterface(TMonitorType::Fyrna, configVersion, false));
        Device->AddInterface(Wide->LoadInterface(TMonitorType::Fyrna, realTimeVersion, true));
        FillFyrnaDevice(*Device, configVersion, realTimeVersion);
    }
    static ISystemAlarm* CommsLostAlarm(TFyrna& rps) { return rps.GetRpsAlarmList()->FindSystemAlarm(0); }
    // A configuration interface that no device can bind: 120 without the analogue state count,
    // under another version number.
    void InstallUnbindableConfiguration(int version)
    {
        QString text = Read(DataFile(QStringLiteral("Fyrna-CONFIG-MIB-120.xml")));
        text.replace(QStringLiteral("version=\"120.0\""), QStringLiteral("version=\"%1.0\"").arg(version));
        text.remove(QRegularExpression(QStringLiteral("<DataItem id=\"Num-Of-Analog-States\"[^>]*>")));
        text.remove(QRegularExpression(QStringLiteral("<Command commandId=\"18\"[^<]*<Data>Num-Of-Analog-States</Data></Command>")));
        Write(DataFile(QStringLiteral("Fyrna-CONFIG-MIB-%1.xml").arg(version)), text);
    }
    bool WaitForState(int rpsId, const char* state)
    {
        return RunUntil([&] { return QLatin1String(Machine(Listed(rpsId)).StateName()) == QLatin1String(state); });
    }

    TRecordingEventLog Events;
    std::unique_ptr<TMibSpecCatalogue> Wide;
};

struct TWideCase {
    int ConfigVersion;
    int RealTimeVersion;
    // The last row every table allows.
    int LastRow;
};

class FyrnaCountedRows : public FyrnaBinding, public testing::WithParamInterface<TWideCase> {};

// Only the rows the controller reports are bound, and what they bind is read in the session that
// read the count.
TEST_P(FyrnaCountedRows, OnlyTheRowsOfTheCountsReadAreBound)
{
    const TWideCase& c = GetParam();
    WidenTables(QStringLiteral("Fyrna-CONFIG-MIB-%1.xml").arg(c.ConfigVersion), c.LastRow);
    WidenTables(QStringLiteral("Fyrna-RTDB-MIB-%1.xml").arg(c.RealTimeVersion), c.LastRow);
    CreateDeviceFromDataPath(c.ConfigVersion, c.RealTimeVersion);
    Device->SetData(kFyrnaSystemAlarmCountId, QByteArray(1, 3));
    Device->SetData(kFyrnaModuleCountId, QByteArray(1, 2));
    const int id = EnableRegisteredDevice();

    TFyrna& rps = Listed(id);
    if (c.ConfigVersion == 150) {
        // Its analogue states name the system alarms' columns; the simulated controller has three.
        ASSERT_EQ(rps.ConfigSpec->GetColumnSpec(QStringLiteral("csa-Status")).TableType->RowCount, c.LastRow + 1);
        EXPECT_EQ(rps.AlarmConfig->GetSystemAlarmCount(), 3);
        EXPECT_EQ(BoundCells(rps, QStringLiteral("csa-Status")), 3);
    } else {
        ASSERT_EQ(rps.ConfigSpec->GetColumnSpec(QStringLiteral("canas-Status")).TableType->RowCount, c.LastRow + 1);
        // Two analogue states, the first active with its label read in the same session.
        EXPECT_EQ(rps.AnalogStateTable->GetEntryCount(), 2);
        EXPECT_EQ(BoundCells(rps, QStringLiteral("canas-Status")), 2);
        ASSERT_EQ(rps.AnalogStateTable->GetActiveCount(), 1) << Trail(id);
        EXPECT_EQ(rps.AnalogStateTable->GetActiveEntry(0).AlphaLabel->GetValueAsString(), QStringLiteral("Mains"));
    }
    if (auto* release4 = dynamic_cast<TFyrnar4*>(&rps)) {
        // The analogue states are its only channels; its modules follow their count.
        EXPECT_EQ(release4->GetChannelCount(), 2);
        EXPECT_EQ(release4->VarelStatus->GetModuleCount(), 2);
        EXPECT_EQ(BoundCells(rps, QStringLiteral("rps-Varel-Status")), 2);
    }
    EXPECT_LT(rps.PollingManager->Config2List->Count(), 200);
}

INSTANTIATE_TEST_SUITE_P(Tables, FyrnaCountedRows,
                         testing::Values(TWideCase{120, 39, 300}, TWideCase{120, 39, 65535},
                                         TWideCase{150, 39, 300}, TWideCase{201, 106, 65535}),
                         [](const testing::TestParamInfo<TWideCase>& info) {
                             return "Config" + std::to_string(info.param.ConfigVersion) + "Rows"
                                    + std::to_string(info.param.LastRow + 1);
                         });

// A device whose objects cannot be bound fails its session with the reason, and the line serves
// the next device; a second failure leaves it disabled, saved, with the event that says why.
TEST_F(FyrnaBinding, AFailedBindingFailsTheSessionAndTheSecondGivesUpTheComms)
{
    InstallUnbindableConfiguration(121);
    CreateDevice(120, 39);
    Device->SetInterfaceVersions(121, 39);
    TFyrna& failing = AddFyrna();
    const int id = failing.RpsId;
    ASSERT_TRUE(Connect(failing));
    failing.EnableComms();
    ASSERT_TRUE(WaitForState(id, "TESCommsLost")) << Trail(id);
    EXPECT_TRUE(Listed(id).StatusText.contains(QStringLiteral("could not be bound"))) << Trail(id);
    ISystemAlarm* alarm = CommsLostAlarm(Listed(id));
    ASSERT_NE(alarm, nullptr);
    EXPECT_TRUE(alarm->IsActive());
    EXPECT_TRUE(Listed(id).CommsEnabled);
    // One failed attempt recorded, none running.
    EXPECT_EQ(Read(BindingFile(id)).trimmed(), QStringLiteral("1"));

    // The session was closed at the device, and another controller on the same line registers
    // meanwhile.
    EXPECT_EQ(Device->Log.last(), QStringLiteral("Close")) << Trail(id);
    Device->SetInterfaceVersions(120, 39);
    Device->SetData(kFyrnaSerialId, FyrnaText("FY-0002"));
    TFyrna& next = AddFyrna();
    const int nextId = next.RpsId;
    const TCommsSettings& line = *Listed(id).CommsSettings;
    next.CommsSettings->LinkType = line.LinkType;
    next.CommsSettings->Protocol = line.Protocol;
    next.CommsSettings->Address = line.Address;
    next.CommsSettings->IpHost = line.IpHost;
    next.CommsSettings->IpPort = line.IpPort;
    next.EnableComms();
    ASSERT_TRUE(WaitForIdle(nextId, [](TFyrna& r) { return r.Registered; })) << Trail(nextId);
    EXPECT_EQ(Listed(nextId).CommsSettings->GetPortKey(), line.GetPortKey());
    Device->SetInterfaceVersions(121, 39);
    Device->SetData(kFyrnaSerialId, FyrnaText("FY-0001"));

    // The retry fails the same way: the device gives up.
    ASSERT_TRUE(Timers.Fire(RegistrationRetryIntervalMs()));
    ASSERT_TRUE(WaitForState(id, "TESDisabled")) << Trail(id);
    TFyrna& given = Listed(id);
    EXPECT_FALSE(given.CommsEnabled);
    EXPECT_TRUE(given.StatusText.startsWith(QStringLiteral("Communications disabled"))) << Trail(id);
    const QStringList disabled = Events.Events.filter(QStringLiteral("disabled"));
    ASSERT_EQ(disabled.size(), 1) << Events.Events.join(", ").toStdString();
    EXPECT_TRUE(disabled[0].startsWith(QStringLiteral("disabled %1: ").arg(id))) << disabled[0].toStdString();
    EXPECT_TRUE(GetRpsList().SavePending());
    EXPECT_FALSE(QFile::exists(BindingFile(id)));
}

// At the next start, a device with one failed binding recorded binds again; one whose binding never
// returned (the program hung in it) gives up its comms without binding.
TEST_F(FyrnaBinding, ABindingThatNeverReturnedIsNotTriedAgain)
{
    CreateDevice(120, 39);
    for (const char* record : {"1", "0 binding"}) {
        TFyrna& rps = AddFyrna();
        const int id = rps.RpsId;
        SaveFile(BindingFile(id), QByteArray(record));
        ASSERT_TRUE(Connect(rps));
        rps.EnableComms();
        if (QByteArray(record) == "1") {
            ASSERT_TRUE(WaitForIdle(id, [](TFyrna& r) { return r.Registered; })) << Trail(id);
            EXPECT_FALSE(QFile::exists(BindingFile(id)));
            Listed(id).DisableComms();
            ASSERT_TRUE(WaitForState(id, "TESDisabled")) << Trail(id);
            continue;
        }
        ASSERT_TRUE(WaitForState(id, "TESDisabled")) << Trail(id);
        EXPECT_FALSE(Listed(id).CommsEnabled);
        EXPECT_EQ(Listed(id).AnalogStateTable->GetEntryCount(), 0);
        EXPECT_EQ(Events.Events.filter(QStringLiteral("disabled")).size(), 1);
        EXPECT_FALSE(QFile::exists(BindingFile(id)));
    }
}

}  // namespace
}  // namespace ovd::test
