#include "mib/MibObject.h"

#include "core/Codepage.h"
#include "core/Format.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "mib/IRule.h"
#include "mib/MibEnumeratedType.h"
#include "mib/Rounding.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <cstring>

namespace ovd {

namespace {

constexpr int kBinaryCountSize = 4;

std::int32_t DefaultAsInteger(const TMibDefaultValue& value)
{
    if (const auto* i = std::get_if<std::int32_t>(&value))
        return *i;
    if (const auto* f = std::get_if<float>(&value))
        return RoundToNearest<std::int32_t>(*f);
    return std::get<QString>(value).toInt();
}

float DefaultAsReal(const TMibDefaultValue& value)
{
    if (const auto* f = std::get_if<float>(&value))
        return *f;
    if (const auto* i = std::get_if<std::int32_t>(&value))
        return static_cast<float>(*i);
    return std::get<QString>(value).toFloat();
}

QString DefaultAsText(const TMibDefaultValue& value)
{
    if (const auto* s = std::get_if<QString>(&value))
        return *s;
    if (const auto* i = std::get_if<std::int32_t>(&value))
        return QString::number(*i);
    return QString::number(std::get<float>(value));
}

// The largest value of an integer of this size and signedness marks "not available".
std::uint32_t NotAvailableCode(int size, bool isSigned)
{
    switch (size) {
    case 1:
        return isSigned ? 0x7F : 0xFF;
    case 2:
        return isSigned ? 0x7FFF : 0xFFFF;
    default:
        return isSigned ? 0x7FFFFFFF : 0xFFFFFFFF;
    }
}

}  // namespace

// A device holds hundreds of objects: the plain object stays within one 48-byte heap block.
static_assert(sizeof(void*) != 8 || sizeof(TMibObject) <= 40);

void TMibObject::TValueBytes::Free()
{
    if (FSize > kInline)
        delete[] FHeap;
    FSize = 0;
    std::memset(FInline, 0, kInline);
}

void TMibObject::TValueBytes::Reset(int size)
{
    Free();
    size = std::max(size, 0);
    if (size > kInline)
        FHeap = new char[static_cast<size_t>(size)]();
    FSize = size;
}

void TMibObject::TValueBytes::Zero()
{
    std::memset(Data(), 0, static_cast<size_t>(FSize));
}

QByteArray TMibObject::TValueBytes::Bytes(int from, int count) const
{
    from = std::clamp(from, 0, FSize);
    return QByteArray(Data() + from, std::clamp(count, 0, FSize - from));
}

void TMibObject::TInstanceName::Free()
{
    if (IsOwned())
        delete &Key();
    FBits = 0;
}

TMibObject::TInstanceName TMibObject::TInstanceName::OfCell(TMibObjectSpec& spec, const QList<int>& indices)
{
    if (const TMibInstanceKey* shared = spec.SharedCellInstanceKey(indices))
        return TInstanceName(reinterpret_cast<std::uintptr_t>(shared) | kSharedCell);
    return Owned(TMibInstanceKey{spec.CellInstanceName(indices), &spec});
}

void TMibObject::TInstanceName::CopyFrom(const TInstanceName& other)
{
    if (&other == this)
        return;
    const std::uintptr_t bits =
        other.IsOwned() ? reinterpret_cast<std::uintptr_t>(new TMibInstanceKey(other.Key())) | kOwned : other.FBits;
    Free();
    FBits = bits;
}

const QString& TMibObject::TInstanceName::Empty()
{
    static const QString kEmpty;
    return kEmpty;
}

TMibObject::TMibObject() = default;

TMibObject::TMibObject(TMibObjectSpec& spec) : FInstanceName(TInstanceName::Shared(spec.ScalarInstanceKey()))
{
    AllocateValueBuffer();
    const bool defaultApplies = spec.Access == TMibAccess::maUnspecified
        || spec.ComponentName.contains(QLatin1String("-Num-Of-"));
    if (spec.DefaultValue && defaultApplies)
        SetDefaultValue();
}

TMibObject::TMibObject(TMibObjectSpec& spec, const QList<int>& indices)
    : FInstanceName(TInstanceName::OfCell(spec, indices))
{
    AllocateValueBuffer();
    if (spec.DefaultValue && spec.Access == TMibAccess::maUnspecified)
        SetDefaultValue();
}

TMibObject::~TMibObject()
{
    DropRules();
}

int TMibObject::MaxSize() const
{
    const TMibObjectSpec* spec = GetSpec();
    return spec && spec->MibType ? std::max(spec->MibType->MaxSize, 0) : 0;
}

bool TMibObject::IsUnsignedPrimitive() const
{
    const auto* primitive = GetSpec()->GetPrimitiveType();
    return primitive && !primitive->Signed;
}

void TMibObject::AllocateValueBuffer()
{
    FValue.Reset(0);
    if (!GetSpec())
        return;
    switch (SysType()) {
    case TSysType::stInteger:
    case TSysType::stReal:
        FValue.Reset(4);
        break;
    case TSysType::stString:
        FValue.Reset(2 * MaxSize() + 2);
        break;
    case TSysType::stBoolean:
        FValue.Reset(1);
        break;
    case TSysType::stBinary:
        FValue.Reset(kBinaryCountSize + MaxSize());
        break;
    case TSysType::stNoData:
        FValueIsSet = true;
        break;
    }
}

void TMibObject::SetDefaultValue()
{
    if (!GetSpec()->DefaultValue)
        return;
    const TMibDefaultValue& value = *GetSpec()->DefaultValue;
    switch (SysType()) {
    case TSysType::stInteger:
        SetIntegerValue(DefaultAsInteger(value));
        break;
    case TSysType::stReal:
        Store32(std::bit_cast<std::uint32_t>(DefaultAsReal(value)));
        FValueIsSet = true;
        break;
    case TSysType::stString:
        StoreText(DefaultAsText(value));
        FValueIsSet = true;
        break;
    case TSysType::stBoolean:
        SetBooleanValue((DefaultAsInteger(value) & 0xFF) != 0);
        break;
    case TSysType::stBinary:
    case TSysType::stNoData:
        throw Exception(Format("TMibObject.SetDefaultValue, default value not supported for type: %s. (MibObject: %s)",
                               {SysTypeName(SysType()), GetSpec()->ComponentName}));
    }
}

std::unique_ptr<TMibObject> TMibObject::CreateClone(const TMibObject& source)
{
    auto clone = source.GetCloneClass().CreatePlain();
    clone->Assign(source);
    return clone;
}

void TMibObject::Assign(const TMibObject& source)
{
    FInstanceName.CopyFrom(source.FInstanceName);
    FValueIsSet = source.FValueIsSet;
    // The new buffer starts zeroed, so an unset copy never holds stale bytes.
    AllocateValueBuffer();
    if (const auto raw = source.GetRawValue())
        SetRawValue(raw->constData(), static_cast<int>(raw->size()));
}

void TMibObject::SetRawValue(const void* data, int size)
{
    if (!data) {
        if (!GetSpec() || SysType() != TSysType::stNoData)
            FValueIsSet = false;
        return;
    }
    size = std::max(size, 0);
    const char* bytes = static_cast<const char*>(data);
    switch (SysType()) {
    case TSysType::stInteger:
    case TSysType::stReal:
    case TSysType::stBoolean:
        FValue.Zero();
        std::memcpy(FValue.Data(), bytes, static_cast<size_t>(std::min(size, FValue.Size())));
        break;
    case TSysType::stString: {
        const int units = std::min(size / 2, MaxSize());
        std::memcpy(FValue.Data(), bytes, static_cast<size_t>(units) * 2);
        std::memset(FValue.Data() + units * 2, 0, 2);
        break;
    }
    case TSysType::stBinary:
        StoreBinary(bytes, size);
        break;
    case TSysType::stNoData:
        break;
    }
    FValueIsSet = true;
}

std::optional<QByteArray> TMibObject::GetRawValue() const
{
    if (!FValueIsSet)
        return std::nullopt;
    switch (SysType()) {
    case TSysType::stInteger:
    case TSysType::stReal:
    case TSysType::stBoolean:
        return FValue.Bytes(0, FValue.Size());
    case TSysType::stString:
        return FValue.Bytes(0, static_cast<int>(StoredText().size()) * 2);
    case TSysType::stBinary: {
        const auto count = static_cast<int>(Load32());
        return FValue.Bytes(kBinaryCountSize, std::clamp(count, 0, MaxSize()));
    }
    case TSysType::stNoData:
        break;
    }
    return QByteArray("");
}

std::uint32_t TMibObject::Load32() const
{
    std::uint32_t value = 0;
    std::memcpy(&value, FValue.Data(), static_cast<size_t>(std::min(FValue.Size(), 4)));
    return value;
}

void TMibObject::Store32(std::uint32_t value)
{
    std::memcpy(FValue.Data(), &value, static_cast<size_t>(std::min(FValue.Size(), 4)));
}

QString TMibObject::StoredText() const
{
    QString text;
    const int maxUnits = FValue.Size() / 2;
    for (int i = 0; i < maxUnits; ++i) {
        char16_t unit;
        std::memcpy(&unit, FValue.Data() + 2 * i, 2);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

void TMibObject::StoreText(const QString& s)
{
    const int units = static_cast<int>(std::min<qsizetype>(s.size(), MaxSize()));
    FValue.Zero();
    std::memcpy(FValue.Data(), s.constData(), static_cast<size_t>(units) * 2);
}

void TMibObject::StoreBinary(const char* data, int count)
{
    count = std::clamp(count, 0, MaxSize());
    FValue.Zero();
    const auto stored = static_cast<std::uint32_t>(count);
    std::memcpy(FValue.Data(), &stored, kBinaryCountSize);
    std::memcpy(FValue.Data() + kBinaryCountSize, data, static_cast<size_t>(count));
}

void TMibObject::CheckSet(const char* operation) const
{
    if (!FValueIsSet)
        throw EValueIsNotSetError(QStringLiteral("mibObject.%1 : %2.valueIsSet is false.")
                                      .arg(QLatin1String(operation), GetSpec() ? GetSpec()->ComponentName : QString()));
}

std::int32_t TMibObject::GetIntegerValue() const
{
    CheckSet("GetIntegerValue");
    return static_cast<std::int32_t>(Load32());
}

std::uint32_t TMibObject::GetCardinalValue() const
{
    CheckSet("GetIntegerValue");
    return Load32();
}

bool TMibObject::GetBooleanValue() const
{
    CheckSet("GetBooleanValue");
    return FValue.Size() > 0 && FValue.Data()[0] != 0;
}

float TMibObject::GetRealValue() const
{
    CheckSet("GetRealValue");
    if (GetSpec()->IsScaledInteger())
        return static_cast<float>(GetIntegerValue()) * GetSpec()->GetPrecisionScale();
    return std::bit_cast<float>(Load32());
}

QString TMibObject::GetStringValue() const
{
    CheckSet("GetStringValue");
    if (const auto* enumeration = GetSpec()->GetEnumeratedType()) {
        const TEnumValue* value = enumeration->FindValue(static_cast<std::int32_t>(Load32()));
        return value ? value->Name : QString();
    }
    return SysType() == TSysType::stString ? StoredText() : QString();
}

QByteArray TMibObject::GetUtf8StringValue() const
{
    return SysType() == TSysType::stString ? StoredText().toUtf8() : QByteArray();
}

std::int32_t TMibObject::GetDisplayIntegerValue() const
{
    return GetSpec()->ToDisplayInteger(GetIntegerValue());
}

float TMibObject::GetDisplayRealValue() const
{
    return static_cast<float>(GetSpec()->ToDisplayReal(GetRealValue()));
}

TBitField TMibObject::GetBitField() const
{
    TBitField bits;
    const auto raw = GetRawValue();
    if (!raw)
        return bits;
    for (char byte : *raw)
        for (int k = 0; k < 8; ++k)
            bits.push_back((static_cast<unsigned char>(byte) >> k) & 1);
    return bits;
}

TBitField TMibObject::GetBitFieldReversed() const
{
    TBitField bits;
    const auto raw = GetRawValue();
    if (!raw)
        return bits;
    for (auto it = raw->crbegin(); it != raw->crend(); ++it)
        for (int k = 0; k < 8; ++k)
            bits.push_back((static_cast<unsigned char>(*it) >> k) & 1);
    return bits;
}

bool TMibObject::IsNotAvailable() const
{
    if (!FValueIsSet || SysType() != TSysType::stInteger)
        return false;
    const auto* primitive = GetSpec()->GetPrimitiveType();
    return primitive && primitive->HasNaN && Load32() == NotAvailableCode(primitive->MaxSize, primitive->Signed);
}

QString TMibObject::GetValueHint() const
{
    const auto* enumeration = GetSpec()->GetEnumeratedType();
    const TEnumValue* value = enumeration ? enumeration->FindValue(static_cast<std::int32_t>(Load32())) : nullptr;
    return value ? value->GetHintText() : QString();
}

const TRange* TMibObject::GetRange() const
{
    return GetSpec()->Range.get();
}

double TMibObject::GetDisplayMaximum() const
{
    const TRange* range = GetRange();
    return GetSpec()->ToDisplayReal(range ? range->Maximum : TRange().Maximum);
}

double TMibObject::GetDisplayMinimum() const
{
    const TRange* range = GetRange();
    return GetSpec()->ToDisplayReal(range ? range->Minimum : TRange().Minimum);
}

void TMibObject::SetIntegerValue(std::int32_t value)
{
    Store32(static_cast<std::uint32_t>(value));
    FValueIsSet = true;
}

void TMibObject::SetCardinalValue(std::uint32_t value)
{
    Store32(value);
    FValueIsSet = true;
}

void TMibObject::SetRealValue(float value)
{
    if (GetSpec()->IsScaledInteger()) {
        SetIntegerValue(RoundToNearest<std::int32_t>(static_cast<double>(value) / GetSpec()->GetPrecisionScale()));
        return;
    }
    Store32(std::bit_cast<std::uint32_t>(value));
    FValueIsSet = true;
}

void TMibObject::SetBooleanValue(bool value)
{
    if (FValue.Size() > 0)
        FValue.Data()[0] = static_cast<char>(value ? 0xFF : 0x00);
    FValueIsSet = true;
}

void TMibObject::SetStringValue(const QString& s)
{
    const auto* primitive = GetSpec()->GetPrimitiveType();
    if (primitive && primitive->IsUtf8String() && !s.isEmpty()) {
        const auto length = static_cast<int>(s.toUtf8().size());
        if (length > MaxSize())
            throw EMibObjectStringContentsError(
                TranslateFormat(QStringLiteral("The string '%s' is too long (The UTF-8 encoding uses %d%% of the available space)"),
                                {s, length * 100 / std::max(MaxSize(), 1)}));
    }
    StoreText(s);
    FValueIsSet = true;
}

void TMibObject::ReadFromByteString(const TByteString& bytes)
{
    const auto* primitive = GetSpec()->GetPrimitiveType();
    switch (SysType()) {
    case TSysType::stInteger: {
        const bool isSigned = primitive && primitive->Signed;
        const std::int32_t value = isSigned ? bytes.GetIntegerValue() : static_cast<std::int32_t>(bytes.GetUnsignedValue());
        const auto* enumeration = GetSpec()->GetEnumeratedType();
        if (enumeration && !enumeration->FindValue(value))
            FValueIsSet = false;
        else
            SetIntegerValue(value);
        break;
    }
    case TSysType::stReal: {
        // Reals arrive most significant byte first.
        TByteString reversed = bytes;
        reversed.ReverseBytes();
        SetRealValue(static_cast<float>(reversed.GetRealValue()));
        break;
    }
    case TSysType::stString:
        if (primitive && primitive->IsUnicodeString()) {
            TByteString units = bytes;
            units.SwapUnicodeBytes();
            QString text;
            for (int i = 0; i + 1 < units.GetLength(); i += 2)
                text.append(QChar(static_cast<char16_t>(units[i] | (units[i + 1] << 8))));
            StoreText(text);
            FValueIsSet = true;
        } else if (primitive && primitive->IsUtf8String()) {
            StoreText(QString::fromUtf8(bytes.Bytes()));
            FValueIsSet = true;
        } else {
            StoreText(AnsiToString(bytes.Bytes()));
            FValueIsSet = true;
        }
        break;
    case TSysType::stBoolean:
        SetBooleanValue(bytes.GetByteValue() != 0);
        break;
    case TSysType::stBinary:
        StoreBinary(bytes.Bytes().constData(), bytes.GetLength());
        FValueIsSet = true;
        break;
    case TSysType::stNoData:
        break;
    }
}

TByteString TMibObject::WriteToByteString() const
{
    TByteString bytes;
    const auto* primitive = GetSpec()->GetPrimitiveType();
    switch (SysType()) {
    case TSysType::stInteger: {
        const auto value = IsUnsignedPrimitive() ? static_cast<std::int32_t>(GetCardinalValue()) : GetIntegerValue();
        bytes.SetIntegerValue(value, MaxSize());
        break;
    }
    case TSysType::stReal:
        bytes.SetRealValue(GetRealValue());
        bytes.ReverseBytes();
        break;
    case TSysType::stString: {
        CheckSet("WriteToByteString");
        const QString text = StoredText();
        if (primitive && primitive->IsUnicodeString()) {
            bytes.SetWideStringValue(text);
            bytes.SwapUnicodeBytes();
        } else if (primitive && primitive->IsUtf8String()) {
            bytes.SetStringValue(text.toUtf8());
        } else {
            bytes.SetStringValue(StringToAnsi(text));
        }
        break;
    }
    case TSysType::stBoolean:
        bytes.SetByteValue(GetBooleanValue() ? 0xFF : 0x00);
        break;
    case TSysType::stBinary:
        CheckSet("WriteToByteString");
        bytes.SetStringValue(*GetRawValue());
        break;
    case TSysType::stNoData:
        break;
    }
    return bytes;
}

void TMibObject::DropRules()
{
    if (FOwnsRule)
        delete static_cast<TCompoundRule*>(FRule);
    FOwnsRule = false;
    FRule = nullptr;
}

void TMibObject::AddRule(TIRule* rule)
{
    // A rule that names the object twice is still checked once.
    auto* compound = FOwnsRule ? static_cast<TCompoundRule*>(FRule) : nullptr;
    if (FRule == rule || (compound && compound->HasRule(rule)))
        return;
    if (!FRule) {
        FRule = rule;
        return;
    }
    if (!compound) {
        auto made = std::make_unique<TCompoundRule>(FRule->GetRuleContainer());
        made->AddRule(FRule);
        compound = made.release();
        FRule = compound;
        FOwnsRule = true;
    }
    compound->AddRule(rule);
}

}  // namespace ovd
