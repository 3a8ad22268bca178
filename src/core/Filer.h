#pragma once
// What the object-stream writer and reader share: the one-byte value tags and the stream errors.

#include "core/Exception.h"

#include <cstdint>

namespace ovd {

// Each value of an object stream starts with one of these tags; multi-byte payloads are little-endian.
enum TValueType : std::uint8_t {
    svNull = 0,
    svList = 1,
    svInt8 = 2,
    svInt16 = 3,
    svInt32 = 4,
    svExtended = 5,
    svString = 6,
    svIdent = 7,
    svFalse = 8,
    svTrue = 9,
    svLString = 12,
    svNil = 13,
    svDate = 17,
    svWString = 18,
    svInt64 = 19,
    svUTF8String = 20,
};

// Any failure of an object stream; loaders catch it and report the file as unreadable.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// A truncated stream ("Stream read error") or a value of the wrong kind ("Invalid property value").
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

}  // namespace ovd
