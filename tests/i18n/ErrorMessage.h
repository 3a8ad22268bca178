#pragma once
// The message of the program's exception that a call raises, or "no error".

#include "core/Exception.h"

#include <QString>

namespace ovd::test {

template <class F>
QString MessageOf(F&& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Text();
    }
    return QStringLiteral("no error");
}

// A message as the program raises it: with a full stop at its end.
inline QString Raised(const QString& message)
{
    return message.endsWith(QLatin1Char('.')) ? message : message + QLatin1Char('.');
}

}  // namespace ovd::test
