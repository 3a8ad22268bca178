#pragma once
// One typed value of one device item (a scalar, or a cell of a table). The value and its set flag
// live here; type, units, range and precision are read from the shared item specification.

#include "core/ByteString.h"
#include "core/DateTime.h"
#include "core/Exception.h"
#include "mib/MibObjectSpec.h"

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ovd {

class TIRule;
class TCompoundRule;
class TMibObject;

class EMibObjectValueError : public Exception {
public:
    using Exception::Exception;
};

// A typed read of an object that holds no value.
class EValueIsNotSetError : public EMibObjectValueError {
public:
    using EMibObjectValueError::EMibObjectValueError;
};

// A text that names no enumeration value, no Boolean or no valid byte block.
class EMibObjectEnumeratedValueError : public EMibObjectValueError {
public:
    using EMibObjectValueError::EMibObjectValueError;
};

// One entry per bit of the raw value, bit 0 of the first byte first.
using TBitField = std::vector<bool>;

// The constructors of a MIB object class, so that factories and clones can make a given class.
struct TMibObjectClass {
    std::unique_ptr<TMibObject> (*CreatePlain)();
    std::unique_ptr<TMibObject> (*Create)(TMibObjectSpec& spec);
    std::unique_ptr<TMibObject> (*CreateTableCell)(TMibObjectSpec& spec, const QList<int>& indices);
};

template <class T>
const TMibObjectClass& MibObjectClassOf()
{
    static const TMibObjectClass kClass{
        []() -> std::unique_ptr<TMibObject> { return std::make_unique<T>(); },
        [](TMibObjectSpec& spec) -> std::unique_ptr<TMibObject> { return std::make_unique<T>(spec); },
        [](TMibObjectSpec& spec, const QList<int>& indices) -> std::unique_ptr<TMibObject> {
            return std::make_unique<T>(spec, indices);
        },
    };
    return kClass;
}

// The same for a class that is only ever made for an item or a cell of an interface.
template <class T>
const TMibObjectClass& SpecMibObjectClassOf()
{
    static const TMibObjectClass kClass{
        nullptr,
        [](TMibObjectSpec& spec) -> std::unique_ptr<TMibObject> { return std::make_unique<T>(spec); },
        [](TMibObjectSpec& spec, const QList<int>& indices) -> std::unique_ptr<TMibObject> {
            return std::make_unique<T>(spec, indices);
        },
    };
    return kClass;
}

class TMibObject {
public:
    // No specification and no buffer: only to be filled by Assign.
    TMibObject();
    // A scalar, named after its object id + ".0".
    explicit TMibObject(TMibObjectSpec& spec);
    // A table cell, named after its object id + "." + each index.
    TMibObject(TMibObjectSpec& spec, const QList<int>& indices);
    virtual ~TMibObject();
    TMibObject(const TMibObject&) = delete;
    TMibObject& operator=(const TMibObject&) = delete;

    // Objects of every class come from slabs of their size: a device holds hundreds of small
    // objects, and the heap's own header and rounding would add a third to each.
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;

    // A copy of any descendant is a plain TMibObject unless the class says otherwise.
    virtual const TMibObjectClass& GetCloneClass() const { return MibObjectClassOf<TMibObject>(); }
    static std::unique_ptr<TMibObject> CreateClone(const TMibObject& source);
    virtual void Assign(const TMibObject& source);

    const QString& GetInstanceName() const { return FInstanceName.Get(); }
    bool GetValueIsSet() const { return FInstanceName.Has(TInstanceName::kValueSet); }
    TMibObjectSpec* GetSpec() const { return FInstanceName.Spec(); }

    // A null data marks the object unset (a no-data object stays set). A value longer than the
    // item allows is cut to its maximum size.
    virtual void SetRawValue(const void* data, int size);
    // None when unset; a binary value without its byte count.
    virtual std::optional<QByteArray> GetRawValue() const;

    // From the wire; a value of the wrong length raises EInvalidByteString and keeps the old one.
    virtual void ReadFromByteString(const TByteString& bytes);
    TByteString WriteToByteString() const;

    // Text in display units, as the user sees and types it.
    virtual QString GetValueAsString() const;
    // A text that does not parse or is out of range raises and leaves the value as it was.
    virtual void SetValueAsString(const QString& s);

    virtual TDateTime GetDateTimeValue() const;
    void SetDateTimeValue(TDateTime value);
    void SetIPAddressFromString(const QString& s);
    QString GetIPAddressAsString() const;
    void SetObjectIdFromString(const QString& s);

    virtual QString GetStringValue() const;
    virtual QByteArray GetUtf8StringValue() const;
    virtual bool GetBooleanValue() const;
    virtual std::int32_t GetIntegerValue() const;
    virtual std::uint32_t GetCardinalValue() const;
    virtual std::int32_t GetDisplayIntegerValue() const;
    virtual float GetRealValue() const;
    virtual float GetDisplayRealValue() const;
    virtual TBitField GetBitField() const;
    TBitField GetBitFieldReversed() const;
    bool IsNotAvailable() const;
    QString GetValueHint() const;

    void SetIntegerValue(std::int32_t value);
    void SetCardinalValue(std::uint32_t value);
    void SetRealValue(float value);
    void SetBooleanValue(bool value);
    void SetStringValue(const QString& s);

    // Values in device units; the errors speak in display units.
    virtual void CheckIntegerRange(std::int32_t value) const;
    virtual void CheckCardinalRange(std::uint32_t value) const;
    virtual void CheckRealRange(double value) const;
    void CheckTypeRange(std::int64_t value) const;
    virtual const TRange* GetRange() const;
    virtual double GetDisplayMaximum() const;
    virtual double GetDisplayMinimum() const;

    // A second rule makes a compound rule, owned by the object, that holds both. A rule given
    // again is ignored.
    void AddRule(TIRule* rule);
    TIRule* GetRule() const;
    // Forgets every rule, when the rules' container lets them go.
    void DropRules();
    // A rule's warning that names this object became active or inactive.
    virtual void WarningChanged() {}

protected:
    // Made as a table cell (or assigned from one).
    bool IsCell() const { return FInstanceName.IsCell(); }
    void MarkValueSet() { FInstanceName.Mark(TInstanceName::kValueSet, true); }
    void AllocateValueBuffer();
    void SetDefaultValue();

private:
    TSysType SysType() const { return GetSpec()->GetSysType(); }
    int MaxSize() const;
    bool IsUnsignedPrimitive() const;
    void CheckSet(const char* operation) const;
    std::uint32_t Load32() const;
    void Store32(std::uint32_t value);
    QString StoredText() const;
    void StoreText(const QString& s);
    void StoreBinary(const char* data, int count);
    QString RenderByDisplayKind(bool& rendered) const;
    void SetRealFromString(const QString& s);
    void SetBinaryFromString(const QString& s);
    void SetBooleanFromString(const QString& s);
    void SetPasswordFromString(const QString& s);

    void SetValueIsSet(bool set) { FInstanceName.Mark(TInstanceName::kValueSet, set); }
    // The value's byte count follows from the item (its type and maximum size), so the object
    // does not keep it; a value of more than kInlineValue bytes lives on the heap.
    int ValueSize() const;
    char* ValueData() { return FInstanceName.Has(TInstanceName::kValueOnHeap) ? FValue.Heap : FValue.Inline; }
    const char* ValueData() const { return FInstanceName.Has(TInstanceName::kValueOnHeap) ? FValue.Heap : FValue.Inline; }
    // size zero bytes.
    void ResetValue(int size);
    void FreeValue();
    void ZeroValue();
    // At most count bytes from from on.
    QByteArray ValueBytes(int from, int count) const;

    static constexpr int kInlineValue = 8;
    // Numbers and Booleans inline, longer values (texts, blocks) on the heap. A device holds
    // hundreds of objects, most of them numbers.
    union TValueBytes {
        char Inline[kInlineValue] = {};
        char* Heap;
    };

    // A scalar's instance name and item are its item's key, shared by every device of the model; so
    // is a cell's, kept by its column, unless the column keeps no more names and the cell owns its
    // own key. A device holds hundreds of objects, so name and item cost one pointer, whose low bits
    // mark an owned key and a cell's shared one, and carry the object's own marks: its value set,
    // its value on the heap, and a rule kept for it.
    class TInstanceName {
    public:
        static constexpr std::uintptr_t kValueSet = 4;
        static constexpr std::uintptr_t kValueOnHeap = 8;
        static constexpr std::uintptr_t kHasRule = 16;

        TInstanceName() = default;
        static TInstanceName Shared(const TMibInstanceKey& key) { return TInstanceName(reinterpret_cast<std::uintptr_t>(&key)); }
        static TInstanceName Owned(TMibInstanceKey key)
        {
            return TInstanceName(reinterpret_cast<std::uintptr_t>(new TMibInstanceKey(std::move(key))) | kOwned);
        }
        static TInstanceName OfCell(TMibObjectSpec& spec, const QList<int>& indices);
        ~TInstanceName() { FreeKey(); }
        TInstanceName(const TInstanceName&) = delete;
        TInstanceName(TInstanceName&& other) noexcept : FBits(std::exchange(other.FBits, 0)) {}
        TInstanceName& operator=(const TInstanceName&) = delete;
        // An owned key is copied (its text stays shared), a shared one is shared; the object's own
        // marks stay as they were.
        void CopyFrom(const TInstanceName& other);

        const QString& Get() const { return HasKey() ? Key().Name : Empty(); }
        TMibObjectSpec* Spec() const { return HasKey() ? Key().Spec : nullptr; }
        bool IsOwned() const { return (FBits & kOwned) != 0; }
        bool IsCell() const { return (FBits & (kOwned | kSharedCell)) != 0; }
        bool Has(std::uintptr_t mark) const { return (FBits & mark) != 0; }
        void Mark(std::uintptr_t mark, bool on) { FBits = on ? FBits | mark : FBits & ~mark; }

    private:
        static constexpr std::uintptr_t kOwned = 1;
        static constexpr std::uintptr_t kSharedCell = 2;
        static constexpr std::uintptr_t kObjectMarks = kValueSet | kValueOnHeap | kHasRule;
        static constexpr std::uintptr_t kMarks = kOwned | kSharedCell | kObjectMarks;
        static_assert(alignof(TMibInstanceKey) > kMarks);
        explicit TInstanceName(std::uintptr_t bits) : FBits(bits) {}
        bool HasKey() const { return (FBits & ~kMarks) != 0; }
        const TMibInstanceKey& Key() const { return *reinterpret_cast<const TMibInstanceKey*>(FBits & ~kMarks); }
        static const QString& Empty();
        // Frees an owned key; the object's own marks stay.
        void FreeKey();

        // Zero: the empty name, no item and no marks.
        std::uintptr_t FBits = 0;
    };

    TValueBytes FValue;
    TInstanceName FInstanceName;
};

}  // namespace ovd
