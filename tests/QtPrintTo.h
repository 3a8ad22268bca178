#pragma once
// Readable Qt texts in GoogleTest failure messages, for every suite that includes it.

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '"' << l.join(QStringLiteral("\", \"")).toStdString() << '"';
}
