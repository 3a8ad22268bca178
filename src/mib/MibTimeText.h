#pragma once
// Date and time texts in the user's locale formats (short date, long time), as MIB objects show
// and parse them. Parse failures raise EConvertError.

#include "core/DateTime.h"

#include <QString>

namespace ovd {

QString DateText(TDateTime value);
QString TimeText(TDateTime value);
QString DateTimeText(TDateTime value);
TDateTime ParseDateText(const QString& s);
TDateTime ParseTimeText(const QString& s);
TDateTime ParseDateTimeText(const QString& s);

}  // namespace ovd
