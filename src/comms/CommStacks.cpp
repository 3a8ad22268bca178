// The protocol stacks and device-database transactions of this library, as the comm manager
// starts with them. Stacks of other libraries register themselves in the same table. A link reads
// its settings from the configuration when the port builds it.

#include "comms/transactions/AbrinTransaction.h"
#include "comms/CommManager.h"
#include "comms/transactions/FyrnaTransaction.h"
#include "comms/transactions/HestaTransaction.h"
#include "comms/lisko/LiskoAppLayer.h"
#include "comms/lisko/LiskoConnection.h"
#include "comms/transactions/LiskoTransaction.h"
#include "comms/tarsel/TarselAppLayer.h"
#include "comms/tarsel/TarselLinkLayer.h"
#include "core/AppConfig.h"

namespace ovd {

namespace {

template <class TLink>
void RegisterTarselStack(TCommManager& manager, TCommProtocol protocol)
{
    manager.RegisterProtocolStack<TLink, TTarselAppLayer>(
        protocol,
        [](const QString& portKey, const TDeviceFactory& devices) {
            return std::make_unique<TLink>(portKey, TTarselLinkSettings::FromConfig(GetAppConfig()), devices);
        },
        [](TLink& link) { return std::make_unique<TTarselAppLayer>(link); });
}

}  // namespace

void RegisterBuiltInStacks(TCommManager& manager)
{
    RegisterTarselStack<TTarselLinkLayer>(manager, cpTarselP);
    RegisterTarselStack<TTarselLinkLayer>(manager, cpTarselPPassthrough);
    RegisterTarselStack<TRCLinkLayer>(manager, cpRCP);
    manager.RegisterProtocolStack<TLiskoConnection, TLiskoAppLayer>(
        cpLisko,
        [](const QString& portKey, const TDeviceFactory& devices) {
            // The customer code must be the installation's, or no device lets the master log on.
            return std::make_unique<TLiskoConnection>(portKey, TLiskoConnectionSettings::FromConfig(GetAppConfig()),
                                                      devices);
        },
        [](TLiskoConnection& link) { return std::make_unique<TLiskoAppLayer>(link); });

    using enum TMonitorType;
    manager.RegisterTransaction<TFyrnaTransaction>(Fyrna);
    manager.RegisterTransaction<TLiskoTransaction>(Lisko);
    for (TMonitorType model : {Eskel, Hesta, Ivorn, Kemba})
        manager.RegisterTransaction<THestaTransaction>(model);
    for (TMonitorType model : {Abrin, Belko, Gelvo, Morra, Pontal, Caspe, Nolva, Varel, Dumar, Eskelio, Hestaio, Zorvel,
                               Jarol, Eskel_00c, Hesta_00c, Eskel_100c})
        manager.RegisterTransaction<TAbrinTransaction>(model);
}

}  // namespace ovd
