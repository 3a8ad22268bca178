/*
 * Decides how one device item's values are scaled, labelled and printed, and manages the item
 * specification's lifetime and its link to a type. The constructor and SetUnits classify the item
 * as a temperature, a per-degree slope or neither, from its units or its name, and store the
 * answer in TemperatureKind. Display conversions then pass that kind through ConvertedKind, which
 * exempts whole-number slopes, and hand the value to the converter of the user's scale.
 * ResolveType has to run before the type queries mean much, because an unresolved item reports
 * itself as an integer.
 */
#include "mib/MibObjectSpec.h"

#include "core/FilerError.h"
#include "core/Format.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibTableType.h"
#include "mib/PrecisionModifiers.h"
#include "mib/Rounding.h"
#include "mib/UsersScale.h"

#include <array>
#include <cmath>

namespace ovd {

namespace {

// Items whose units do not say so but which hold temperatures.
const std::array<const char*, 23> kTemperatureItems = {
    "rana-Battery-Temperature",
    "rrectv-Heatsink-Temperature",
    "rrectv-Ambient-Temperature",
    "rana-Room-Temp",
    "rana-Aux-Temp",
    "rana-Auxiliary-Temperature",
    // The Hesta's, the Kemba's and the Jarol's, whose pages caption them in the user's scale too.
    "rDynamics-Battery-Temperature",
    "rSystemAnalogs-Battery-Temperature",
    "rDynamics-Auxiliary-Temperature",
    "rSystemAnalogs-Auxiliary-Temperature",
    "rRectifierRow-Rectifier-Heatsink-Temperature",
    "rRectifierData-Rectifier-Heatsink-Temperature",
    "cSystemControlsConfig-Aux-Temp-Shutdown-High-Turn-Off-Threshold",
    "cSystemControlsConfig-Aux-Temp-Shutdown-High-Turn-On-Threshold",
    "cSystemControlsConfig-Aux-Temp-Shutdown-Low-Turn-Off-Threshold",
    "cSystemControlsConfig-Aux-Temp-Shutdown-Low-Turn-On-Threshold",
    // The Morra's ambient and string temperatures, which its pages caption in the user's scale.
    "rana-Ambient-Temperature",
    "rssv-String-Temperature",
    // The temperature-compensation settings of every model.
    "ctc-Reference-Temperature",
    "ctc-Low-Temperature-Cutoff",
    "ctc-High-Temperature-Cutoff",
    "cConfigItems-Temperature-Compensation-Reference-Temperature",
    "cSystemControlsConfig-Temperature-Compensation-Reference-Temperature",
};

// Items whose units do not say so but which are per degree: the compensation slopes.
const std::array<const char*, 3> kPerDegreeItems = {
    "ctc-Slope",
    "cConfigItems-Temperature-Compensation-Slope",
    "cSystemControlsConfig-Temperature-Compensation-Slope",
};

constexpr int kGeneralRealDigits = 5;

// Temperatures and slopes need separate conversions because an offset between scales applies to a
// temperature but not to a slope: 25 °C is 77 °F, while 9 per °C is 5 per °F.
double ConvertTemperatureKind(const TTemperatureScaleConverter* converter, TTemperatureKind kind, double value)
{
    // With no converter the value passes through unchanged, whatever its kind.
    if (!converter)
        return value;
    switch (kind) {
    case TTemperatureKind::tkTemperature:
        return converter->ConvertTemperature(value);
    case TTemperatureKind::tkPerDegree:
        return converter->ConvertPerDegree(value);
    case TTemperatureKind::tkNone:
        break;
    }
    return value;
}

// The kind the item's text is converted by: a whole number per degree Celsius has no whole number
// per degree Fahrenheit, and is shown as it is rather than rounded to another slope.
TTemperatureKind ConvertedKind(const TMibObjectSpec& spec)
{
    // MibType is tested first because GetSysType answers stInteger for an unresolved type, which
    // would make a slope of unknown type count as a whole number. A scaled integer has decimals to
    // hold the converted slope, so it is still converted.
    if (spec.TemperatureKind == TTemperatureKind::tkPerDegree && spec.MibType
        && spec.GetSysType() == TSysType::stInteger && !spec.IsScaledInteger())
        return TTemperatureKind::tkNone;
    return spec.TemperatureKind;
}

}  // namespace

// Follows ConvertedKind rather than TemperatureKind, so a whole-number slope answers false and its
// unit stays in step with its unconverted number.
bool ShowsInUsersScale(const TMibObjectSpec& spec)
{
    return ConvertedKind(spec) != TTemperatureKind::tkNone;
}

// An item whose numbers are not converted is labelled °C, the scale its numbers are in.
QString DegreeUnitText(const TMibObjectSpec& spec)
{
    return ShowsInUsersScale(spec) ? TemperatureUnitText() : QString(QChar(0x00B0)) + QLatin1Char('C');
}

// Goes by TemperatureKind directly, so a whole-number slope is converted here although ToDisplay
// leaves it alone. The result is a double and is not rounded.
double ToUsersScale(const TMibObjectSpec& spec, double value)
{
    return ConvertTemperatureKind(GetTemperatureScale().ToDisplay(), spec.TemperatureKind, value);
}

// This is the deleter of TMibSpecRef, so letting such a pointer go gives up one reference and
// other holders keep the specification alive.
void TMibObjectSpecReleaser::operator()(TMibObjectSpec* spec) const
{
    if (spec)
        spec->Release();
}

TMibObjectSpec::TMibObjectSpec(const QString& name, const QString& objectId) : TMibComponentSpec(name, objectId)
{
    // The named temperature items are temperatures whether or not their interface gives units.
    UpdateTemperatureKind();
}

TMibSpecRef<TMibObjectSpec> TMibObjectSpec::Create(const QString& name, const QString& objectId)
{
    // The count starts at 1 and the returned pointer adopts that reference, so no AddRef belongs
    // here.
    return TMibSpecRef<TMibObjectSpec>(new TMibObjectSpec(name, objectId));
}

// The object may be gone on return, so a caller must not touch it after giving up its own
// reference. The count is a plain int: holders on different threads would have to serialize AddRef
// and Release themselves.
void TMibObjectSpec::Release()
{
    if (--FRefCount <= 0)
        delete this;
}

// An unresolved item counts as a scalar, since the cast of a null type gives null.
TMibComponentKind TMibObjectSpec::GetComponentKind() const
{
    return dynamic_cast<const TMibTableType*>(MibType) ? TMibComponentKind::ckTable : TMibComponentKind::ckScalar;
}

void TMibObjectSpec::ResolveType(const TMibTypeLookup& types)
{
    TMibType* type = types(TypeName);
    // The throw comes before the assignment, so a failed lookup leaves MibType as it was.
    if (!type)
        throw EFilerError(Format("Unable to fixupType: ObjectName : %s typeName : %s", {ComponentName, TypeName}));
    MibType = type;
}

// Null for an unresolved item as well as for a type of another kind; the Kind test is what makes
// the static_cast valid.
const TMibPrimitiveType* TMibObjectSpec::GetPrimitiveType() const
{
    return MibType && MibType->Kind() == TMibTypeKind::tkPrimitive ? static_cast<const TMibPrimitiveType*>(MibType)
                                                                      : nullptr;
}

const TMibEnumeratedType* TMibObjectSpec::GetEnumeratedType() const
{
    return MibType && MibType->Kind() == TMibTypeKind::tkEnumerated ? static_cast<const TMibEnumeratedType*>(MibType)
                                                                       : nullptr;
}

TSysType TMibObjectSpec::GetSysType() const
{
    if (const auto* primitive = GetPrimitiveType())
        return primitive->SysType;
    // Enumerations end here, and so do tables and items not yet resolved.
    return TSysType::stInteger;
}

bool TMibObjectSpec::IsScaledInteger() const
{
    return GetSysType() == TSysType::stInteger && Precision;
}

// The value of one device count: 2 decimals give 0.01, so a count of 1234 stands for 12.34.
// Without a precision it is 1.
float TMibObjectSpec::GetPrecisionScale() const
{
    return static_cast<float>(1.0 / std::pow(10.0, Precision ? Precision->Decimals : 0));
}

// Works one way: false leaves Access untouched and does not make a read-only item writable.
void TMibObjectSpec::SetReadOnly(bool value)
{
    if (value)
        Access = TMibAccess::maReadOnly;
}

QString TMibObjectSpec::GetUnitsText() const
{
    // Temperatures and slopes are shown in a scale of their own: their units say which.
    if (TemperatureKind == TTemperatureKind::tkTemperature)
        return DegreeUnitText(*this);
    // A slope known by its name alone may have units that mention no degree; those fall through
    // and are translated as they are.
    if (TemperatureKind == TTemperatureKind::tkPerDegree && IsPerDegreeUnits(Units))
        return TranslateText(WithDegreeUnit(Units, DegreeUnitText(*this)));
    return TranslateText(Units);
}

// TemperatureKind is derived from Units, so code that writes the public field directly must call
// UpdateTemperatureKind itself.
void TMibObjectSpec::SetUnits(const QString& s)
{
    Units = s;
    UpdateTemperatureKind();
}

QString TMibObjectSpec::GetDescriptionText() const
{
    return TranslateText(Description);
}

void TMibObjectSpec::UpdateTemperatureKind()
{
    TemperatureKind = ComputeTemperatureKind();
}

// Units and name are alternatives, and names must match exactly, case included. Temperature is
// tested first and wins when both kinds would apply.
TTemperatureKind TMibObjectSpec::ComputeTemperatureKind() const
{
    bool namedTemperature = false;
    for (const char* name : kTemperatureItems)
        namedTemperature = namedTemperature || ComponentName == QLatin1String(name);
    if (IsTemperatureUnits(Units) || namedTemperature)
        return TTemperatureKind::tkTemperature;
    bool namedPerDegree = false;
    for (const char* name : kPerDegreeItems)
        namedPerDegree = namedPerDegree || ComponentName == QLatin1String(name);
    if (IsPerDegreeUnits(Units) || namedPerDegree)
        return TTemperatureKind::tkPerDegree;
    return TTemperatureKind::tkNone;
}

double TMibObjectSpec::ToDisplay(double value) const
{
    return ConvertTemperatureKind(GetTemperatureScale().ToDisplay(), ConvertedKind(*this), value);
}

double TMibObjectSpec::FromDisplay(double value) const
{
    return ConvertTemperatureKind(GetTemperatureScale().FromDisplay(), ConvertedKind(*this), value);
}

double TMibObjectSpec::ToDisplayReal(double value) const
{
    return ToDisplay(value);
}

// Rounding to whole degrees loses detail: 21 °C is 69.8 °F and shows as 70.
std::int32_t TMibObjectSpec::ToDisplayInteger(std::int32_t value) const
{
    return RoundToNearest<std::int32_t>(ToDisplay(value));
}

std::uint32_t TMibObjectSpec::ToDisplayCardinal(std::uint32_t value) const
{
    return RoundToNearest<std::uint32_t>(ToDisplay(value));
}

double TMibObjectSpec::FromDisplayReal(double value) const
{
    return FromDisplay(value);
}

// A whole number typed by the user may read back changed: 71 °F is 21.67 °C and is kept as 22,
// which shows as 72.
std::int32_t TMibObjectSpec::FromDisplayInteger(std::int32_t value) const
{
    return RoundToNearest<std::int32_t>(FromDisplay(value));
}

std::uint32_t TMibObjectSpec::FromDisplayCardinal(std::uint32_t value) const
{
    return RoundToNearest<std::uint32_t>(FromDisplay(value));
}

// The modifier counts only for an item with a precision. With 2 decimals a modifier of -1 leaves 1
// decimal, while -3 gives -1 and so the general form.
QString TMibObjectSpec::FormatReal(float value) const
{
    int decimals = -1;
    if (Precision)
        decimals = Precision->Decimals + FindPrecisionModifier(ComponentName).value_or(0);
    // A modifier may take the decimals below zero: anything under none means the general form.
    return NotAvailableUnlessNumber(decimals < 0 ? FloatToStrGeneral(value, kGeneralRealDigits)
                                                 : FloatToStrFixed(value, decimals));
}

// Works on the finished text, in either letter case, so it does not depend on how the formatter
// spells a NaN or an infinity.
QString TMibObjectSpec::NotAvailableUnlessNumber(const QString& text) const
{
    const QString upper = text.toUpper();
    // Configuration items (not "r...") show an infinite value as it is.
    const bool realTimeItem = ComponentName.startsWith(QLatin1Char('r'));
    if (upper.contains(QLatin1String("NAN")) || (realTimeItem && upper.contains(QLatin1String("INF"))))
        return TranslateText(QStringLiteral("N/A"));
    return text;
}

TMibTableColumnSpec::TMibTableColumnSpec(const QString& name, TMibTableType* tableType, const QString& objectId)
    : TMibObjectSpec(name, objectId), TableType(tableType)
{
    // AsTableColumn relies on this flag for its static_cast, so it must be set on column objects
    // alone.
    FIsTableColumn = true;
}

TMibSpecRef<TMibTableColumnSpec> TMibTableColumnSpec::Create(const QString& name, TMibTableType* tableType,
                                                             const QString& objectId)
{
    return TMibSpecRef<TMibTableColumnSpec>(new TMibTableColumnSpec(name, tableType, objectId));
}

// The base lookup runs first, so MibType is already set if the table lookup then throws. An empty
// TableTypeName keeps the table handed to the constructor.
void TMibTableColumnSpec::ResolveType(const TMibTypeLookup& types)
{
    TMibObjectSpec::ResolveType(types);
    if (TableTypeName.isEmpty())
        return;
    // A missing type and a type that is not a table both give null here and raise the same error.
    auto* tableType = dynamic_cast<TMibTableType*>(types(TableTypeName));
    if (!tableType)
        throw EFilerError(Format("Unable to fixupTableType: tableColumnName : %s tableTypeName : %s",
                                 {ComponentName, TableTypeName}));
    TableType = tableType;
}

}  // namespace ovd
