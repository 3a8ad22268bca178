/*
 * Stores one device item's value as raw bytes in a compact body and converts it to and from typed
 * values, texts, bit lists and wire bytes. Binding a key comes first: it leads to the item
 * specification, from which the value's type and byte count follow. The setters write the bytes
 * and then mark the value set; reads that go through CheckSet raise while that mark is missing.
 * Objects take their memory from shared slabs, and their rules sit in one shared table, each
 * guarded by its own mutex.
 */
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
#include <array>
#include <bit>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace ovd {

namespace {

// A binary value starts with its byte count in 32 bits, ahead of the bytes themselves.
constexpr int kBinaryCountSize = 4;

// Text goes through QString::toInt, so a default that is no whole number, such as "12.5", becomes
// 0.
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
    // A signed 2-byte type gives 0x7FFF, which is 32767; sizes other than 1 and 2 take the 32-bit
    // code.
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

// A device holds hundreds of objects: the plain object takes 16 bytes of a slab.
static_assert(sizeof(void*) != 8 || sizeof(TMibObject) <= 16);

namespace {

// The rules kept for objects, apart from the objects: few objects have one, and each object would
// otherwise carry room for it. An object marks that it has an entry.
struct TKeptRule {
    TIRule* Rule = nullptr;
    // A compound rule the object made to hold several, and frees.
    bool Owned = false;
};

// Lock guards the map and its entries, not the rules they point to.
struct TKeptRules {
    std::mutex Lock;
    std::unordered_map<const TMibObject*, TKeptRule> ByObject;
};

TKeptRules& KeptRules()
{
    // Never freed: objects that outlive the statics still drop their rules.
    static auto* rules = new TKeptRules;
    return *rules;
}

}  // namespace

namespace {

// The slabs MIB objects come from, a free list for each size (in steps of 8 bytes). A slab is
// never given back: the objects of a device that goes are those of the next one. The address
// sanitizer's builds leave objects to the heap, so that it still sees their use after free.
class TObjectSlabs {
public:
    static constexpr std::size_t kStep = 8;
    static constexpr std::size_t kLargest = 256;

    static bool Pooled(std::size_t size) { return kPooled && size <= kLargest; }

    // Pops the head of the size's free list. A free slot holds the address of the next one in its
    // first bytes, so a slot is never smaller than a pointer, and an empty list has to be refilled
    // before its head is read.
    void* Take(std::size_t size)
    {
        const std::size_t kind = KindOf(size);
        const std::lock_guard lock(FLock);
        void*& head = FFree[kind];
        if (!head)
            Refill(kind);
        void* slot = head;
        head = *static_cast<void**>(slot);
        return slot;
    }

    // The size must be the one the slot was taken with, or the slot joins the list of another
    // size.
    void Give(void* slot, std::size_t size)
    {
        const std::size_t kind = KindOf(size);
        const std::lock_guard lock(FLock);
        *static_cast<void**>(slot) = FFree[kind];
        FFree[kind] = slot;
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kPooled = false;
#else
    static constexpr bool kPooled = true;
#endif
    // About 4 KB a slab, less the heap's header.
    static constexpr std::size_t kSlabBytes = 4096 - 16;

    // Rounds up to whole steps: 16 bytes give (16 + 7) / 8 = 2, and 20 bytes give 3. The result is
    // at least 1, so entry 0 of FFree stays unused.
    static std::size_t KindOf(std::size_t size) { return (std::max(size, sizeof(void*)) + kStep - 1) / kStep; }

    // Must be called with FLock held. The slots are linked from last to first, so a new slab is
    // handed out in address order. For kind 2 a slot has 16 bytes, and 4080 / 16 = 255 slots make
    // a slab.
    void Refill(std::size_t kind)
    {
        const std::size_t slotBytes = kind * kStep;
        const std::size_t count = kSlabBytes / slotBytes;
        auto* slab = static_cast<char*>(::operator new(count * slotBytes));
        FSlabs.push_back(slab);
        void* head = nullptr;
        for (std::size_t i = count; i-- > 0;) {
            void* slot = slab + i * slotBytes;
            *static_cast<void**>(slot) = head;
            head = slot;
        }
        FFree[kind] = head;
    }

    std::mutex FLock;
    std::array<void*, kLargest / kStep + 1> FFree{};
    std::vector<char*> FSlabs;
};

TObjectSlabs& ObjectSlabs()
{
    // Never freed: objects freed after the statics go back to it.
    static auto* slabs = new TObjectSlabs;
    return *slabs;
}

}  // namespace

// Slots are aligned to 8 bytes: MIB objects hold pointers and numbers only.
static_assert(alignof(TMibObject) <= TObjectSlabs::kStep);

void* TMibObject::operator new(std::size_t size)
{
    return TObjectSlabs::Pooled(size) ? ObjectSlabs().Take(size) : ::operator new(size);
}

// Through the virtual destructor the size passed is that of the class really destroyed, so a
// descendant's slot returns to the list it came from. The size decides between slab and heap
// exactly as in operator new.
void TMibObject::operator delete(void* object, std::size_t size) noexcept
{
    if (!object)
        return;
    if (TObjectSlabs::Pooled(size))
        ObjectSlabs().Give(object, size);
    else
        ::operator delete(object);
}

namespace {

// Bytes the value takes in the object, not on the wire: integers and reals take four whatever
// their type's width. With a maximum size of 16, a string takes 34 bytes (16 UTF-16 units and a
// zero unit) and a binary value 20 (the count and the bytes). Without a specification there is no
// room at all.
int ValueSizeOf(const TMibObjectSpec* spec)
{
    if (!spec)
        return 0;
    const int maxSize = spec->MibType ? std::max(spec->MibType->MaxSize, 0) : 0;
    switch (spec->GetSysType()) {
    case TSysType::stInteger:
    case TSysType::stReal:
        return 4;
    case TSysType::stString:
        return 2 * maxSize + 2;
    case TSysType::stBoolean:
        return 1;
    case TSysType::stBinary:
        return kBinaryCountSize + maxSize;
    case TSysType::stNoData:
        break;
    }
    return 0;
}

}  // namespace

// The value inline sits in the word's upper half.
static_assert(std::endian::native == std::endian::little);

// Moves the body to another key and a zeroed value. A numbered key whose value fits in four bytes
// stays in the word: number 6 with the value set gives 6 * 8 + 2 = 50, and the value's upper half
// starts at zero. Any other key gets a heap block that holds the key and then the value.
void TMibObject::TBody::Reset(const TMibInstanceKey* key, int size)
{
    // The old key and block are found through FBits, so both must be read before it changes.
    const TMibInstanceKey* old = Key();
    void* block = OnHeap() ? Block() : nullptr;
    const std::uint64_t marks = FBits & (kValueSet | kHasRule);
    if (!key || (key->Number != 0 && size <= kInlineValue)) {
        FBits = (key ? static_cast<std::uint64_t>(key->Number) << kNumberShift : 0) | marks;
    } else {
        // Allocating before FBits changes means that a failure leaves the object as it was. The
        // block's alignment keeps the low bits of its address free for the marks.
        void* made = ::operator new(sizeof(THeapValue) + static_cast<std::size_t>(size));
        std::memset(made, 0, sizeof(THeapValue) + static_cast<std::size_t>(size));
        static_cast<THeapValue*>(made)->Key = key;
        FBits = reinterpret_cast<std::uintptr_t>(made) | kOnHeap | marks;
    }
    // Binding the same key again, as AllocateValueBuffer does, must not free it. The old key was
    // read out of the block, which therefore goes last.
    if (old && old->Owned && old != key)
        delete old;
    ::operator delete(block);
}

int TMibObject::ValueSize() const
{
    return ValueSizeOf(GetSpec());
}

void TMibObject::ZeroValue()
{
    std::memset(ValueData(), 0, static_cast<size_t>(ValueSize()));
}

// Start and count are both clamped to the value, so a request past its end gives fewer bytes or
// none.
QByteArray TMibObject::ValueBytes(int from, int count) const
{
    const int size = ValueSize();
    from = std::clamp(from, 0, size);
    return QByteArray(ValueData() + from, std::clamp(count, 0, size - from));
}

const QString& TMibObject::GetInstanceName() const
{
    static const QString kEmpty;
    const TMibInstanceKey* key = FBody.Key();
    return key ? key->Name : kEmpty;
}

// The value is zeroed but its set mark is carried over, so a caller that wants the object unset
// has to clear the mark itself. A no-data item has no bytes to wait for and counts as set once
// bound.
void TMibObject::Bind(const TMibInstanceKey* key)
{
    FBody.Reset(key, ValueSizeOf(key ? key->Spec : nullptr));
    if (key && key->Spec && key->Spec->GetSysType() == TSysType::stNoData)
        SetValueIsSet(true);
}

TMibObject::TMibObject() = default;

TMibObject::TMibObject(TMibObjectSpec& spec)
{
    Bind(&spec.ScalarInstanceKey());
    // Items with a specified access start unset even when they have a default, except those with
    // "-Num-Of-" in their component name. BindCell makes no such exception.
    const bool defaultApplies = spec.Access == TMibAccess::maUnspecified
        || spec.ComponentName.contains(QLatin1String("-Num-Of-"));
    if (spec.DefaultValue && defaultApplies)
        SetDefaultValue();
}

TMibObject::TMibObject(TMibObjectSpec& spec, const QList<int>& indices)
{
    BindCell(spec, indices, spec.SharedCellInstanceKey(indices));
}

TMibObject::TMibObject(TMibObjectSpec& spec, const QList<int>& indices, TRecordCell)
{
    BindCell(spec, indices, spec.DeclaredRowInstanceKey(indices));
}

void TMibObject::BindCell(TMibObjectSpec& spec, const QList<int>& indices, const TMibInstanceKey* shared)
{
    // Without a shared key the cell gets one of its own, marked as owned so that Reset frees it.
    Bind(shared ? shared : new TMibInstanceKey(spec.CellInstanceName(indices), &spec, true, true));
    if (spec.DefaultValue && spec.Access == TMibAccess::maUnspecified)
        SetDefaultValue();
}

TMibObject::~TMibObject()
{
    // The rule table is keyed by address and slab slots are used again, so an entry left behind
    // would be met by the next object here when it adds a rule.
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
    Bind(FBody.Key());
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
        SetValueIsSet(true);
        break;
    case TSysType::stString:
        StoreText(DefaultAsText(value));
        SetValueIsSet(true);
        break;
    case TSysType::stBoolean:
        // Only the low byte counts, so a default of 256 gives false.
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
    // The class returned by GetCloneClass must have a CreatePlain; SpecMibObjectClassOf leaves it
    // null. The plain object has no key until Assign binds it.
    auto clone = source.GetCloneClass().CreatePlain();
    clone->Assign(source);
    return clone;
}

void TMibObject::Assign(const TMibObject& source)
{
    // Value and mark are read before anything changes, because Bind zeroes the buffer; this also
    // lets an object be assigned to itself. Rules are not copied.
    const auto raw = source.GetRawValue();
    const bool set = source.GetValueIsSet();
    // An owned key is copied (its text stays shared), a shared one is shared.
    const TMibInstanceKey* key = source.FBody.Key();
    if (key && key->Owned)
        key = new TMibInstanceKey(key->Name, key->Spec, true, true);
    // Marking comes before Bind, which then still sets the mark for a no-data item whatever the
    // source held.
    SetValueIsSet(set);
    // The new buffer starts zeroed, so an unset copy never holds stale bytes.
    Bind(key);
    if (raw)
        SetRawValue(raw->constData(), static_cast<int>(raw->size()));
}

// Takes the form GetRawValue returns: numbers in memory order, strings as UTF-16 units without the
// closing zero, binary values without their count. The data must not point into this object's own
// value, which is overwritten or zeroed on the way.
void TMibObject::SetRawValue(const void* data, int size)
{
    if (!data) {
        // SysType needs a specification, so the test for one comes first and an unbound object can
        // take a null value too. The old bytes stay; only the mark goes.
        if (!GetSpec() || SysType() != TSysType::stNoData)
            SetValueIsSet(false);
        return;
    }
    size = std::max(size, 0);
    const char* bytes = static_cast<const char*>(data);
    switch (SysType()) {
    case TSysType::stInteger:
    case TSysType::stReal:
    case TSysType::stBoolean:
        ZeroValue();
        std::memcpy(ValueData(), bytes, static_cast<size_t>(std::min(size, ValueSize())));
        break;
    case TSysType::stString: {
        // An odd last byte is dropped: with room for 8 units, 5 bytes give 2. The zero unit
        // written after them ends the text, so older units behind it are not read.
        const int units = std::min(size / 2, MaxSize());
        std::memcpy(ValueData(), bytes, static_cast<size_t>(units) * 2);
        std::memset(ValueData() + units * 2, 0, 2);
        break;
    }
    case TSysType::stBinary:
        StoreBinary(bytes, size);
        break;
    case TSysType::stNoData:
        break;
    }
    SetValueIsSet(true);
}

std::optional<QByteArray> TMibObject::GetRawValue() const
{
    if (!GetValueIsSet())
        return std::nullopt;
    switch (SysType()) {
    case TSysType::stInteger:
    case TSysType::stReal:
    case TSysType::stBoolean:
        return ValueBytes(0, ValueSize());
    case TSysType::stString:
        return ValueBytes(0, static_cast<int>(StoredText().size()) * 2);
    case TSysType::stBinary: {
        const auto count = static_cast<int>(Load32());
        // The stored count excludes its own four bytes; limiting it to the item's maximum keeps
        // the read inside the value.
        return ValueBytes(kBinaryCountSize, std::clamp(count, 0, MaxSize()));
    }
    case TSysType::stNoData:
        break;
    }
    // Set but without bytes, which callers can tell from the empty optional of an unset value.
    return QByteArray("");
}

// A value shorter than four bytes fills the low bytes and leaves the others zero, so a stored
// Boolean 0xFF loads as 255.
std::uint32_t TMibObject::Load32() const
{
    std::uint32_t value = 0;
    std::memcpy(&value, ValueData(), static_cast<size_t>(std::min(ValueSize(), 4)));
    return value;
}

void TMibObject::Store32(std::uint32_t value)
{
    std::memcpy(ValueData(), &value, static_cast<size_t>(std::min(ValueSize(), 4)));
}

// The text ends at the first zero unit, so a zero inside a stored string cuts it there.
QString TMibObject::StoredText() const
{
    QString text;
    const int maxUnits = ValueSize() / 2;
    for (int i = 0; i < maxUnits; ++i) {
        char16_t unit;
        std::memcpy(&unit, ValueData() + 2 * i, 2);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

void TMibObject::StoreText(const QString& s)
{
    const int units = static_cast<int>(std::min<qsizetype>(s.size(), MaxSize()));
    // Zeroing the whole value also supplies the closing zero: with a maximum of 8, a text of 10
    // units keeps 8 and the ninth unit stays zero.
    ZeroValue();
    std::memcpy(ValueData(), s.constData(), static_cast<size_t>(units) * 2);
}

void TMibObject::StoreBinary(const char* data, int count)
{
    count = std::clamp(count, 0, MaxSize());
    ZeroValue();
    const auto stored = static_cast<std::uint32_t>(count);
    std::memcpy(ValueData(), &stored, kBinaryCountSize);
    std::memcpy(ValueData() + kBinaryCountSize, data, static_cast<size_t>(count));
}

void TMibObject::CheckSet(const char* operation) const
{
    if (!GetValueIsSet())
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
    return ValueSize() > 0 && ValueData()[0] != 0;
}

float TMibObject::GetRealValue() const
{
    CheckSet("GetRealValue");
    // A scaled integer is stored as whole steps: with a scale of 0.1, a stored 235 reads as 23.5.
    if (GetSpec()->IsScaledInteger())
        return static_cast<float>(GetIntegerValue()) * GetSpec()->GetPrecisionScale();
    return std::bit_cast<float>(Load32());
}

QString TMibObject::GetStringValue() const
{
    CheckSet("GetStringValue");
    // A number the enumeration does not list gives an empty string, as does an item that is
    // neither enumerated nor text.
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

// Works on GetRawValue, so a binary value's count is not among the bits. The byte 0x05 starts with
// 1, 0, 1; a set integer gives 32 entries whatever its width on the wire, and an unset object
// gives none.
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

// Only the order of the bytes is turned round; within a byte bit 0 still comes first. The bytes
// 0x01 0x80 give seven zeros and a one, then a one and seven zeros.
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
    if (!GetValueIsSet() || SysType() != TSysType::stInteger)
        return false;
    const auto* primitive = GetSpec()->GetPrimitiveType();
    // All 32 stored bits are compared with the code for the type's own size, so an unsigned 1-byte
    // type matches at 255 and a signed one at 127.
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
    // Without a range of its own, the item takes the bounds of a default-made TRange.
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
    SetValueIsSet(true);
}

void TMibObject::SetCardinalValue(std::uint32_t value)
{
    Store32(value);
    SetValueIsSet(true);
}

void TMibObject::SetRealValue(float value)
{
    if (GetSpec()->IsScaledInteger()) {
        // The inverse of GetRealValue. Rounding absorbs the error of the division, so with a scale
        // of 0.1 the value 23.5 is stored as 235 and not cut to 234.
        SetIntegerValue(RoundToNearest<std::int32_t>(static_cast<double>(value) / GetSpec()->GetPrecisionScale()));
        return;
    }
    Store32(std::bit_cast<std::uint32_t>(value));
    SetValueIsSet(true);
}

void TMibObject::SetBooleanValue(bool value)
{
    // An item without room for a value, such as a no-data one, is only marked as set.
    if (ValueSize() > 0)
        ValueData()[0] = static_cast<char>(value ? 0xFF : 0x00);
    SetValueIsSet(true);
}

void TMibObject::SetStringValue(const QString& s)
{
    const auto* primitive = GetSpec()->GetPrimitiveType();
    if (primitive && primitive->IsUtf8String() && !s.isEmpty()) {
        // The limit counts UTF-8 bytes, although the buffer holds UTF-16 units. Twelve two-byte
        // characters with a maximum of 16 make 24 bytes, reported as 24 * 100 / 16 = 150 percent.
        // Raising before the store keeps the old value. Strings of other types are cut by
        // StoreText instead.
        const auto length = static_cast<int>(s.toUtf8().size());
        if (length > MaxSize())
            throw EMibObjectStringContentsError(
                TranslateFormat(QStringLiteral("The string '%s' is too long (The UTF-8 encoding uses %d%% of the available space)"),
                                {s, length * 100 / std::max(MaxSize(), 1)}));
    }
    StoreText(s);
    SetValueIsSet(true);
}

// The bytes are decoded before anything is stored, so a raise while decoding leaves the old value
// and its mark untouched.
void TMibObject::ReadFromByteString(const TByteString& bytes)
{
    const auto* primitive = GetSpec()->GetPrimitiveType();
    switch (SysType()) {
    case TSysType::stInteger: {
        // An item without a primitive type is read as unsigned. The sign matters only for widening
        // to 32 bits; the getter used later decides how those bits are seen.
        const bool isSigned = primitive && primitive->Signed;
        const std::int32_t value = isSigned ? bytes.GetIntegerValue() : static_cast<std::int32_t>(bytes.GetUnsignedValue());
        // A value the enumeration does not list is still the device's: kept, and shown as its
        // number.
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
            // After the swap the low byte comes first, so 0x41 0x00 makes the letter A. The bound
            // leaves out an odd last byte: 5 bytes give 2 characters.
            for (int i = 0; i + 1 < units.GetLength(); i += 2)
                text.append(QChar(static_cast<char16_t>(units[i] | (units[i + 1] << 8))));
            StoreText(text);
            SetValueIsSet(true);
        } else if (primitive && primitive->IsUtf8String()) {
            StoreText(QString::fromUtf8(bytes.Bytes()));
            SetValueIsSet(true);
        } else {
            StoreText(AnsiToString(bytes.Bytes()));
            SetValueIsSet(true);
        }
        break;
    case TSysType::stBoolean:
        SetBooleanValue(bytes.GetByteValue() != 0);
        break;
    case TSysType::stBinary:
        StoreBinary(bytes.Bytes().constData(), bytes.GetLength());
        SetValueIsSet(true);
        break;
    case TSysType::stNoData:
        break;
    }
}

// The counterpart of ReadFromByteString, with the same byte orders and text encodings. An unset
// value raises, except for a no-data item, which gives no bytes.
TByteString TMibObject::WriteToByteString() const
{
    TByteString bytes;
    const auto* primitive = GetSpec()->GetPrimitiveType();
    switch (SysType()) {
    case TSysType::stInteger: {
        const auto value = IsUnsignedPrimitive() ? static_cast<std::int32_t>(GetCardinalValue()) : GetIntegerValue();
        // The object holds four bytes whatever the type's width, so the width has to be passed
        // along.
        bytes.SetIntegerValue(value, MaxSize());
        break;
    }
    case TSysType::stReal:
        bytes.SetRealValue(GetRealValue());
        bytes.ReverseBytes();
        break;
    case TSysType::stString: {
        // StoredText does not look at the mark, so the check has to be made here.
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
        // Dereferencing relies on the check above, since GetRawValue is empty for an unset value.
        bytes.SetStringValue(*GetRawValue());
        break;
    case TSysType::stNoData:
        break;
    }
    return bytes;
}

// The mark answers for objects without a rule and spares them the lock. Calling at() relies on
// mark and entry going together: AddRule sets both, DropRules removes both.
TIRule* TMibObject::GetRule() const
{
    if (!FBody.Has(TBody::kHasRule))
        return nullptr;
    TKeptRules& rules = KeptRules();
    const std::lock_guard lock(rules.Lock);
    return rules.ByObject.at(this).Rule;
}

void TMibObject::DropRules()
{
    if (!FBody.Has(TBody::kHasRule))
        return;
    TKeptRule kept;
    {
        TKeptRules& rules = KeptRules();
        const std::lock_guard lock(rules.Lock);
        const auto at = rules.ByObject.find(this);
        kept = at->second;
        rules.ByObject.erase(at);
    }
    FBody.Mark(TBody::kHasRule, false);
    // Freed after the lock is released, so the compound's destructor does not run under it. Owned
    // is set only for a compound made by AddRule, which makes the cast valid; a rule handed in by
    // a caller is left alone.
    if (kept.Owned)
        delete static_cast<TCompoundRule*>(kept.Rule);
}

// Given the rules A, B and A in turn, the entry first holds A itself, not owned; B turns it into
// an owned compound of A and B; the second A is found in that compound and ignored.
void TMibObject::AddRule(TIRule* rule)
{
    TKeptRules& rules = KeptRules();
    const std::lock_guard lock(rules.Lock);
    TKeptRule& kept = rules.ByObject[this];
    FBody.Mark(TBody::kHasRule, true);
    // A rule that names the object twice is still checked once.
    auto* compound = kept.Owned ? static_cast<TCompoundRule*>(kept.Rule) : nullptr;
    if (kept.Rule == rule || (compound && compound->HasRule(rule)))
        return;
    if (!kept.Rule) {
        kept.Rule = rule;
        return;
    }
    if (!compound) {
        auto made = std::make_unique<TCompoundRule>(kept.Rule->GetRuleContainer());
        made->AddRule(kept.Rule);
        // From here the entry owns the compound, and DropRules frees it.
        compound = made.release();
        kept.Rule = compound;
        kept.Owned = true;
    }
    compound->AddRule(rule);
}

}  // namespace ovd
