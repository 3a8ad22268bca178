#pragma once
// The OIDs that device traps carry, as the tests send them.

#include <QString>

namespace ovd::test {

inline const QString kOurs = QStringLiteral("1.3.6.1.4.1.32473.2");
inline const QString kSerialFyrna = QStringLiteral("1.3.6.1.4.1.32473.2.1.4.2.3.0");
inline const QString kDescription = QStringLiteral("1.3.6.1.4.1.32473.2.1.4.2.6.0");
inline const QString kSerialHesta = QStringLiteral("1.3.6.1.4.1.32473.2.12.10.20.90.0");
// Followed by the receiver index.
inline const QString kIndexHesta = QStringLiteral("1.3.6.1.4.1.32473.2.12.10.30.60.50.1.1.");
inline const QString kSerialKemba = QStringLiteral("1.3.6.1.4.1.32473.2.13.10.20.90.0");
inline const QString kIndexKemba = QStringLiteral("1.3.6.1.4.1.32473.2.13.10.30.60.50.1.1.");

}  // namespace ovd::test
