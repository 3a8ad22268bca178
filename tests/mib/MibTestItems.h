/*
 * Builds MIB data in code, so that a test needs no interface file. The free functions make types,
 * which go either into a test item that owns one type and one specification, or through the
 * builder into a TIMibSpec that takes them over. An item must stay alive while objects made from
 * it use its type. In the builder a type has to be added before anything that names it, because
 * names are looked up at once.
 */
#pragma once
// Items built in code for the MIB tests: a type and one item specification that uses it.

#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpec.h"

#include <memory>

namespace ovd::test {

inline std::unique_ptr<TMibPrimitiveType> Primitive(TSysType sysType, int size, bool isSigned = true,
                                                    const QString& name = QStringLiteral("Test-Type"))
{
    auto type = std::make_unique<TMibPrimitiveType>(name, size, size, sysType);
    type->Signed = isSigned;
    return type;
}

inline std::unique_ptr<TMibEnumeratedType> Enumeration(std::initializer_list<std::pair<const char*, int>> values, int size = 4)
{
    auto type = std::make_unique<TMibEnumeratedType>(QStringLiteral("Test-Enum"), size);
    for (const auto& [name, value] : values)
        type->AddValue(std::make_unique<TEnumValue>(QString::fromLatin1(name), value));
    return type;
}

inline const QString kTestObjectId = QStringLiteral("1.3.6.1.4.1.32473.2.1.5");

// The specification holds a plain pointer to the type. FType is declared first so that it is built
// before FSpec and, since members are destroyed in reverse order, goes after it. The With methods
// return the item itself for chaining.
class TTestItem {
public:
    explicit TTestItem(std::unique_ptr<TMibType> type, const QString& name = QStringLiteral("c-Test-Item"))
        : FType(std::move(type)), FSpec(TMibObjectSpec::Create(name, kTestObjectId))
    {
        // Taken from FType because the move in the initializer list has emptied the parameter.
        FSpec->MibType = FType.get();
    }

    TMibObjectSpec& Spec() { return *FSpec; }
    TMibType& Type() { return *FType; }
    TTestItem& WithRange(double minimum, double maximum)
    {
        FSpec->Range = std::make_unique<TRange>(minimum, maximum);
        return *this;
    }
    TTestItem& WithDecimals(int decimals)
    {
        FSpec->Precision = std::make_unique<TPrecision>(TPrecision{decimals});
        return *this;
    }
    TTestItem& WithUnits(const QString& units)
    {
        FSpec->SetUnits(units);
        return *this;
    }
    // Changes the type itself, while the other With methods change the specification.
    TTestItem& WithKind(TMibDisplayKind kind)
    {
        FType->DisplayKind = kind;
        return *this;
    }
    std::unique_ptr<TMibObject> Object() { return std::make_unique<TMibObject>(*FSpec); }

private:
    std::unique_ptr<TMibType> FType;
    TMibSpecRef<TMibObjectSpec> FSpec;
};

// Each value keeps its low eight bits: 255 gives 0xFF and 256 gives 0.
inline TByteString Bytes(std::initializer_list<int> values)
{
    TByteString b;
    for (int v : values)
        b.AppendByte(static_cast<std::uint8_t>(v));
    return b;
}

// Fills a specification in code, as an interface file would: types first, then the items that
// name them.
class TMibSpecBuilder {
public:
    explicit TMibSpecBuilder(TIMibSpec& spec) : FSpec(spec) {}

    TMibSpecBuilder& Type(std::unique_ptr<TMibType> type)
    {
        FSpec.AddType(std::move(type));
        return *this;
    }
    TMibSpecBuilder& Branch(const QString& name, const QString& objectId)
    {
        FSpec.AddComponent(std::make_unique<TMibBranchSpec>(name, objectId));
        return *this;
    }
    TMibSpecBuilder& Item(const QString& name, const QString& objectId, const QString& typeName, int dataId = 0,
                          int position = 0)
    {
        auto item = TMibObjectSpec::Create(name, objectId);
        // Has to come before the move below, after which item may no longer be used.
        Place(*item, typeName, dataId, position);
        FSpec.AddComponent(std::move(item));
        return *this;
    }
    TMibSpecBuilder& Column(const QString& name, const QString& objectId, const QString& typeName, int dataId = 0)
    {
        auto column = TMibTableColumnSpec::Create(name, nullptr, objectId);
        Place(*column, typeName, dataId, 0);
        FSpec.AddColumn(std::move(column));
        return *this;
    }
    TMibSpecBuilder& Version(int major, int minor = 0)
    {
        FSpec.MajorVersion = major;
        FSpec.MinorVersion = minor;
        return *this;
    }

private:
    void Place(TMibObjectSpec& item, const QString& typeName, int dataId, int position)
    {
        item.TypeName = typeName;
        // ResolveType is given only a lookup function, so TypeName must already be stored.
        item.ResolveType([this](const QString& n) { return FSpec.FindMibType(n); });
        item.DataId = dataId;
        item.Position = position;
    }

    // Borrowed, so the specification must outlive the builder.
    TIMibSpec& FSpec;
};

}  // namespace ovd::test
