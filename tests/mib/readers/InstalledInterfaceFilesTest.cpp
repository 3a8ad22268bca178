// The installation's interface files of the Ryndo, Kemba, Jarol, Belko, Abrin and Caspe models
// describe their items as the pages show them: a bus of 5400 hundredths reads 54.00 V, limits and
// thresholds carry units, LED mappings and rectifier states read as names.

#include "core/DateTime.h"
#include "core/TemperatureScale.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpec.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"
#include "mib/readers/MibSpecSource.h"
#include "TestPaths.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace ovd {
namespace {

// Model and version together select one installed file through LoadInterface.
struct TInstalled {
    TMonitorType Model;
    int Version;
};

const TInstalled kInstalled[] = {
    {TMonitorType::Eskel_00c, 44}, {TMonitorType::Gelvo, 15},  {TMonitorType::Gelvo, 39},  {TMonitorType::Hesta, 13},
    {TMonitorType::Hesta, 21},     {TMonitorType::Hesta, 68},  {TMonitorType::Hesta, 111}, {TMonitorType::Hesta, 135},
    {TMonitorType::Hesta, 137},    {TMonitorType::Jarol, 7},   {TMonitorType::Jarol, 14},  {TMonitorType::Kemba, 21},
    {TMonitorType::Kemba, 36},     {TMonitorType::Kemba, 56},  {TMonitorType::Kemba, 65},
};

// These are read directly by TMibSpecSource from the interface-sources directory, without a
// catalogue, so the full file name is needed.
const char* const kSources[] = {"Abrin-MIB-6.xml", "Abrin-MIB-7.xml", "Belko-MIB-4.xml", "Belko-MIB-6.xml", "Caspe-MIB-6.xml",
                                "Dumar-MIB-20.xml", "Gelvo-MIB-20.xml", "Gelvo-MIB-29.xml"};

// The item's text and units with a value set: raw for an integer item, else real.
std::pair<QString, QString> Shown(const TMibSpec& spec, const QString& name, double value, int index = -1)
{
    // A negative index means a plain item; otherwise the name is a table column and the index
    // selects the row's cell.
    std::unique_ptr<TMibObject> obj = index < 0 ? spec.CreateMibObject(name) : spec.CreateTableCell(name, {index});
    // The setter must fit the item's type. For an integer item the value is cut to a whole number:
    // 5400 is stored as it is and shown as "54.00" by the item's own formatting.
    if (obj->GetSpec()->GetSysType() == TSysType::stReal)
        obj->SetRealValue(static_cast<float>(value));
    else
        obj->SetIntegerValue(static_cast<std::int32_t>(value));
    return {obj->GetValueAsString(), obj->GetSpec()->GetUnitsText()};
}

TEST(InstalledInterfaceFiles, RyndoVoltagesReadInVoltsAndRectifierStatesByName)
{
    // A catalogue of the test's own, so the shared one is left alone. The reader has to be set
    // before the first LoadInterface.
    TMibSpecCatalogue catalogue(test::SourcePath("data/interfaces/"));
    catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
    for (const TInstalled& installed : kInstalled) {
        SCOPED_TRACE(testing::Message() << MonitorTypeName(installed.Model).toStdString() << " " << installed.Version);
        const TMibSpec& spec = catalogue.LoadInterface(installed.Model, installed.Version, false);
        // The bus voltage has a different name from model to model. Counting the matches proves
        // that each file has exactly one of the three, so the check cannot be skipped unnoticed.
        int buses = 0;
        for (const char* bus : {"rana-Bus-Voltage", "rDynamics-Bus-Voltage", "rSystemAnalogs-Bus-Voltage"}) {
            if (!spec.HasMibComponent(QLatin1String(bus)))
                continue;
            ++buses;
            EXPECT_EQ(Shown(spec, QLatin1String(bus), 5400), std::make_pair(QStringLiteral("54.00"), QStringLiteral("V")));
        }
        EXPECT_EQ(buses, 1);
        for (const char* current : {"rana-Load-Current", "rDynamics-Load-Current", "rSystemAnalogs-Load-Current"}) {
            // Only the units are compared, so the value 200 has no influence on the result.
            if (spec.HasMibComponent(QLatin1String(current))) {
                EXPECT_EQ(Shown(spec, QLatin1String(current), 200).second, QStringLiteral("A"));
            }
        }
        // Not every model has this column. Where it exists, the raw states 1 and 2 in row 1 must
        // read as names.
        if (spec.HasMibTableColumn(QStringLiteral("r-Rectifier-Registration-State"))) {
            EXPECT_EQ(Shown(spec, QStringLiteral("r-Rectifier-Registration-State"), 1, 1).first, QStringLiteral("Registered"));
            EXPECT_EQ(Shown(spec, QStringLiteral("r-Rectifier-Registration-State"), 2, 1).first, QStringLiteral("Comms Lost"));
        }
    }
}

TEST(InstalledInterfaceFiles, MiniModelsGiveTheirLimitsThresholdsAndLedMappingsUnitsAndNames)
{
    for (const char* source : kSources) {
        SCOPED_TRACE(source);
        // Each source gets a new specification, so nothing carries over from the file before.
        TMibSpec spec;
        TMibSpecSource::Read(spec, test::SourcePath("data/interface-sources/") + QLatin1String(source));
        const struct {
            const char* Item;
            const char* Units;
        } units[] = {
            {"cbcl-Current-Limit", "A"},      {"cbcl-Deadband", "A"},       {"ca-Low-Float-Threshold", "V"},
            {"ca-High-Load-Threshold", "V"},  {"ca-High-Current-Threshold", "A"}, {"rana-Bus-Voltage", "V"},
        };
        for (const auto& u : units) {
            // An item that a model lacks is passed over; the table lists names from several
            // models.
            if (spec.HasMibComponent(QLatin1String(u.Item))) {
                EXPECT_EQ(spec.GetItemSpec(QLatin1String(u.Item)).GetUnitsText(), QLatin1String(u.Units)) << u.Item;
            }
        }
        // The raw numbers do not start at zero: 50, 52 and 57 are matched to their names by the
        // enumeration's stored values, not by position.
        if (spec.HasMibTableColumn(QStringLiteral("cat-LED-Mapping"))) {
            EXPECT_EQ(Shown(spec, QStringLiteral("cat-LED-Mapping"), 50, 1).first, QStringLiteral("No Alarm"));
            EXPECT_EQ(Shown(spec, QStringLiteral("cat-LED-Mapping"), 52, 1).first, QStringLiteral("Non Urgent 1"));
            EXPECT_EQ(Shown(spec, QStringLiteral("cat-LED-Mapping"), 57, 1).first, QStringLiteral("Urgent 4"));
        }
    }
}

TEST(InstalledInterfaceFiles, MiniModelsTemperatureSettingsAndThresholdsShowInTheUsersScale)
{
    const char* const temperatures[] = {
        "ca-Batt-Temp-Threshold", "ca-Room-Temp-Threshold", "cam-Batt-Temp-Threshold", "cam-Aux-Temp-Threshold",
        "cas1-Temp-1-Threshold",  "cas3-Temp-2-Threshold",  "ctc-Reference-Temperature", "ctc-Low-Temperature-Cutoff",
        "ctc-High-Temperature-Cutoff",
    };
    // The temperature scale is global. The guard puts it back however the test ends, so later
    // tests do not inherit Fahrenheit.
    const auto reset = qScopeGuard([] { ResetTemperatureScale(); });
    for (const char* source : kSources) {
        SCOPED_TRACE(source);
        TMibSpec spec;
        // Every source is read, but only the two Abrin and two Belko files go on to the checks
        // below.
        TMibSpecSource::Read(spec, test::SourcePath("data/interface-sources/") + QLatin1String(source));
        // The Ryndo models keep whole numbers, checked with their pages.
        if (!QLatin1String(source).startsWith(QLatin1String("Belko"))
            && !QLatin1String(source).startsWith(QLatin1String("Abrin")))
            continue;
        int found = 0;
        for (const char* item : temperatures) {
            if (!spec.HasMibComponent(QLatin1String(item)))
                continue;
            ++found;
            // Set again for each item because the previous round ended in Fahrenheit. It must
            // precede Shown, which creates the object and formats its text.
            GetTemperatureScale().SetScale(TTemperatureScale::kCelsius);
            EXPECT_EQ(Shown(spec, QLatin1String(item), 25), std::make_pair(QStringLiteral("25"), QStringLiteral("°C")))
                << item;
            // The value set is still 25 in Celsius; only the display changes: 25 x 9 / 5 + 32 =
            // 77.
            GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
            EXPECT_EQ(Shown(spec, QLatin1String(item), 25), std::make_pair(QStringLiteral("77"), QStringLiteral("°F")))
                << item;
        }
        // Guards against a pass with nothing checked: at least four of the listed names must exist
        // in each file.
        EXPECT_GE(found, 4);
        GetTemperatureScale().SetScale(TTemperatureScale::kCelsius);
        EXPECT_EQ(Shown(spec, QStringLiteral("ctc-Slope"), -3.6),
                  std::make_pair(QStringLiteral("-3.6"), QStringLiteral("mV/°C/Cell")));
        // A slope is a rate per degree, so it is divided by 1.8 without the offset of 32: -3.6 /
        // 1.8 = -2. The units change along with it.
        GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
        EXPECT_EQ(Shown(spec, QStringLiteral("ctc-Slope"), -3.6),
                  std::make_pair(QStringLiteral("-2"), QStringLiteral("mV/°F/Cell")));
    }
}

TEST(InstalledInterfaceFiles, RunUpDatesAreDaysSince1970)
{
    TMibSpecCatalogue catalogue(test::SourcePath("data/interfaces/"));
    catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
    // Holds plain pointers owned by the catalogue or by sources, both of which must live until the
    // last loop has finished.
    std::vector<std::pair<QString, const TMibSpec*>> specs;
    for (const TInstalled& installed : kInstalled)
        specs.emplace_back(MonitorTypeName(installed.Model) + QString::number(installed.Version),
                           &catalogue.LoadInterface(installed.Model, installed.Version, false));
    // Each specification is allocated separately, so its address stays valid in specs when this
    // vector grows.
    std::vector<std::unique_ptr<TMibSpec>> sources;
    for (const char* source : kSources) {
        sources.push_back(std::make_unique<TMibSpec>());
        TMibSpecSource::Read(*sources.back(), test::SourcePath("data/interface-sources/") + QLatin1String(source));
        specs.emplace_back(QLatin1String(source), sources.back().get());
    }
    for (const auto& [name, spec] : specs) {
        SCOPED_TRACE(name.toStdString());
        // As with the bus voltage, the item's name depends on the model, and each file must have
        // exactly one of the four.
        int found = 0;
        for (const char* item : {"csys-Run-Up-Date", "cIdentityReadWrite-Run-Up-Date", "rIdentityReadOnly-Run-Up-Date",
                                 "r-Run-Up-Date"}) {
            if (!spec->HasMibComponent(QLatin1String(item)))
                continue;
            ++found;
            std::unique_ptr<TMibObject> obj = spec->CreateMibObject(QLatin1String(item));
            // Day 0 is 1 January 1970. Day 19723 is 1 January 2024, and 277 days later, on day
            // 20000, it is 4 October 2024.
            obj->SetIntegerValue(20000);
            EXPECT_EQ(obj->GetDateTimeValue(), EncodeDate(2024, 10, 4)) << item;
        }
        EXPECT_EQ(found, 1);
    }
}

}  // namespace
}  // namespace ovd
