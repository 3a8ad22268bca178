#pragma once
// The specification of one device item, shared by every MIB object of that item: its type, wire
// place, units, range, precision, access and community. Shared by an intrusive reference count.

#include "mib/MibComponentSpec.h"
#include "mib/Range.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace ovd {

class TMibEnumeratedType;
class TMibPrimitiveType;
class TMibObjectSpec;
class TMibTableColumnSpec;

// Drops one reference instead of deleting.
struct TMibObjectSpecReleaser {
    void operator()(TMibObjectSpec* spec) const;
};

// One counted reference on an item specification.
template <class T>
using TMibSpecRef = std::unique_ptr<T, TMibObjectSpecReleaser>;

// Finds a type of the specification by name, ignoring case; none when absent.
using TMibTypeLookup = std::function<TMibType*(const QString& name)>;

// The default an interface file gives an item: an integer, a single-precision real or a text.
using TMibDefaultValue = std::variant<std::int32_t, float, QString>;

class TMibObjectSpec : public TMibComponentSpec {
public:
    // The new specification holds one reference, owned by the result.
    static TMibSpecRef<TMibObjectSpec> Create(const QString& name, const QString& objectId);

    void AddRef() { ++FRefCount; }
    // Drops one reference; the last one destroys the specification.
    void Release();
    int GetRefCount() const { return FRefCount; }

    TMibComponentKind GetComponentKind() const override;
    // The temperature kind written is the one the units give now.
    void Write(TWriter& writer) const override;
    // Finds MibType by TypeName; EFilerError when the collection lacks it.
    virtual void ResolveType(const TMibTypeLookup& types);

    // Enumerations are held as integers. Needs a resolved type.
    TSysType GetSysType() const;
    const TMibPrimitiveType* GetPrimitiveType() const;
    const TMibEnumeratedType* GetEnumeratedType() const;
    bool IsScaledInteger() const;
    float GetPrecisionScale() const;

    void SetReadOnly(bool value);
    QString GetUnits() const { return Units; }
    QString GetUnitsText() const;
    void SetUnits(const QString& s);
    void SetDescription(const QString& s) { Description = s; }
    QString GetDescriptionText() const;
    void UpdateTemperatureKind();
    TTemperatureKind ComputeTemperatureKind() const;

    // Device units to the user's temperature scale and back; only temperature and per-degree
    // items change. Integers take the nearest value, ties to even.
    double ToDisplayReal(double value) const;
    std::int32_t ToDisplayInteger(std::int32_t value) const;
    std::uint32_t ToDisplayCardinal(std::uint32_t value) const;
    double FromDisplayReal(double value) const;
    std::int32_t FromDisplayInteger(std::int32_t value) const;
    std::uint32_t FromDisplayCardinal(std::uint32_t value) const;

    // The real as shown: the item's decimals (adjusted by the configured precision modifier),
    // else 5 significant digits; "N/A" for values that are not numbers.
    QString FormatReal(float value) const;
    // A formatted real as shown: "N/A" for a NaN, and for a real-time item also for an infinity.
    QString NotAvailableUnlessNumber(const QString& text) const;
    bool SharesDataId(const TMibObjectSpec& other) const { return DataId == other.DataId && other.Position != 0; }
    // The column specification this is, or none: asked for every request and reply of an item.
    const TMibTableColumnSpec* AsTableColumn() const;

    // Adopts one reference on the item holding this item's access level.
    void SetAccessLevelSpec(TMibSpecRef<TMibObjectSpec> spec) { AccessLevelSpec = std::move(spec); }

    QString Units;
    QString Description;
    QString TypeName;
    TTemperatureKind TemperatureKind = TTemperatureKind::tkNone;
    TMibAccess Access = TMibAccess::maUnspecified;
    TMibCommunity Community = TMibCommunity::mcSystemShared;
    std::optional<TMibDefaultValue> DefaultValue;
    // Owned by the specification that holds the types.
    TMibType* MibType = nullptr;
    TMibSpecRef<TMibObjectSpec> AccessLevelSpec;
    std::unique_ptr<TPrecision> Precision;
    std::unique_ptr<TRange> Range;
    // The wire data item that carries the value.
    int DataId = 0;
    // Place inside a data item that carries several items; Position 0 = the item travels alone.
    int Position = 0;
    int ByteOffset = 0;
    int BitIndex = 0;
    int GroupCount = 0;
    int GroupSize = 0;
    bool ProtocolFlag = false;

protected:
    TMibObjectSpec(const QString& name, const QString& objectId);
    // Set by the column class alone.
    bool FIsTableColumn = false;
    ~TMibObjectSpec() override = default;
    // The item record without its class name.
    void WriteItemFields(TWriter& writer) const;

private:
    double ToDisplay(double value) const;
    double FromDisplay(double value) const;

    int FRefCount = 1;
};

class TMibTableType;

class TMibTableColumnSpec final : public TMibObjectSpec {
public:
    static TMibSpecRef<TMibTableColumnSpec> Create(const QString& name, TMibTableType* tableType,
                                                   const QString& objectId);

    // Also finds TableType by TableTypeName when the column names its table by name only.
    void ResolveType(const TMibTypeLookup& types) override;
    void Write(TWriter& writer) const override;

    QString TableTypeName;
    // The column came from a command whose table attribute is "block".
    bool Block = false;
    TMibTableType* TableType = nullptr;

protected:
    TMibTableColumnSpec(const QString& name, TMibTableType* tableType, const QString& objectId);
};

inline const TMibTableColumnSpec* TMibObjectSpec::AsTableColumn() const
{
    return FIsTableColumn ? static_cast<const TMibTableColumnSpec*>(this) : nullptr;
}

}  // namespace ovd
