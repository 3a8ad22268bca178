/*
 * Makes the RPS class table build a TMorra for the Morra monitor type.
 */
#include "devices/morra/MorraModel.h"

#include "devices/framework/RpsClasses.h"
#include "devices/morra/MorraRps.h"

namespace ovd {

void RegisterMorraModel()
{
    RegisterRpsClass(TMonitorType::Morra, [] { return std::make_unique<TMorra>(); });
}

}  // namespace ovd
