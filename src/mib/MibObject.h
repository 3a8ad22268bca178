#pragma once
// One typed value of one device item (a scalar, or a cell of a table). The value and its set flag
// live here; type, units, range and precision are read from the shared item specification.

#include "core/ByteString.h"
#include "core/DateTime.h"
#include "core/Exception.h"
#include "mib/MibObjectSpec.h"

#include <QByteArray>
#include <QList>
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

    // A copy of any descendant is a plain TMibObject unless the class says otherwise.
    virtual const TMibObjectClass& GetCloneClass() const { return MibObjectClassOf<TMibObject>(); }
    static std::unique_ptr<TMibObject> CreateClone(const TMibObject& source);
    virtual void Assign(const TMibObject& source);

    const QString& GetInstanceName() const { return FInstanceName.Get(); }
    bool GetValueIsSet() const { return FValueIsSet; }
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
    TIRule* GetRule() const { return FRule; }
    // Forgets every rule, when the rules' container lets them go.
    void DropRules();
    // A rule's warning that names this object became active or inactive.
    virtual void WarningChanged() {}

protected:
    // Made as a table cell (or assigned from one).
    bool IsCell() const { return FInstanceName.IsCell(); }
    void MarkValueSet() { FValueIsSet = true; }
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

    // The value's bytes: numbers and Booleans inline, longer values (texts, blocks) on the heap.
    // A device holds hundreds of objects, most of them numbers.
    class TValueBytes {
    public:
        TValueBytes() = default;
        ~TValueBytes() { Free(); }
        TValueBytes(const TValueBytes&) = delete;
        TValueBytes& operator=(const TValueBytes&) = delete;

        // size zero bytes.
        void Reset(int size);
        void Zero();
        char* Data() { return FSize > kInline ? FHeap : FInline; }
        const char* Data() const { return FSize > kInline ? FHeap : FInline; }
        int Size() const { return FSize; }
        // At most count bytes from from on.
        QByteArray Bytes(int from, int count) const;

    private:
        static constexpr int kInline = 8;
        void Free();

        union {
            char FInline[kInline] = {};
            char* FHeap;
        };
        int FSize = 0;
    };

    // A scalar's instance name and item are its item's key, shared by every device of the model; so
    // is a cell's, kept by its column, unless the column keeps no more names and the cell owns its
    // own key. A device holds hundreds of objects, so name and item cost one pointer, whose low bits
    // mark an owned key and a cell's shared one.
    class TInstanceName {
    public:
        TInstanceName() = default;
        static TInstanceName Shared(const TMibInstanceKey& key) { return TInstanceName(reinterpret_cast<std::uintptr_t>(&key)); }
        static TInstanceName Owned(TMibInstanceKey key)
        {
            return TInstanceName(reinterpret_cast<std::uintptr_t>(new TMibInstanceKey(std::move(key))) | kOwned);
        }
        static TInstanceName OfCell(TMibObjectSpec& spec, const QList<int>& indices);
        ~TInstanceName() { Free(); }
        TInstanceName(const TInstanceName&) = delete;
        TInstanceName(TInstanceName&& other) noexcept : FBits(std::exchange(other.FBits, 0)) {}
        TInstanceName& operator=(const TInstanceName&) = delete;
        // An owned key is copied (its text stays shared), a shared one is shared.
        void CopyFrom(const TInstanceName& other);

        const QString& Get() const { return FBits ? Key().Name : Empty(); }
        TMibObjectSpec* Spec() const { return FBits ? Key().Spec : nullptr; }
        bool IsOwned() const { return (FBits & kOwned) != 0; }
        bool IsCell() const { return (FBits & kMarks) != 0; }

    private:
        static constexpr std::uintptr_t kOwned = 1;
        static constexpr std::uintptr_t kSharedCell = 2;
        static constexpr std::uintptr_t kMarks = kOwned | kSharedCell;
        static_assert(alignof(TMibInstanceKey) > kMarks);
        explicit TInstanceName(std::uintptr_t bits) : FBits(bits) {}
        const TMibInstanceKey& Key() const { return *reinterpret_cast<const TMibInstanceKey*>(FBits & ~kMarks); }
        static const QString& Empty();
        void Free();

        // Zero: the empty name and no item.
        std::uintptr_t FBits = 0;
    };

    // The set flag and the mark of an owned compound rule share the value bytes' padding.
    [[no_unique_address]] TValueBytes FValue;
    bool FValueIsSet = false;
    // FRule is a compound rule the object made to hold several, and frees.
    bool FOwnsRule = false;
    TInstanceName FInstanceName;
    TIRule* FRule = nullptr;
};

}  // namespace ovd
