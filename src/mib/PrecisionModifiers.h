#pragma once
// The user's per-item adjustments of the decimals shown, from the configuration.

#include <QString>
#include <optional>

namespace ovd {

// The modifier configured for the item, looked up ignoring case; none when there is none.
std::optional<int> FindPrecisionModifier(const QString& componentName);

}  // namespace ovd
