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
        return e.Message();
    }
    return QStringLiteral("no error");
}

}  // namespace ovd::test
