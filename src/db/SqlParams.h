#pragma once
// Named parameters of statement texts: ":name" placeholders become Firebird's positional "?",
// outside quoted text, quoted names and comments. A name may stand more than once.

#include <QString>
#include <QStringList>

namespace ovd {

struct TPositionalSql {
    QString Text;
    // The name of each "?", in order; names as written, compared without regard to case.
    QStringList Names;
};

TPositionalSql MakePositional(const QString& sql);

}  // namespace ovd
