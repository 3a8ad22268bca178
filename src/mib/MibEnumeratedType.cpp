/*
 * Keeps an enumeration's values sorted by unsigned bit pattern and looks them up by number, name
 * or display text. Adding and finding by number share one binary search, so each insertion must
 * keep that order. The searches by text walk the values and return the first match, ignoring case,
 * or null.
 */
#include "mib/MibEnumeratedType.h"

#include "core/Translations.h"
#include "mib/DisplayName.h"

#include <algorithm>

namespace ovd {

namespace {

// The order of the eight-digit hexadecimal key is the order of the unsigned value.
std::uint32_t Key(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

}  // namespace

QString TEnumValue::GetDisplayName() const
{
    // Concurrent first calls make the text once; it is kept untranslated, and translated on each
    // call.
    std::call_once(FDisplayNameMade, [this] { FDisplayName = MakeDisplayName(Name, false); });
    return TranslateText(FDisplayName);
}

QString TEnumValue::GetHintText() const
{
    return TranslateText(Hint);
}

TMibEnumeratedType::TMibEnumeratedType(const QString& name, int size)
    : TMibType(name, TMibTypeKind::tkEnumerated)
{
    MinSize = size;
    MaxSize = size;
}

std::vector<std::unique_ptr<TEnumValue>>::const_iterator TMibEnumeratedType::LowerBound(std::int32_t value) const
{
    return std::lower_bound(FValues.begin(), FValues.end(), Key(value),
                            [](const std::unique_ptr<TEnumValue>& v, std::uint32_t key) { return Key(v->Value) < key; });
}

bool TMibEnumeratedType::AddValue(std::unique_ptr<TEnumValue> value)
{
    const auto at = LowerBound(value->Value);
    // The lower bound is the one place where an equal value could stand. With 0, 5 and -1 present,
    // 7 goes before -1, whose key is 0xFFFFFFFF.
    if (at != FValues.end() && (*at)->Value == value->Value)
        return false;
    FValues.insert(at, std::move(value));
    return true;
}

const TEnumValue* TMibEnumeratedType::FindValue(std::int32_t value) const
{
    const auto at = LowerBound(value);
    return at != FValues.end() && (*at)->Value == value ? at->get() : nullptr;
}

const TEnumValue* TMibEnumeratedType::FindValueByName(const QString& name) const
{
    for (const auto& v : FValues)
        if (v->Name.compare(name, Qt::CaseInsensitive) == 0)
            return v.get();
    return nullptr;
}

const TEnumValue* TMibEnumeratedType::FindValueByDisplayName(const QString& text) const
{
    for (const auto& v : FValues)
        if (v->GetDisplayName().compare(text, Qt::CaseInsensitive) == 0)
            return v.get();
    return nullptr;
}

std::unique_ptr<TMibType> TMibEnumeratedType::Clone() const
{
    auto copy = std::make_unique<TMibEnumeratedType>(Name, MaxSize);
    copy->MinSize = MinSize;
    // The source is already sorted, so appending keeps the order LowerBound needs.
    for (const auto& v : FValues)
        copy->FValues.push_back(v->Clone());
    return copy;
}

}  // namespace ovd
