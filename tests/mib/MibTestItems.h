#pragma once
// Items built in code for the MIB tests: a type and one item specification that uses it.

#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"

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

class TTestItem {
public:
    explicit TTestItem(std::unique_ptr<TMibType> type, const QString& name = QStringLiteral("c-Test-Item"))
        : FType(std::move(type)), FSpec(TMibObjectSpec::Create(name, kTestObjectId))
    {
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

inline TByteString Bytes(std::initializer_list<int> values)
{
    TByteString b;
    for (int v : values)
        b.AppendByte(static_cast<std::uint8_t>(v));
    return b;
}

}  // namespace ovd::test
