/*
 * Files a factory for TCaspe under TMonitorType::Caspe; each call to it builds a new device
 * object.
 */
#include "devices/caspe/CaspeModel.h"

#include "devices/caspe/CaspeRps.h"
#include "devices/framework/RpsClasses.h"

namespace ovd {

void RegisterCaspeModel()
{
    RegisterRpsClass(TMonitorType::Caspe, [] { return std::make_unique<TCaspe>(); });
}

}  // namespace ovd
