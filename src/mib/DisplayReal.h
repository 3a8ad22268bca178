#pragma once
// A real as a person types it, in the locale's decimal notation.

#include <QString>

namespace ovd {

// EConvertError when the text is no such number.
double ParseDisplayReal(const QString& s);

}  // namespace ovd
