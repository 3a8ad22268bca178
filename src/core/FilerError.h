#pragma once
// The error of stored-object files: a stream, an interface file or a link pass that cannot be read.

#include "core/Exception.h"

namespace ovd {

class EFilerError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace ovd
