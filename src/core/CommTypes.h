#pragma once
// The device protocols and kinds of link of a comms setting. Both ordinals are stored in files:
// never reorder.

#include <array>

namespace ovd {

enum TCommProtocol { cpSNMP, cpTarselP, cpLisko, cpIPCP, cpTarselPPassthrough, cpRCP };

enum TLinkType { ltRas, ltEthernet, ltDirect, ltTapiModem, ltModemPool, ltWindowsMessaging };

// The enumeration names, indexed by ordinal: lists and configuration keys show protocols by them,
// port keys link types.
inline constexpr std::array<const char*, 6> CommProtocolNames = {
    "cpSNMP", "cpTarselP", "cpLisko", "cpIPCP", "cpTarselPPassthrough", "cpRCP",
};
inline constexpr std::array<const char*, 6> LinkTypeNames = {
    "ltRas", "ltEthernet", "ltDirect", "ltTapiModem", "ltModemPool", "ltWindowsMessaging",
};

}  // namespace ovd
