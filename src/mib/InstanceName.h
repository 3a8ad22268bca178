#pragma once

#include <QStringView>

namespace ovd {

// The last count dot-separated components of an instance name, dots between them: the indexes that
// go on the line. The whole name when it has no more.
inline QStringView LastInstanceComponents(QStringView instanceName, int count)
{
    qsizetype at = instanceName.size();
    for (int found = 0; found < count; ++found) {
        at = at > 0 ? instanceName.lastIndexOf(QLatin1Char('.'), at - 1) : -1;
        if (at < 0)
            return instanceName;
    }
    return instanceName.mid(at + 1);
}

}  // namespace ovd
