/*
 * Registers the factory that builds a TLisko for the Lisko monitor type.
 */
#include "devices/lisko/LiskoModel.h"

#include "devices/framework/RpsClasses.h"
#include "devices/lisko/LiskoRps.h"

namespace ovd {

void RegisterLiskoModel()
{
    RegisterRpsClass(TMonitorType::Lisko, [] { return std::make_unique<TLisko>(); });
}

}  // namespace ovd
