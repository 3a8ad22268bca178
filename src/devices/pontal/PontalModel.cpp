#include "devices/pontal/PontalModel.h"

#include "devices/framework/RpsClasses.h"
#include "devices/pontal/PontalDataLog.h"
#include "devices/pontal/PontalRps.h"

namespace ovd {

void RegisterPontalModel()
{
    RegisterRpsClass(TMonitorType::Pontal, [] { return std::make_unique<TPontalRps>(); });
    RegisterPontalChannelCheck();
}

}  // namespace ovd
