/*
 * Registers a factory that builds a new TAbrin for each device of the Abrin monitor type.
 */
#include "devices/abrin/AbrinModel.h"

#include "devices/abrin/AbrinRps.h"
#include "devices/framework/RpsClasses.h"

namespace ovd {

void RegisterAbrinModel()
{
    RegisterRpsClass(TMonitorType::Abrin, [] { return std::make_unique<TAbrin>(); });
}

}  // namespace ovd
