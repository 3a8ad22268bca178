#pragma once
// The storage and display vocabulary of device items, and the MIB types an interface file declares.

#include <QString>
#include <cstdint>
#include <memory>

namespace ovd {

class TWriter;

// Storage type of a value; the ordinal appears in messages and tests.
enum class TSysType : std::uint8_t { stInteger, stReal, stString, stBoolean, stBinary, stNoData };

// The enumeration value's own name ("stBinary"), as messages quote it.
QString SysTypeName(TSysType type);

enum class TMibDisplayKind : std::uint8_t {
    dkNone,
    dkTime,
    dkDate,
    dkJulianTime,
    dkJulianTimeUtc,
    dkJulianDateUtc,
    dkIPAddress,
    dkObjectId,
    dkPassword,
    dkPin,
    dkSecret,
};

enum class TMibStringEncoding : std::uint8_t { seAnsi, seUnicode, seUtf8 };
enum class TTemperatureKind : std::uint8_t { tkNone, tkTemperature, tkPerDegree };
enum class TMibComponentKind : std::uint8_t { ckBranch, ckTable, ckScalar };
enum class TMibAccess : std::uint8_t { maUnspecified, maReadOnly, maWriteOnly, maReadWrite };

// Configuration items are those below 2; the value 2 is not used.
enum class TMibCommunity : std::uint8_t {
    mcSystemShared = 0,
    mcSystemUnique = 1,
    mcMonitorUnique = 3,
    mcRealTime = 4,
};

// Which of the type classes a type is: read on every value that goes to or comes from a device,
// where asking the language's run-time type information would cost more than the value.
enum class TMibTypeKind : std::uint8_t { tkOther, tkPrimitive, tkEnumerated };

class TMibType {
public:
    explicit TMibType(QString name, TMibTypeKind kind = TMibTypeKind::tkOther) : Name(std::move(name)), FKind(kind) {}
    virtual ~TMibType() = default;

    // Tables are never cloned: their Clone gives none.
    virtual std::unique_ptr<TMibType> Clone() const = 0;
    // The object-stream form of interface files: the class name, then the fields.
    virtual void Write(TWriter& writer) const = 0;

    QString Name;
    // Bytes of the value on the wire (characters for a string type).
    int MinSize = 0;
    int MaxSize = 0;
    TMibDisplayKind DisplayKind = TMibDisplayKind::dkNone;

    TMibTypeKind Kind() const { return FKind; }

protected:
    TMibType(const TMibType&) = default;

private:
    TMibTypeKind FKind;
};

class TMibPrimitiveType final : public TMibType {
public:
    TMibPrimitiveType(const QString& name, int maxSize, int minSize, TSysType sysType);

    // Derives HasNaN and the display kind from the type's name.
    void UpdateFromName();
    bool IsUnicodeString() const { return Encoding == TMibStringEncoding::seUnicode; }
    bool IsUtf8String() const { return Encoding == TMibStringEncoding::seUtf8; }
    void SetUnicodeString(bool value);
    void SetUtf8String(bool value);
    std::unique_ptr<TMibType> Clone() const override;
    // A UTF-8 string type has no object-stream form: it is written as an 8-bit one.
    void Write(TWriter& writer) const override;

    TMibStringEncoding Encoding = TMibStringEncoding::seAnsi;
    TSysType SysType;
    bool Signed = true;
    // The integer type reserves its largest value as "not available".
    bool HasNaN = false;
};

}  // namespace ovd
