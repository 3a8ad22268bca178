#pragma once
// What the user reads for names the program keeps for itself: enumeration values, the default
// variable names of editable values, the protocols. The dictionary's word wins where it has one.

#include "core/CommTypes.h"

#include <QString>

namespace ovd {

// An enumeration value as the user reads it: the dictionary's word for the value's name, else the
// value's own text (itself translated). A name such as "pcsPending" is a key, never a caption.
QString TranslateEnumName(const QString& name, const QString& text);
// The caption of an editable value's variable name: the dictionary's, else for a default name
// ("v-" + item name) the item's words without its group prefix ("v-csv-Float-Voltage" reads
// "Float Voltage"); other names stand as they are.
QString TranslateVariableName(const QString& name);

// What the user reads for each protocol where the dictionary has no word for its name.
inline constexpr std::array<const char*, 6> CommProtocolTexts = {
    "SNMP", "TarselP", "Lisko", "IPCP", "TarselP Passthrough", "RCP",
};
QString CommProtocolText(TCommProtocol protocol);

}  // namespace ovd
