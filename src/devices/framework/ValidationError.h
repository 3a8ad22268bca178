#pragma once
// Integer input with range checks and translated messages, for the fields of the property pages.

#include "core/Exception.h"

#include <QString>

namespace ovd {

class EValidationError : public Exception {
public:
    using Exception::Exception;
};

// The text is not a number or not in the required format.
class EConvertValidationError : public EValidationError {
public:
    using EValidationError::EValidationError;
};

class EOverRangeValidationError : public EValidationError {
public:
    using EValidationError::EValidationError;
};

class EUnderRangeValidationError : public EValidationError {
public:
    using EValidationError::EValidationError;
};

// fieldName is already translated.
int StrToIntInRange(const QString& text, const QString& fieldName, int min, int max);

}  // namespace ovd
