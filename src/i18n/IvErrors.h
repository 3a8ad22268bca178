#pragma once
// Exceptions of the localisation runtime.

#include "core/Exception.h"

namespace ovd {

// Any failure of the dictionary: unsupported language or locale, a damaged dictionary file.
class EIvMulti : public Exception {
public:
    using Exception::Exception;
};

// A file that does not begin with the dictionary file's magic.
class EIvNotMLDFile : public EIvMulti {
public:
    using EIvMulti::EIvMulti;
};

// A read that would pass the end of the dictionary file, or a file that cannot be opened.
class EIvReadError : public EIvMulti {
public:
    using EIvMulti::EIvMulti;
};

// A language index outside the language table.
class ERangeError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace ovd
