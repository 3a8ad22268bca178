#pragma once
// Enumerated MIB types: a named set of integer values, each with a name and a hint.

#include "mib/MibTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ovd {

class TEnumValue {
public:
    TEnumValue(QString name, std::int32_t value) : Name(std::move(name)), Value(value) {}

    // The hint is not copied.
    std::unique_ptr<TEnumValue> Clone() const { return std::make_unique<TEnumValue>(Name, Value); }
    QString GetDisplayName() const;
    QString GetHintText() const;

    QString Hint;
    QString Name;
    std::int32_t Value;

private:
    // Made from Name once: every device's alarm names and every value's text share its characters.
    mutable QString FDisplayName;
    mutable std::once_flag FDisplayNameMade;
};

class TMibEnumeratedType final : public TMibType {
public:
    // Size is the enumeration's width on the wire: 1, 2 or 4 bytes.
    explicit TMibEnumeratedType(const QString& name, int size = 4);

    // Values are kept in the order of their eight-digit hexadecimal text, so negative values
    // follow every non-negative one. A value already present is not added again: false.
    bool AddValue(std::unique_ptr<TEnumValue> value);
    int GetValueCount() const { return static_cast<int>(FValues.size()); }
    const TEnumValue* GetValue(int index) const { return FValues.at(static_cast<size_t>(index)).get(); }
    const TEnumValue* FindValue(std::int32_t value) const;
    const TEnumValue* FindValueByName(const QString& name) const;
    const TEnumValue* FindValueByDisplayName(const QString& text) const;
    std::unique_ptr<TMibType> Clone() const override;
    void Write(TWriter& writer) const override;

private:
    std::vector<std::unique_ptr<TEnumValue>>::const_iterator LowerBound(std::int32_t value) const;

    std::vector<std::unique_ptr<TEnumValue>> FValues;
};

}  // namespace ovd
