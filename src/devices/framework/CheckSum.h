#pragma once
// Checksums over byte blocks, read back one byte at a time, most significant byte first.

#include "core/Exception.h"

#include <cstdint>

namespace ovd {

// A byte index outside the checksum value.
class ECheckSumRangeError : public Exception {
public:
    using Exception::Exception;
};

class TBasicCheckSum {
public:
    virtual ~TBasicCheckSum() = default;

    // Index 0 is the most significant byte; an index outside 0..Size-1 raises ECheckSumRangeError.
    virtual std::uint8_t GetByte(int index) const;
    virtual std::uint8_t GetByteUnchecked(int index) const = 0;
    virtual void Reset() = 0;
    virtual void Update(const void* data, int length) = 0;

    // Number of bytes of the checksum value.
    const int Size;

protected:
    // Derived constructors call Reset themselves: a virtual call from here would not reach them.
    explicit TBasicCheckSum(int size) : Size(size) {}
};

// CRC-16/ARC: reflected polynomial 0xA001, initial value 0, no final inversion.
class TCheckSum16 : public TBasicCheckSum {
public:
    TCheckSum16() : TBasicCheckSum(2) { Reset(); }

    std::uint8_t GetByteUnchecked(int index) const override;
    void Reset() override { SetValue(0); }
    void Update(const void* data, int length) override;

    std::uint16_t Value() const { return FValue; }
    void SetValue(std::uint16_t value) { FValue = value; }

private:
    std::uint16_t FValue = 0;
};

}  // namespace ovd
