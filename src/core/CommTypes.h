#pragma once
// The device protocols and kinds of link of a comms setting. Both ordinals are stored in files:
// never reorder.

namespace ovd {

enum TCommProtocol { cpSNMP, cpTarselP, cpLisko, cpIPCP, cpTarselPPassthrough, cpRCP };

enum TLinkType { ltRas, ltEthernet, ltDirect, ltTapiModem, ltModemPool, ltWindowsMessaging };

}  // namespace ovd
