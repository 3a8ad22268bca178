#pragma once
// Captions of items, table columns and enumeration values, made from their MIB names.

#include <QString>

namespace ovd {

// 'r-battery-lvd1-voltage' with stripPrefix gives 'Battery LVD1 Voltage'.
QString MakeDisplayName(const QString& name, bool stripPrefix);

}  // namespace ovd
