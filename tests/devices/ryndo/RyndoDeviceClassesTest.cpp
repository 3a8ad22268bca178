// The device classes of the Gelvo, Hesta, Kemba and Jarol families: the interface versions they
// accept, the objects the polling engine asks of them, their log-in, their features by interface
// version, their elements and their properties.

#include "RyndoWorld.h"

#include "devices/framework/FakeAlarms.h"
#include "devices/mini/MiniChannelCollection.h"
#include "devices/mini/MiniDataAgeElement.h"
#include "devices/ryndo/common/RyndoClockElement.h"
#include "devices/ryndo/gelvo/DumarRps.h"
#include "devices/ryndo/gelvo/GelvoControlElements.h"
#include "devices/ryndo/gelvo/GelvoElements.h"
#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/gelvo/GelvoRectifiers.h"
#include "devices/ryndo/gelvo/GelvoSystemElement.h"
#include "devices/ryndo/hesta/HestaControlElements.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/hesta/HestaRectifiers.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolControlElements.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/jarol/JarolMeasurements.h"
#include "devices/ryndo/jarol/JarolRectifiers.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaControlElements.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "devices/ryndo/kemba/KembaRectifiers.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/MibObject.h"
#include "mib/MibSpecCatalogue.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

// These tests check what each device model decides from its monitor type and interface version,
// and how it builds its elements. A test makes a device with New or NewAs, then either applies a
// fresh identity, binds it through LoadAs, or just sets Identity->Version, and compares the
// answers with a table. Most tables pair neighbouring versions, so that a limit moved by one
// fails. An empty name in a table stands for a null object, which NameOf turns into an empty
// string.
class RyndoDeviceClasses : public RyndoUnitTest {
protected:
    // With a threshold of 1 a single CommsFailed call is enough to raise the comms lost alarm,
    // which the comms event test counts on.
    QByteArray ConfigBody() const override { return "[Polling]\nComms Lost Alarm Threshold=1\n"; }

    // The device holds the interface of fileVersion as if it had reported version, and its elements
    // are bound to it: how a version the model refuses is reached at all.
    static void LoadAs(TMiniRps& rps, int version, int fileVersion)
    {
        // The interface and the version are both set before Reinitialise, which binds the elements
        // and so must find the pair complete. Going round ApplyIdentity skips its version check:
        // Gelvo 14 is refused there, yet can be examined here with the objects of file 15.
        rps.MibSpec = &GetMibSpecCatalogue().LoadInterface(rps.Identity->MonitorType, fileVersion, false);
        rps.Identity->Version = version;
        rps.Reinitialise();
    }
    static QString NameOf(const std::unique_ptr<TMibObject>& obj)
    {
        // A null object gives an empty string, so a table can expect "no object" with "" and a
        // wrong null shows up as a failed comparison rather than a crash.
        return obj ? obj->GetSpec()->ComponentName : QString();
    }
    static QString NameOf(const TMibObject* obj) { return obj ? obj->GetSpec()->ComponentName : QString(); }
};

// Each row goes through ApplyIdentity, the path that does check versions. Refusals come in two
// kinds, told apart by their text: a version the model does not support, and a supported version
// without its file.
TEST_F(RyndoDeviceClasses, EachModelRefusesItsRejectedVersionsAndThoseWithoutAnInterfaceFile)
{
    struct Case {
        TMonitorType model;
        int version;
        // An installed file of another version served as this one; 0: the fixtures' own or none.
        int servedFrom;
        // When false, ApplyIdentity must throw EDontLikeThoseMibObjects; another exception type
        // would escape the catch and fail the test.
        bool accepted;
    };
    // Refused versions mostly have a file served for them, so that the version alone can be the
    // reason. For Hesta 14 the file of 13 is installed as 14, and the refusal must still come.
    // Kemba 59 is the one refused row with servedFrom 0, and so the one that meets the
    // missing-file text.
    const Case cases[] = {
        {Gelvo, 14, 15, false}, {Gelvo, 15, 0, true},       {Gelvo, 39, 0, true},
        {Dumar, 15, 20, false}, {Dumar, 17, 20, false},     {Dumar, 20, 0, true},
        {Eskel_00c, 17, 44, false}, {Eskel_00c, 18, 44, true}, {Eskel_00c, 44, 0, true},
        {Hesta, 12, 13, false}, {Hesta, 13, 0, true},       {Hesta, 14, 13, false},
        {Hesta, 20, 21, false}, {Hesta, 21, 0, true},       {Hesta, 125, 135, false},
        {Hesta, 134, 135, false}, {Hesta, 137, 0, true},    {Eskel, 13, 0, true},
        {Eskel, 14, 13, false}, {Kemba, 17, 21, false},     {Kemba, 18, 21, true},
        {Kemba, 58, 56, false}, {Kemba, 59, 0, false},      {Kemba, 65, 0, true},
        {Jarol, 6, 7, false},   {Jarol, 7, 0, true},        {Jarol, 8, 7, false},
        {Jarol, 13, 14, false}, {Jarol, 14, 0, true},
    };
    for (const Case& c : cases) {
        const QString label = MonitorTypeName(c.model) + QStringLiteral(" %1").arg(c.version);
        // Installed before ApplyIdentity looks for the file. Eskel's copy is put under Hesta,
        // while Eskel_00c keeps its own type.
        if (c.servedFrom != 0)
            InstallAs(c.model == Eskel ? Hesta : c.model, c.servedFrom, c.version);
        TMiniRps& rps = New(c.model);
        // A separate identity is handed over, so the version check after ApplyIdentity proves that
        // the device took it on and not that the test had set it there itself.
        std::unique_ptr<TRpsIdentity> identity = CreateRpsIdentity(c.model);
        identity->Version = c.version;
        try {
            // Both outcomes are covered: a refused version that gets through fails at the next
            // line, and an accepted one that throws fails at the first line of the catch.
            rps.ApplyIdentity(*identity);
            EXPECT_TRUE(c.accepted) << label.toStdString();
            EXPECT_EQ(rps.Identity->Version, c.version) << label.toStdString();
        } catch (const EDontLikeThoseMibObjects& e) {
            EXPECT_FALSE(c.accepted) << label.toStdString();
            // The text is compared only up to "is not installed in ", because the folder that
            // follows depends on where the test runs.
            if (c.servedFrom == 0) {
                // A version the model takes, whose file is simply not there: the file is named.
                EXPECT_TRUE(e.Text().startsWith(QStringLiteral("The interface file %1-MIB-%2 for the %1's interface version %2 "
                                                               "is not installed in ")
                                                    .arg(MonitorTypeName(c.model))
                                                    .arg(c.version)))
                    << e.Text().toStdString();
                continue;
            }
            // "an Eskel", "a Kemba".
            const char* article = c.model == Eskel || c.model == Eskel_00c ? "an" : "a";
            // The call with two strings fills %1 and %2 together, which leaves %3 as the lowest
            // marker for the version.
            EXPECT_EQ(e.Text(), QStringLiteral("OvidaneII does not support %1 %2 of interface version %3, please contact "
                                               "Velmark.")
                                    .arg(QLatin1String(article), MonitorTypeName(c.model))
                                    .arg(c.version));
        }
    }
}

// The polling engine gets these objects by role, while their names differ between models and
// versions. Four roles are checked for each row: the change counter or hash, the serial number,
// the alarm report flag and the comms enable object.
TEST_F(RyndoDeviceClasses, TheChangeSerialAlarmReportAndCommsEnableObjectsFollowModelAndVersion)
{
    struct Case {
        TMonitorType model;
        int version;
        // The file whose objects are bound; it may differ from version, as in Hesta 59 on file 21,
        // where the rule under test looks at the version.
        int fileVersion;
        // [Polling] "Duplicate Serial Number Fix".
        int serialFix;
        const char* crc;
        const char* serial;
        const char* alarmReport;
        const char* commsEnable;
    };
    // Gelvo 14 and 15 share file 15, yet only 14 has a comms enable object, so the version decides
    // and not the file's contents. Hesta gains its alarm report object between 59 and 60. Dumar 20
    // with a fix value of 1 uses the product serial number, whereas Gelvo 20 with 10 stays with
    // the ordinary one.
    const Case cases[] = {
        {Gelvo, 14, 15, 0, "ccc-Config-Write-Counter", "cid-Serial-Number", "ra-Modem-Alarms-Read",
         "rac-Serial-Access-Level"},
        {Gelvo, 15, 15, 0, "ccc-Config-Write-Counter", "cid-Serial-Number", "ra-Modem-Alarms-Read", ""},
        {Dumar, 20, 20, 1, "ccc-Config-Write-Counter", "cid-Product-Serial-Number", "ra-Modem-Alarms-Read", ""},
        {Gelvo, 20, 20, 10, "ccc-Config-Write-Counter", "cid-Serial-Number", "ra-Modem-Alarms-Read", ""},
        {Hesta, 21, 21, 0, "r-Configuration-Hash", "cIdentityReadWrite-Serial-No", "", ""},
        {Hesta, 59, 21, 0, "r-Configuration-Hash", "cIdentityReadWrite-Serial-No", "", ""},
        {Hesta, 60, 68, 0, "r-Configuration-Hash", "cIdentityReadWrite-Serial-No", "rModemDialOut-Alarms-Read", ""},
        {Eskel, 137, 137, 0, "r-Configuration-Hash", "cIdentityReadWrite-Serial-Number", "rModemDialOut-Alarms-Read",
         ""},
        {Kemba, 65, 65, 0, "r-Configuration-Hash", "r-Serial-Number", "", ""},
        {Jarol, 7, 7, 0, "r-Config-Write-Counter", "r-Serial-Number", "", ""},
    };
    for (const Case& c : cases) {
        const std::string label = (MonitorTypeName(c.model) + QStringLiteral(" %1").arg(c.version)).toStdString();
        // The settings are replaced before the device is made and asked, so that no row runs with
        // the fix value of the row before it.
        ResetAppConfig();
        WriteConfig("[Polling]\nDuplicate Serial Number Fix=" + QByteArray::number(c.serialFix) + "\n");
        TMiniRps& rps = New(c.model);
        LoadAs(rps, c.version, c.fileVersion);
        EXPECT_EQ(NameOf(rps.GetConfigCrcObject()), QLatin1String(c.crc)) << label;
        EXPECT_EQ(NameOf(rps.GetSerialNumberObject()), QLatin1String(c.serial)) << label;
        // The caller owns this object, hence the unique_ptr. It is null where the model or version
        // has no such flag, as for Kemba 65.
        const std::unique_ptr<TMibObject> flag = rps.CreateAlarmReportFlagObject();
        EXPECT_EQ(NameOf(flag), QLatin1String(c.alarmReport)) << label;
        if (flag) {
            // The flag is handed out with its value already true, ready to be written.
            EXPECT_TRUE(flag->GetBooleanValue()) << label;
        }
        EXPECT_EQ(NameOf(rps.GetCommsEnableObject()), QLatin1String(c.commsEnable)) << label;
    }
    // A device that calls in before its identity was read has no flag to write yet.
    EXPECT_EQ(New(Gelvo).CreateAlarmReportFlagObject(), nullptr);
}

// GetLoginDetails fills three out parameters: the login object, the access level object and the
// password to send.
TEST_F(RyndoDeviceClasses, TheLoginDetailsComeFromTheSystemElementWithTheStoredPassword)
{
    struct Case {
        TMonitorType model;
        int version;
        int fileVersion;
        const char* login;
        const char* level;
    };
    // Gelvo 14 has an access level but no login object, so login stays null there; the call must
    // still return true.
    const Case cases[] = {
        {Gelvo, 14, 15, "", "rac-Serial-Access-Level"},
        {Eskel_00c, 44, 44, "rac-Login", "rac-Serial-Access-Level"},
        {Hesta, 21, 21, "r-Remote-Access-Login", "r-Remote-Access-Level"},
        {Eskel, 68, 68, "r-Remote-Access-Login", "r-Remote-Access-Level"},
        {Kemba, 36, 36, "r-Remote-Access-Login", "r-Remote-Access-Level"},
        {Jarol, 14, 14, "r-Login", "r-Serial-Access-Level"},
    };
    for (const Case& c : cases) {
        const std::string label = MonitorTypeName(c.model).toStdString();
        auto& rps = dynamic_cast<TRyndoPontal&>(New(c.model));
        LoadAs(rps, c.version, c.fileVersion);
        TMibObject* login = nullptr;
        TMibObject* level = nullptr;
        // Starts with a value so that the check below proves the password is overwritten even when
        // the device has none stored.
        QString password = QStringLiteral("left over");
        EXPECT_TRUE(rps.GetLoginDetails(login, level, password)) << label;
        EXPECT_EQ(NameOf(login), QLatin1String(c.login)) << label;
        EXPECT_EQ(NameOf(level), QLatin1String(c.level)) << label;
        EXPECT_EQ(password, QString()) << label;
        // The password is read from the device at each call, so a change takes effect without
        // binding the elements again.
        rps.Password = QStringLiteral("Kelp-4");
        rps.GetLoginDetails(login, level, password);
        EXPECT_EQ(password, QStringLiteral("Kelp-4")) << label;
    }
}

// The feature tests need only the model and Identity->Version, so no interface is loaded and one
// device serves both versions of a row.
TEST_F(RyndoDeviceClasses, TheFeatureTestsTurnAtTheirVersions)
{
    using TTest = std::function<bool(TRps&)>;
    // The tests share one signature so that a single table can hold them all. Those that cast do
    // it by reference, so a row that pairs a test with the wrong model throws std::bad_cast
    // instead of passing unnoticed.
    const TTest password = [](TRps& r) { return r.SupportsPasswordSecurity(); };
    const TTest channels = [](TRps& r) { return dynamic_cast<TMiniPontal&>(r).SupportsChannels(); };
    const TTest elapsed = [](TRps& r) { return dynamic_cast<TGelvo&>(r).ReportsElapsedProcessTimes(); };
    const TTest eventLog = [](TRps& r) { return dynamic_cast<TGelvo&>(r).SupportsEventLog(); };
    const TTest aux = [](TRps& r) { return dynamic_cast<TGelvo&>(r).HasAuxTemperature(); };
    const TTest extended = [](TRps& r) { return dynamic_cast<TGelvo&>(r).HasExtendedControlSettings(); };
    const TTest metering = [](TRps& r) { return dynamic_cast<TGelvo&>(r).HasACMetering(); };
    const TTest logs = [](TRps& r) { return dynamic_cast<THesta&>(r).SupportsLogs(); };
    const TTest critical = [](TRps& r) { return dynamic_cast<THesta&>(r).HasCriticalSummaryAlarm(); };
    const TTest remaining = [](TRps& r) { return dynamic_cast<THesta&>(r).ReportsFastChargeTimeRemaining(); };
    const TTest severities = [](TRps& r) { return dynamic_cast<THesta&>(r).UsesSeverities(); };
    const TTest threePhase = [](TRps& r) { return dynamic_cast<TKemba&>(r).HasThreePhaseObjects(); };
    const TTest lvdTable = [](TRps& r) { return dynamic_cast<TKemba&>(r).HasLvdTable(); };
    const TTest generator = [](TRps& r) { return dynamic_cast<TKemba&>(r).HasGenerator(); };
    struct Case {
        const char* feature;
        const TTest& test;
        TMonitorType model;
        // The last version without the feature and the first with it.
        int off;
        int on;
    };
    // The same feature can turn at different versions by model: channels come with Gelvo 15 but
    // Hesta 60, and severities with Hesta 137 but Eskel 139.
    const Case cases[] = {
        {"password", password, Gelvo, 14, 15},     {"password", password, Dumar, 14, 15},
        {"channels", channels, Gelvo, 14, 15},     {"elapsed", elapsed, Gelvo, 14, 15},
        {"event log", eventLog, Gelvo, 14, 15},    {"aux", aux, Dumar, 14, 15},
        {"aux", aux, Eskel_00c, 14, 15},           {"extended", extended, Gelvo, 19, 20},
        {"metering", metering, Gelvo, 28, 29},     {"logs", logs, Hesta, 16, 17},
        {"channels", channels, Hesta, 59, 60},     {"critical", critical, Eskel, 109, 110},
        {"remaining", remaining, Hesta, 134, 135}, {"remaining", remaining, Hesta, 137, 138},
        {"severities", severities, Hesta, 136, 137}, {"severities", severities, Eskel, 138, 139},
        {"three-phase", threePhase, Kemba, 32, 33}, {"LVD table", lvdTable, Kemba, 53, 54},
        {"generator", generator, Kemba, 62, 63},
    };
    for (const Case& c : cases) {
        TMiniRps& rps = New(c.model);
        for (const auto& [version, expected] : {std::pair{c.off, false}, std::pair{c.on, true}}) {
            rps.Identity->Version = version;
            EXPECT_EQ(c.test(rps), expected) << c.feature << " of " << MonitorTypeName(c.model).toStdString() << " "
                                             << version;
        }
    }
    // Features that the model has at every version, or never.
    TMiniRps& gelvo = New(Gelvo);
    // Even the highest Gelvo version used in these tests has no auxiliary temperature, though
    // Dumar and Eskel_00c have it from 15.
    gelvo.Identity->Version = 39;
    EXPECT_FALSE(dynamic_cast<TGelvo&>(gelvo).HasAuxTemperature());
    for (TMonitorType model : {Hesta, Eskel, Kemba, Jarol}) {
        TMiniRps& rps = New(model);
        // Version 1 lies below every limit in the table, so a true answer here cannot come from
        // one of those limits. Hesta and Eskel have no channels yet, Kemba and Jarol do.
        rps.Identity->Version = 1;
        EXPECT_TRUE(rps.SupportsPasswordSecurity()) << MonitorTypeName(model).toStdString();
        EXPECT_EQ(dynamic_cast<TMiniPontal&>(rps).SupportsChannels(), model == Kemba || model == Jarol);
    }
    // This feature is no simple "from version n on". Together with the table it is on at 135 and
    // 138, and off at 134, 136, 137, 139 and 200, so a plain >= comparison would fail here.
    for (int version : {136, 139, 200}) {
        auto& hesta = NewAs<THesta>(Hesta);
        hesta.Identity->Version = version;
        EXPECT_FALSE(hesta.ReportsFastChargeTimeRemaining()) << version;
    }
}

// These answers are asked of a new device without setting a version. Eskel_00c counts as Gelvo
// class while Eskel does not, and the data log kind differs even within a family: false for Gelvo,
// true for Dumar.
TEST_F(RyndoDeviceClasses, EachModelsDataLogKindWebInterfaceAndGelvoFamily)
{
    struct Case {
        TMonitorType model;
        bool dataLogKind;
        bool web;
        bool gelvoClass;
    };
    const Case cases[] = {
        {Gelvo, false, false, true}, {Dumar, true, false, true}, {Eskel_00c, true, false, true},
        {Hesta, false, true, false}, {Eskel, true, true, false}, {Kemba, false, true, false},
        {Jarol, true, false, false},
    };
    for (const Case& c : cases) {
        TMiniRps& rps = New(c.model);
        EXPECT_EQ(rps.GetDataLogKindFlag(), c.dataLogKind) << MonitorTypeName(c.model).toStdString();
        EXPECT_EQ(rps.HasWebInterface(), c.web) << MonitorTypeName(c.model).toStdString();
        EXPECT_EQ(rps.IsGelvoClass(), c.gelvoClass) << MonitorTypeName(c.model).toStdString();
    }
}

// The order matters to code that takes elements by index. The lists are compared pointer by
// pointer, so a missing, extra or swapped element fails.
TEST_F(RyndoDeviceClasses, InitialiseMakesTheElementsInTheModelsOrderAndDestroyElementsTakesThemAll)
{
    auto& gelvo = NewAs<TGelvo>(Gelvo);
    // Not in the list, which would save it.
    std::unique_ptr<TRps> unlisted = TRps::CreateNew(500, CreateRpsIdentity(Eskel));
    // Eskel is served by the Hesta class, so this cast succeeds and the Hesta order is checked on
    // an Eskel device.
    auto& hesta = dynamic_cast<THesta&>(*unlisted);
    auto& kemba = NewAs<TKemba>(Kemba);
    auto& jarol = NewAs<TJarol>(Jarol);
    auto elements = [](const TRps& rps) {
        QList<TRpsElement*> list;
        // Behind the pending-change and data-age elements.
        for (int i = 2; i < rps.GetElementCount(); ++i)
            list << rps.GetElement(i);
        return list;
    };
    EXPECT_EQ(elements(gelvo),
              (QList<TRpsElement*>{gelvo.System, gelvo.AlarmElement, gelvo.LVD1, gelvo.LVD2, gelvo.Voltages, gelvo.TC,
                                   gelvo.Batteries, gelvo.Load, gelvo.BCL, gelvo.Equalise, gelvo.FastCharge,
                                   gelvo.BatteryTest, gelvo.AVC, gelvo.Rectifiers, gelvo.Channels, gelvo.Eventlog,
                                   gelvo.Datalog, gelvo.ACMetering}));
    EXPECT_EQ(elements(hesta),
              (QList<TRpsElement*>{hesta.System, hesta.AlarmElement, hesta.Voltages, hesta.Batteries, hesta.Load,
                                   hesta.Rectifiers, hesta.LVD1, hesta.LVD2, hesta.TC, hesta.BCL, hesta.AVC,
                                   hesta.Equalise, hesta.FastCharge, hesta.BatteryTest, hesta.Datalog, hesta.Eventlog,
                                   hesta.ClockElement, hesta.ACMetering, hesta.Channels}));
    // Kemba differs from Hesta in two places: a generator element stands before the load, and one
    // LVDs element replaces LVD1 and LVD2.
    EXPECT_EQ(elements(kemba),
              (QList<TRpsElement*>{kemba.System, kemba.AlarmElement, kemba.Voltages, kemba.Batteries, kemba.Generator,
                                   kemba.Load, kemba.Rectifiers, kemba.LVDs, kemba.TC, kemba.BCL, kemba.AVC,
                                   kemba.Equalise, kemba.FastCharge, kemba.BatteryTest, kemba.Datalog, kemba.Eventlog,
                                   kemba.ClockElement, kemba.ACMetering, kemba.Channels}));
    // Jarol has an auxiliary temperature disconnect behind its two LVDs and, unlike Hesta and
    // Kemba, no clock element in its list.
    EXPECT_EQ(elements(jarol),
              (QList<TRpsElement*>{jarol.System, jarol.AlarmElement, jarol.LVD1, jarol.LVD2, jarol.AuxTempDisconnect,
                                   jarol.Voltages, jarol.TC, jarol.Batteries, jarol.Load, jarol.BCL, jarol.Equalise,
                                   jarol.FastCharge, jarol.BatteryTest, jarol.AVC, jarol.Rectifiers, jarol.Eventlog,
                                   jarol.Datalog, jarol.ACMetering, jarol.Channels}));
    EXPECT_EQ(gelvo.GetElement(0), static_cast<TRpsElement*>(gelvo.PendingChangeElement.get()));
    EXPECT_EQ(gelvo.GetRpsAlarmList(), gelvo.AlarmElement->OwnAlarms.get());

    // Bound to an interface first: the objects go with the elements.
    Bind(hesta, 21);
    // Proves that the binding took place; without it the teardown below would be tried only on
    // elements that hold no objects.
    ASSERT_NE(hesta.System->SiteName, nullptr);
    // The data-age element survives and moves from index 1 to index 0. The members that pointed to
    // destroyed elements must be null afterwards, and both list getters must cope with that by
    // returning null.
    hesta.DestroyElements();
    EXPECT_EQ(hesta.GetElementCount(), 1);
    EXPECT_EQ(hesta.GetElement(0), static_cast<TRpsElement*>(hesta.DataAgeElement.get()));
    EXPECT_EQ(hesta.PendingChangeElement, nullptr);
    EXPECT_EQ(hesta.System, nullptr);
    EXPECT_EQ(hesta.GetRpsAlarmList(), nullptr);
    EXPECT_EQ(hesta.GetPendingChangeList(), nullptr);
}

// CommsFailed and CommsRestored are called on the device, and the effect is looked for in the
// alarm element that the model made itself.
TEST_F(RyndoDeviceClasses, TheCommsEventsReachTheModelsOwnCommsLostAlarm)
{
    for (TMonitorType model : RyndoMonitorTypes()) {
        // Each model's alarm goes to a list of its own: a list takes over only the first of an id.
        TFakeAlarms alarms;
        TMiniRps& rps = New(model);
        // The alarm element follows the pending-change, data-age and system elements, which puts
        // it at index 3 in each model's order.
        auto* alarmElement = dynamic_cast<TMiniAlarmElement*>(rps.GetElement(3));
        ASSERT_NE(alarmElement, nullptr) << MonitorTypeName(model).toStdString();
        rps.CommsFailed(QStringLiteral("line dropped"));
        // On an empty log value(0) gives an empty entry, so an alarm that was not raised fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(alarms.Log.value(0), "create 0") << MonitorTypeName(model).toStdString();
        EXPECT_EQ(alarmElement->CommsLostAlarm->FailureCount, 1);
        rps.CommsRestored();
        // A restored line sets the count back to 0, so failures before and after it do not add up
        // towards the threshold.
        EXPECT_EQ(alarmElement->CommsLostAlarm->FailureCount, 0) << MonitorTypeName(model).toStdString();
    }
}

// GetProperties copies the password out and SetProperties brings the edited one back. Every Ryndo
// type is tried, since each may build its properties in its own way.
TEST_F(RyndoDeviceClasses, ThePasswordTravelsThroughTheProperties)
{
    for (TMonitorType model : RyndoMonitorTypes()) {
        auto& rps = dynamic_cast<TRyndoPontal&>(New(model));
        rps.Password = QStringLiteral("old");
        std::unique_ptr<TRpsProperties> props = rps.GetProperties();
        EXPECT_EQ(props->Password, QStringLiteral("old")) << MonitorTypeName(model).toStdString();
        props->Password = QStringLiteral("Fern 9");
        // Until this call the new password exists only in props. The checks then look at the
        // device itself and at newly fetched properties, so both directions are covered.
        rps.SetProperties(*props);
        EXPECT_EQ(rps.Password, QStringLiteral("Fern 9")) << MonitorTypeName(model).toStdString();
        EXPECT_EQ(rps.GetProperties()->Password, QStringLiteral("Fern 9"));
    }
}

// Two separate effects are checked: a log status change reaches an observer as exactly one
// message, and ClearExpectedSerialNumber empties the number for Dumar but leaves it in place for
// Hesta.
TEST_F(RyndoDeviceClasses, AStoredLogTellsTheObserversAndTheGelvoFamilyForgetsItsExpectedSerialNumber)
{
    auto& gelvo = NewAs<TGelvo>(Gelvo);
    TRecordingObserver observer;
    gelvo.AddObserver(&observer);
    gelvo.NotifyLogStatusChanged();
    EXPECT_EQ(observer.Messages, std::vector<unsigned>{1473});
    // The observer is a local of this test and the device holds a pointer to it, so it is taken
    // off before it goes out of scope.
    gelvo.RemoveObserver(&observer);

    auto& dumar = NewAs<TDumar>(Dumar);
    auto& hesta = NewAs<THesta>(Hesta);
    for (TRps* rps : std::initializer_list<TRps*>{&dumar, &hesta}) {
        // The device's id is part of the number, so the two numbers differ and the lookup below
        // can match only Dumar's.
        rps->SetExpectedSerialNumber(QStringLiteral("RX-%1").arg(rps->RpsId));
        // Called through the base class, so the model's own behaviour decides: the same call must
        // clear one device and do nothing to the other.
        rps->ClearExpectedSerialNumber();
    }
    EXPECT_EQ(dumar.CommsSettings->ExpectedSerialNumber, QString());
    // The list no longer finds it under the number.
    EXPECT_TRUE(GetRpsList().DevicesExpecting(QStringLiteral("RX-%1").arg(dumar.RpsId)).isEmpty());
    EXPECT_EQ(hesta.CommsSettings->ExpectedSerialNumber, QStringLiteral("RX-%1").arg(hesta.RpsId));
}

}  // namespace
}  // namespace ovd::test
