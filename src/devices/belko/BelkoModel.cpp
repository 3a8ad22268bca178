/*
 * Registers a factory that makes a new TBelko for the Belko monitor type.
 */
#include "devices/belko/BelkoModel.h"

#include "devices/belko/BelkoRps.h"
#include "devices/framework/RpsClasses.h"

namespace ovd {

void RegisterBelkoModel()
{
    RegisterRpsClass(TMonitorType::Belko, [] { return std::make_unique<TBelko>(); });
}

}  // namespace ovd
