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
    // A cell of a log's record, read and let go: named by the row the table declares when it is
    // one, else by a name of its own, never added to the names the column shares with every
    // device's cells. Record numbers go on and on: a name shared for each would be kept for good,
    // a few hundred bytes for every record of every column read since the start.
    struct TRecordCell {};
    TMibObject(TMibObjectSpec& spec, const QList<int>& indices, TRecordCell);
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

    const QString& GetInstanceName() const;
    bool GetValueIsSet() const { return FBody.Has(TBody::kValueSet); }
    TMibObjectSpec* GetSpec() const
    {
        const TMibInstanceKey* key = FBody.Key();
        return key ? key->Spec : nullptr;
    }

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
    bool IsCell() const { return FBody.Key() && FBody.Key()->Cell; }
    void MarkValueSet() { FBody.Mark(TBody::kValueSet, true); }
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

    void SetValueIsSet(bool set) { FBody.Mark(TBody::kValueSet, set); }
    // The object's key from now on, with the room its item's value takes, zeroed; the marks stay.
    void Bind(const TMibInstanceKey* key);
    // A cell's binding: to the shared key given, else to a key of its own; then its default.
    void BindCell(TMibObjectSpec& spec, const QList<int>& indices, const TMibInstanceKey* shared);
    // The value's byte count follows from the item (its type and maximum size), so the object
    // does not keep it.
    int ValueSize() const;
    char* ValueData() { return FBody.Value(); }
    const char* ValueData() const { return FBody.Value(); }
    void ZeroValue();
    // At most count bytes from from on.
    QByteArray ValueBytes(int from, int count) const;

    // A device holds hundreds of objects, most of them numbers, so an object is its class and one
    // word: the number of its key (its item's, or its cell's, shared by every device of the model)
    // with its marks (value set, rule kept for it) and a value of up to four bytes. A longer value,
    // or a key of the object's own (a cell past those its column shares), lives in a block on the
    // heap that begins with the key; the word then points to it.
    class TBody {
    public:
        static constexpr std::uint64_t kValueSet = 2;
        static constexpr std::uint64_t kHasRule = 4;

        TBody() = default;
        ~TBody() { Reset(nullptr, 0); }
        TBody(const TBody&) = delete;
        TBody& operator=(const TBody&) = delete;

        const TMibInstanceKey* Key() const
        {
            return OnHeap() ? Block()->Key : TMibInstanceKey::OfNumber(static_cast<std::uint32_t>((FBits & kNumberMask) >> kNumberShift));
        }
        // key from now on (an owned key is freed with the object, or when another takes its
        // place), with room for size bytes of value, zeroed; the marks stay.
        void Reset(const TMibInstanceKey* key, int size);
        char* Value() { return OnHeap() ? reinterpret_cast<char*>(Block() + 1) : reinterpret_cast<char*>(&FBits) + kInlineAt; }
        const char* Value() const
        {
            return OnHeap() ? reinterpret_cast<const char*>(Block() + 1) : reinterpret_cast<const char*>(&FBits) + kInlineAt;
        }
        bool Has(std::uint64_t mark) const { return (FBits & mark) != 0; }
        void Mark(std::uint64_t mark, bool on) { FBits = on ? FBits | mark : FBits & ~mark; }

    private:
        static constexpr std::uint64_t kOnHeap = 1;
        static constexpr std::uint64_t kMarks = kOnHeap | kValueSet | kHasRule;
        static constexpr int kNumberShift = 3;
        static constexpr std::uint64_t kNumberMask = ((std::uint64_t{1} << TMibInstanceKey::kNumberBits) - 1) << kNumberShift;
        // The upper half of the word (little-endian).
        static constexpr int kInlineAt = 4;
        static constexpr int kInlineValue = 4;
        struct THeapValue {
            const TMibInstanceKey* Key;
        };
        bool OnHeap() const { return (FBits & kOnHeap) != 0; }
        THeapValue* Block() const { return reinterpret_cast<THeapValue*>(FBits & ~kMarks); }

        std::uint64_t FBits = 0;
    };

    TBody FBody;
};

}  // namespace ovd
