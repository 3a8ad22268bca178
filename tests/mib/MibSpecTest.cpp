/*
 * Checks the descriptive side of the MIB model: captions made from names, types and enumerations,
 * item specifications with their units, precision and temperature conversion, table columns, and
 * range checks. Most tests are tables of cases run through one item each, with results compared in
 * both directions between stored and displayed units. The temperature scale is shared state that
 * specifications consult when they convert, so tests that change it also put it back. Later tests
 * cover how names are resolved to types and columns, and how references keep a specification
 * alive.
 */
#include "MibTestItems.h"

#include "core/FilerError.h"
#include "core/TemperatureScale.h"
#include "mib/DisplayName.h"
#include "mib/MibTableType.h"
#include "mib/UsersScale.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace ovd {
namespace {

using test::Enumeration;
using test::Primitive;
using test::TTestItem;

TEST(MakeDisplayName, TurnsMibNamesIntoCaptions)
{
    struct Case {
        const char* name;
        bool stripPrefix;
        const char* caption;
    };
    // With stripPrefix the part up to the first hyphen goes, and a name without a hyphen is kept
    // whole, as "noprefix" shows. Known words take their own spelling in place of a plain capital:
    // LVD1, AC, TarselP, mmH2O. Names with nothing after the prefix give an empty caption, and a
    // hyphen at the end leaves no trailing space.
    const Case cases[] = {
        {"r-battery-lvd1-voltage", true, "Battery LVD1 Voltage"},
        {"cr-ac-dc-input", true, "AC DC Input"},
        {"x", false, "X"},
        {"noprefix", true, "Noprefix"},
        {"c-", true, ""},
        {"", false, ""},
        {"c-tarselp-mmh2o-do", true, "TarselP mmH2O DO"},
        {"c-trailing-", true, "Trailing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeDisplayName(QString::fromLatin1(c.name), c.stripPrefix), QString::fromLatin1(c.caption)) << c.name;
}

TEST(MibTypes, NamesGiveDisplayKindsAndTheNotAvailableFlag)
{
    struct Case {
        const char* name;
        TSysType sysType;
        TMibDisplayKind kind;
        bool hasNaN;
    };
    // Both rules look at the exact case: "time" gets no display kind, and "-nan" does not set the
    // flag. The flag is for integer types, which have no NaN of their own, so a real named with
    // -NAN does not get it.
    const Case cases[] = {
        {"Time", TSysType::stInteger, TMibDisplayKind::dkTime, false},
        {"Julian-Date-UTC", TSysType::stInteger, TMibDisplayKind::dkJulianDateUtc, false},
        {"MIB-Object-ID", TSysType::stString, TMibDisplayKind::dkObjectId, false},
        {"time", TSysType::stInteger, TMibDisplayKind::dkNone, false},
        {"UInt16-NAN", TSysType::stInteger, TMibDisplayKind::dkNone, true},
        {"UInt16-nan", TSysType::stInteger, TMibDisplayKind::dkNone, false},
        {"Real-NAN", TSysType::stReal, TMibDisplayKind::dkNone, false},
    };
    for (const Case& c : cases) {
        const TMibPrimitiveType type(QString::fromLatin1(c.name), 4, 4, c.sysType);
        EXPECT_EQ(type.DisplayKind, c.kind) << c.name;
        EXPECT_EQ(type.HasNaN, c.hasNaN) << c.name;
    }
}

TEST(MibTypes, EnumerationsSortByHexKeyAndCloneWithoutHints)
{
    // Added in the order -1, 5 but kept by the hex form of the value. 5 is 00000005 and -1 is
    // FFFFFFFF, so 5 comes first, the reverse of the order as signed numbers.
    auto type = Enumeration({{"minus-one", -1}, {"five", 5}});
    // A second name for the value 5 is turned down by the return value, without an exception, and
    // the first entry stays.
    EXPECT_FALSE(type->AddValue(std::make_unique<TEnumValue>(QStringLiteral("again"), 5)));
    ASSERT_EQ(type->GetValueCount(), 2);
    EXPECT_EQ(type->GetValue(0)->Value, 5);
    EXPECT_EQ(type->GetValue(1)->Value, -1);
    EXPECT_EQ(type->FindValue(-1)->Name, QStringLiteral("minus-one"));
    EXPECT_EQ(type->FindValue(6), nullptr);
    // Names are found regardless of case. Display names have spaces where the name has hyphens.
    EXPECT_EQ(type->FindValueByName(QStringLiteral("FIVE"))->Value, 5);
    EXPECT_EQ(type->FindValueByDisplayName(QStringLiteral("minus one"))->Value, -1);

    // Lookups return const entries, so the cast is needed to plant a hint in the original. The
    // clone must come without it while keeping values and sizes.
    const_cast<TEnumValue*>(type->FindValue(5))->Hint = QStringLiteral("hint");
    const auto clone = type->Clone();
    const auto& copy = dynamic_cast<const TMibEnumeratedType&>(*clone);
    EXPECT_EQ(copy.GetValueCount(), 2);
    EXPECT_EQ(copy.MaxSize, 4);
    EXPECT_TRUE(copy.FindValue(5)->Hint.isEmpty());
}

TEST(MibObjectSpec, UnitsAndNamesSetTheTemperatureKind)
{
    struct Case {
        const char* name;
        const char* units;
        TTemperatureKind kind;
    };
    // A kind can come from the units or, where those are empty or absent, from the name of a known
    // item. A name has to be on the list in full: "c-Plain" without units gets no kind.
    const Case cases[] = {
        {"c-Float", "degrees C", TTemperatureKind::tkTemperature},
        {"c-Slope", "mV/degrees C", TTemperatureKind::tkPerDegree},
        {"rrectv-Ambient-Temperature", "", TTemperatureKind::tkTemperature},
        // An interface that gives the named items no units at all.
        {"rana-Battery-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"rana-Room-Temp", nullptr, TTemperatureKind::tkTemperature},
        {"rana-Aux-Temp", nullptr, TTemperatureKind::tkTemperature},
        {"rana-Auxiliary-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"rrectv-Heatsink-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"rana-Ambient-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"rssv-String-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"rDynamics-Battery-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"rSystemAnalogs-Battery-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"rDynamics-Auxiliary-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"rSystemAnalogs-Auxiliary-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"rRectifierData-Rectifier-Heatsink-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"rRectifierRow-Rectifier-Heatsink-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"cSystemControlsConfig-Aux-Temp-Shutdown-High-Turn-Off-Threshold", nullptr, TTemperatureKind::tkTemperature},
        {"cSystemControlsConfig-Aux-Temp-Shutdown-High-Turn-On-Threshold", nullptr, TTemperatureKind::tkTemperature},
        {"cSystemControlsConfig-Aux-Temp-Shutdown-Low-Turn-Off-Threshold", nullptr, TTemperatureKind::tkTemperature},
        {"cSystemControlsConfig-Aux-Temp-Shutdown-Low-Turn-On-Threshold", nullptr, TTemperatureKind::tkTemperature},
        // The compensation settings of every model, which no interface gives units.
        {"ctc-Reference-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"ctc-Low-Temperature-Cutoff", nullptr, TTemperatureKind::tkTemperature},
        {"ctc-High-Temperature-Cutoff", nullptr, TTemperatureKind::tkTemperature},
        {"cConfigItems-Temperature-Compensation-Reference-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"cSystemControlsConfig-Temperature-Compensation-Reference-Temperature", nullptr, TTemperatureKind::tkTemperature},
        {"ctc-Slope", nullptr, TTemperatureKind::tkPerDegree},
        {"cConfigItems-Temperature-Compensation-Slope", nullptr, TTemperatureKind::tkPerDegree},
        {"cSystemControlsConfig-Temperature-Compensation-Slope", nullptr, TTemperatureKind::tkPerDegree},
        {"c-Volts", "V", TTemperatureKind::tkNone},
        {"c-Plain", nullptr, TTemperatureKind::tkNone},
    };
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    for (const Case& c : cases) {
        TTestItem item(Primitive(TSysType::stReal, 4), QString::fromLatin1(c.name));
        // A null pointer means that SetUnits is not called at all, which differs from calling it
        // with an empty text. In the null rows the kind has to be set from the name when the item
        // is created.
        if (c.units)
            item.Spec().SetUnits(QString::fromLatin1(c.units));
        EXPECT_EQ(item.Spec().TemperatureKind, c.kind) << c.name;
        if (c.kind == TTemperatureKind::tkTemperature) {
            // A temperature uses factor and offset: 25 * 1.8 + 32 = 77.
            EXPECT_DOUBLE_EQ(item.Spec().ToDisplayReal(25), 77) << c.name;
        }
        if (c.kind == TTemperatureKind::tkPerDegree) {
            // A value per degree uses the factor alone, and the other way round. A Fahrenheit
            // degree is smaller, so 1.8 per °C is 1 per °F.
            EXPECT_DOUBLE_EQ(item.Spec().ToDisplayReal(1.8), 1) << c.name;
            EXPECT_DOUBLE_EQ(item.Spec().FromDisplayReal(1), 1.8) << c.name;
        }
    }
    ResetTemperatureScale();
}

TEST(MibObjectSpec, AWholeNumberPerDegreeStaysInCelsiusAndItsUnitsSaySo)
{
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    TTestItem slope(Primitive(TSysType::stInteger, 2), QStringLiteral("ctc-Slope"));
    slope.WithUnits(QStringLiteral("mV/degrees C/Cell"));
    // Whole numbers per degree are not converted, as rounding would spoil them: 3 / 1.8 is 1.67,
    // shown as 2, and writing 2 back would give 3.6 and so 4.
    EXPECT_EQ(slope.Spec().ToDisplayInteger(3), 3);
    EXPECT_EQ(slope.Spec().FromDisplayInteger(3), 3);
    // The units text has to agree with the number shown. As the value stays per Celsius degree,
    // the text must say °C although the user's scale is Fahrenheit.
    EXPECT_FALSE(ShowsInUsersScale(slope.Spec()));
    EXPECT_EQ(slope.Spec().GetUnitsText(), QStringLiteral("mV/°C/Cell"));
    // Figures drawn from it are per degree of the user's scale all the same.
    EXPECT_DOUBLE_EQ(ToUsersScale(slope.Spec(), 1.8), 1);

    // The same name and units on a real: it can hold the converted value, so number and units both
    // change to Fahrenheit.
    TTestItem real(Primitive(TSysType::stReal, 4), QStringLiteral("ctc-Slope"));
    real.WithUnits(QStringLiteral("mV/degrees C/Cell"));
    EXPECT_TRUE(ShowsInUsersScale(real.Spec()));
    EXPECT_EQ(real.Spec().GetUnitsText(), QStringLiteral("mV/°F/Cell"));
    // An actual temperature is converted even as a whole number. It has no units here, so the °F
    // text comes from the kind that its name gave it.
    TTestItem reference(Primitive(TSysType::stInteger, 2), QStringLiteral("ctc-Reference-Temperature"));
    EXPECT_EQ(reference.Spec().GetUnitsText(), QStringLiteral("°F"));
    EXPECT_EQ(reference.Spec().ToDisplayInteger(25), 77);
    ResetTemperatureScale();
}

TEST(MibObjectSpec, EverySpellingOfDegreesCelsiusShowsAndIsTypedInTheUsersScale)
{
    // The spellings interfaces write; each must behave as "degrees C" does.
    const char* const spellings[] = {"degrees C", "degrees-Celsius", "\u00B0C"};
    // One setting seen from both sides: Stored is put in and must appear as Shown, then Typed is
    // entered and must arrive as Written.
    struct TCase {
        std::uint8_t Scale;
        const char* Units;  // "%1" stands for the spelling
        int Decimals;       // on a 16-bit integer item; -1 for a real without decimals
        double Stored;
        const char* Shown;
        const char* UnitsText;
        double Maximum;     // of the range 0..50 (or -5..0 per degree), as shown
        const char* Typed;
        double Written;     // what the device is given, in its own units
    } cases[] = {
        {TTemperatureScale::kCelsius, "%1", -1, 25, "25", "\u00B0C", 50, "30", 30},
        {TTemperatureScale::kFahrenheit, "%1", -1, 25, "77", "\u00B0F", 122, "86", 30},
        // 85 °F is 29.44 °C: a real keeps it, a tenth-degree item takes the nearest tenth.
        {TTemperatureScale::kFahrenheit, "%1", -1, 25, "77", "\u00B0F", 122, "85", 29.444444},
        {TTemperatureScale::kFahrenheit, "%1", 1, 25, "77.0", "\u00B0F", 122, "85", 29.4},
        {TTemperatureScale::kCelsius, "mV/%1/Cell", -1, -3.6, "-3.6", "mV/\u00B0C/Cell", 0, "-1", -1},
        // Per degree: the size of a degree only, no offset.
        {TTemperatureScale::kFahrenheit, "mV/%1/Cell", -1, -3.6, "-2", "mV/\u00B0F/Cell", 0, "-1", -1.8},
        {TTemperatureScale::kFahrenheit, "mV/%1/Cell", 2, -3.6, "-2.00", "mV/\u00B0F/Cell", 0, "-1.11", -2.0},
    };
    // Puts the shared scale back however the test ends, including an exception in the middle of
    // the loops.
    const auto reset = qScopeGuard([] { ResetTemperatureScale(); });
    for (const char* spelling : spellings) {
        for (const TCase& c : cases) {
            // The degree sign is not ASCII, so the spelling is read as UTF-8, while the pattern
            // around it is plain Latin-1.
            const QString units =
                QString::fromLatin1(c.Units).replace(QLatin1String("%1"), QString::fromUtf8(spelling));
            SCOPED_TRACE(testing::Message() << units.toStdString() << " scale " << int(c.Scale) << " typed "
                                            << c.Typed);
            GetTemperatureScale().SetScale(c.Scale);
            // In this table a slash in the units is what marks a value per degree.
            const bool perDegree = units.contains(QLatin1Char('/'));
            // Decimals of -1 select a real. Otherwise the item is a 16-bit integer that holds a
            // count, so 25 with one decimal is stored as 250 and -3.6 with two as -360.
            TTestItem item(c.Decimals < 0 ? Primitive(TSysType::stReal, 4) : Primitive(TSysType::stInteger, 2),
                           QStringLiteral("c-Setting"));
            item.WithUnits(units);
            if (c.Decimals >= 0)
                item.WithDecimals(c.Decimals);
            // Limits are in stored units. Per degree in Fahrenheit, -5 to 0 becomes about -2.78 to
            // 0, which still admits the typed -1 and -1.11.
            if (perDegree)
                item.WithRange(-5, 0);
            else
                item.WithRange(0, 50);
            EXPECT_EQ(item.Spec().TemperatureKind,
                      perDegree ? TTemperatureKind::tkPerDegree : TTemperatureKind::tkTemperature);
            const auto object = item.Object();
            object->SetRealValue(static_cast<float>(c.Stored));
            EXPECT_EQ(object->GetValueAsString(), QLatin1String(c.Shown));
            EXPECT_EQ(item.Spec().GetUnitsText(), QString::fromUtf8(c.UnitsText));
            // The upper limit shows whether the offset is applied correctly: 50 °C must become
            // 122, while 0 per degree must stay 0 and not become 32.
            EXPECT_DOUBLE_EQ(object->GetDisplayMaximum(), c.Maximum);
            object->SetValueAsString(QLatin1String(c.Typed));
            // Compared with a tolerance because the value went through a float. In the last row
            // -1.11 * 1.8 = -1.998, which the item's two decimals round to -2.00.
            EXPECT_NEAR(object->GetRealValue(), c.Written, 1e-5);
        }
    }
}

TEST(MibObjectSpec, DisplayConversionTakesTheNearestInteger)
{
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    TTestItem item(Primitive(TSysType::stInteger, 4));
    item.WithUnits(QStringLiteral("degrees C"));
    EXPECT_EQ(item.Spec().ToDisplayInteger(50), 122);
    // (140 - 32) / 1.8 = 60 exactly. The values below do not divide evenly and show the rounding.
    EXPECT_EQ(item.Spec().FromDisplayInteger(140), 60);
    // 33 F is 0.56 C, 34 F is 1.11 C, -40 is -40 in both.
    EXPECT_EQ(item.Spec().FromDisplayInteger(33), 1);
    EXPECT_EQ(item.Spec().FromDisplayInteger(34), 1);
    // A negative value, so the result holds below zero too: (-40 - 32) / 1.8 = -40.
    EXPECT_EQ(item.Spec().FromDisplayInteger(-40), -40);
    EXPECT_DOUBLE_EQ(item.Spec().ToDisplayReal(100), 212);
    // The scale is looked up at each conversion and not stored in the item, so the same item goes
    // back to Celsius at once.
    ResetTemperatureScale();
    EXPECT_EQ(item.Spec().ToDisplayInteger(50), 50);
}

TEST(MibObjectSpec, FormatRealShowsInfinityAsNotAvailableOnlyForRealTimeItems)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The two items differ in the prefix of their names alone, r- against c-, and that decides how
    // positive infinity is shown.
    TTestItem realTime(Primitive(TSysType::stReal, 4), QStringLiteral("r-Load"));
    TTestItem config(Primitive(TSysType::stReal, 4), QStringLiteral("c-Load"));
    EXPECT_EQ(realTime.Spec().FormatReal(inf), QStringLiteral("N/A"));
    EXPECT_EQ(config.Spec().FormatReal(inf), QStringLiteral("INF"));
    EXPECT_EQ(config.Spec().FormatReal(-inf), QStringLiteral("-INF"));
    // NaN is shown as N/A on a configuration item as well; it is infinity that the prefix affects.
    EXPECT_EQ(config.Spec().FormatReal(nan), QStringLiteral("N/A"));
    // Without decimals a real is shown with up to five significant digits. 53.456 fits, while
    // 1234567 is cut to 1.2346 with an exponent.
    EXPECT_EQ(config.Spec().FormatReal(53.456f), QStringLiteral("53.456"));
    EXPECT_EQ(config.Spec().FormatReal(1234567.0f), QStringLiteral("1.2346E6"));
    // A set number of decimals replaces the five-digit form: 53.456 becomes 53.46.
    config.WithDecimals(2);
    EXPECT_EQ(config.Spec().FormatReal(53.456f), QStringLiteral("53.46"));
}

TEST(MibObjectSpec, PrecisionModifiersAdjustTheDecimalsShown)
{
    struct Case {
        const char* name;
        int decimals;
        const char* text;
    };
    // The test configuration holds c-Fewer-Decimals=-3 and c-more-decimals=1.
    const Case cases[] = {
        {"c-Plain", 2, "53.46"},
        {"C-MORE-DECIMALS", 2, "53.456"},
        {"c-Fewer-Decimals", 2, "53.456"},
        {"c-Fewer-Decimals", 3, "53"},
        {"c-Fewer-Decimals", 1, "53.456"},
    };
    // The modifier is added to the item's decimals. For c-Fewer-Decimals, 3 - 3 = 0 gives "53",
    // while 2 - 3 and 1 - 3 fall below zero, which counts as no decimals set and shows the general
    // form 53.456. The name is matched regardless of case, as C-MORE-DECIMALS with 2 + 1 = 3
    // decimals shows.
    for (const Case& c : cases) {
        TTestItem item(Primitive(TSysType::stReal, 4), QString::fromLatin1(c.name));
        item.WithDecimals(c.decimals);
        EXPECT_EQ(item.Spec().FormatReal(53.456f), QString::fromLatin1(c.text)) << c.name << " " << c.decimals;
    }
}

TEST(MibObjectSpec, ScaledIntegersNeedAnIntegerTypeWithAPrecision)
{
    TTestItem integer(Primitive(TSysType::stInteger, 2));
    TTestItem enumeration(Enumeration({{"on", 1}}));
    TTestItem real(Primitive(TSysType::stReal, 4));
    // An integer type alone is not enough. It becomes a scaled integer when decimals are set, and
    // a real with decimals does not.
    EXPECT_FALSE(integer.Spec().IsScaledInteger());
    integer.WithDecimals(1);
    real.WithDecimals(1);
    EXPECT_TRUE(integer.Spec().IsScaledInteger());
    EXPECT_FALSE(real.Spec().IsScaledInteger());
    // The scale is ten to the power of minus the decimals, so one stored count is worth 0.1.
    EXPECT_FLOAT_EQ(integer.Spec().GetPrecisionScale(), 0.1f);
    // An enumeration reports the integer storage type, so the storage type alone does not tell the
    // two classes apart.
    EXPECT_EQ(enumeration.Spec().GetSysType(), TSysType::stInteger);
}

TEST(MibObjectSpec, TypeAndColumnClassesAreToldApart)
{
    // Every value sent or received asks which class its type and specification are; a clone
    // stays of its class.
    const auto primitive = Primitive(TSysType::stReal, 4);
    const auto enumeration = Enumeration({{"on", 1}});
    // The rows own their types, so the array cannot be const: the loop moves each type out into an
    // item.
    struct {
        std::unique_ptr<TMibType> type;
        bool isPrimitive;
        bool isEnumeration;
    } cases[] = {
        {Primitive(TSysType::stString, 8), true, false},
        {primitive->Clone(), true, false},
        {Enumeration({{"off", 0}}), false, true},
        {enumeration->Clone(), false, true},
        {std::make_unique<TMibTableType>(QStringLiteral("T")), false, false},
    };
    for (auto& c : cases) {
        // Copied before the move, because c.type is null afterwards and the messages below still
        // need the name.
        const QString name = c.type->Name;
        TTestItem item(std::move(c.type));
        EXPECT_EQ(item.Spec().GetPrimitiveType() != nullptr, c.isPrimitive) << name.toStdString();
        EXPECT_EQ(item.Spec().GetEnumeratedType() != nullptr, c.isEnumeration) << name.toStdString();
        EXPECT_EQ(item.Spec().AsTableColumn(), nullptr);
    }
    // A column seen through its base class must still be recognised, and the pointer must lead to
    // the same object.
    TMibTableType table(QStringLiteral("T"));
    const auto column = TMibTableColumnSpec::Create(QStringLiteral("c1-Column"), &table, test::kTestObjectId);
    const TMibObjectSpec& asItem = *column;
    EXPECT_EQ(asItem.AsTableColumn(), column.get());
}

TEST(MibObjectSpec, ResolveTypeFindsTypesOrNamesTheMissingOne)
{
    std::map<QString, TMibType*> types;
    auto integer = Primitive(TSysType::stInteger, 4, true, QStringLiteral("Integer32"));
    TMibTableType table(QStringLiteral("Rect-Table"));
    // The map's keys are in lower case and the lookup lowers what it is asked for, so "INTEGER32"
    // finds its type. The map holds plain pointers, and the types stay owned by this test.
    types[QStringLiteral("integer32")] = integer.get();
    types[QStringLiteral("rect-table")] = &table;
    // Null is the answer for an unknown name. Raising the error is left to ResolveType, which
    // knows the item to name in the message.
    const TMibTypeLookup lookup = [&](const QString& name) {
        const auto it = types.find(name.toLower());
        return it == types.end() ? nullptr : it->second;
    };

    // Created without a table. ResolveType fills in both the value's type and the table from the
    // two names set below.
    auto column = TMibTableColumnSpec::Create(QStringLiteral("c1-Rect-Voltage"), nullptr, QStringLiteral("1.2"));
    column->TypeName = QStringLiteral("INTEGER32");
    column->TableTypeName = QStringLiteral("Rect-Table");
    column->ResolveType(lookup);
    EXPECT_EQ(column->MibType, integer.get());
    EXPECT_EQ(column->TableType, &table);

    // The value's type still resolves, so the error must be the one about the table.
    column->TableTypeName = QStringLiteral("Nothing");
    try {
        column->ResolveType(lookup);
        FAIL();
    } catch (const EFilerError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("Unable to fixupTableType: tableColumnName : c1-Rect-Voltage tableTypeName : Nothing."));
    }
    // The table name is still the unknown "Nothing", so both lookups would fail now. The message
    // about the type shows that the item's own type is resolved first.
    column->TypeName = QStringLiteral("Missing");
    try {
        column->ResolveType(lookup);
        FAIL();
    } catch (const EFilerError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("Unable to fixupType: ObjectName : c1-Rect-Voltage typeName : Missing."));
    }
}

TEST(MibObjectSpec, TheLastReferenceFreesTheSpecification)
{
    auto item = TMibObjectSpec::Create(QStringLiteral("c-Item"), QStringLiteral("1.1"));
    auto guard = TMibObjectSpec::Create(QStringLiteral("c-Access-Level"), QStringLiteral("1.2"));
    // The reference object made from the raw pointer below takes over a count and does not add
    // one, so the count has to be raised for it beforehand. Without this line guard and item would
    // share a single count and release it twice.
    guard->AddRef();
    TMibObjectSpec* shared = guard.get();
    item->SetAccessLevelSpec(TMibSpecRef<TMibObjectSpec>(shared));
    // One count for guard and one for the item.
    EXPECT_EQ(shared->GetRefCount(), 2);
    // The raw pointer stays valid after this because the item still holds the last count.
    guard.reset();
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_EQ(item->AccessLevelSpec->ComponentName, QStringLiteral("c-Access-Level"));
}

TEST(MibTableType, ColumnsAreResolvedSortedAndCaptioned)
{
    struct Case {
        std::vector<const char*> columns;
        std::vector<const char*> captions;
    };
    // The word that the columns have in common, "Rect", is dropped from the captions, as is the
    // prefix. The third set has no such word and keeps its own. An index column is captioned
    // "Num".
    const Case cases[] = {
        {{"c1-Rect-Index", "c1-Rect-Voltage", "c1-Rect-Current"}, {"Num", "Voltage", "Current"}},
        {{"c1-Rect-Index", "c1-Rect-Voltage"}, {"Num", "Voltage"}},
        {{"c1-Index", "c1-Volts", "c1-Amps"}, {"Num", "Volts", "Amps"}},
    };
    auto integer = Primitive(TSysType::stInteger, 4);
    for (const Case& c : cases) {
        TMibTableType table(QStringLiteral("T"));
        // Holds the references to the columns while the table is tested.
        std::vector<TMibSpecRef<TMibTableColumnSpec>> specs;
        for (size_t i = 0; i < c.columns.size(); ++i) {
            // Object ids run against the order of the columns: three columns get 1.3, 1.2 and 1.1.
            // The sort therefore has something to do.
            specs.push_back(TMibTableColumnSpec::Create(QString::fromLatin1(c.columns[i]), &table,
                                                         QStringLiteral("1.%1").arg(c.columns.size() - i)));
            specs.back()->MibType = integer.get();
            table.AddColumnName(specs.back()->ComponentName);
        }
        // Turns the names collected so far into columns. The lookup returns null for an unknown
        // name, which the table must treat as an error.
        table.ResolveColumns([&](const QString& name) -> TMibTableColumnSpec* {
            for (auto& spec : specs)
                if (spec->ComponentName.compare(name, Qt::CaseInsensitive) == 0)
                    return spec.get();
            return nullptr;
        });
        // The names are used up once they are resolved, so they are not waiting to be resolved
        // again.
        EXPECT_TRUE(table.ColumnNames.isEmpty());
        // Captions are checked before the sort, while column i still matches row i of the case.
        table.AssignColumnCaptions();
        for (size_t i = 0; i < c.columns.size(); ++i)
            EXPECT_EQ(table.GetColumn(static_cast<int>(i))->Caption, QString::fromLatin1(c.captions[i])) << c.columns[i];
        table.SortColumns([](const TMibTableColumnSpec* a, const TMibTableColumnSpec* b) {
            return QString::compare(a->ObjectId, b->ObjectId);
        });
        // The last column has the lowest object id, 1.1, so the sort brings it to the front.
        EXPECT_EQ(table.GetColumnName(0), QString::fromLatin1(c.columns.back()));
    }

    TMibTableType broken(QStringLiteral("Broken"));
    broken.AddColumnName(QStringLiteral("c1-Missing"));
    // A column name that cannot be found stops the resolving with an error and is not skipped.
    EXPECT_THROW(broken.ResolveColumns([](const QString&) { return nullptr; }), EFilerError);
}

TEST(TRange, ChecksFillTheTemplatesInOrderMinimumMaximumValue)
{
    const TRange range(10, 20);
    // Both limits belong to the range, for signed and unsigned checks alike.
    EXPECT_NO_THROW(range.CheckInteger(10));
    EXPECT_NO_THROW(range.CheckCardinal(20));
    try {
        range.CheckInteger(5);
        FAIL();
    } catch (const EMibObjectRangeError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("The range for this item is 10 to 20.\r\n5 is not within this range."));
        EXPECT_EQ(e.Value, 5);
    }
    try {
        range.CheckReal(20.5);
        FAIL();
    } catch (const EMibObjectRangeError& e) {
        // Real numbers are written with two decimals, where the integer check above writes none.
        EXPECT_EQ(e.Text(), QStringLiteral("The range for this item is 10.00 to 20.00.\r\n20.50 is not within this range."));
    }
    // NaN is neither below 10 nor above 20, so it needs a check of its own. Here it raises the
    // range error, whereas an object's CheckRealRange raises EMibObjectValueError.
    EXPECT_THROW(range.CheckReal(std::numeric_limits<double>::quiet_NaN()), EMibObjectRangeError);
}

}  // namespace
}  // namespace ovd
