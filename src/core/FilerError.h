#pragma once
// The error of stored-object files: an interface file or a link pass that cannot be read.

#include "core/Filer.h"

namespace ovd {

class EFilerError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

}  // namespace ovd
