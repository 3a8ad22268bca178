#include "devices/pontal/pages/PontalRegistration.h"

#include "app/browser/ViewServices.h"
#include "core/IntList.h"
#include "devices/framework/RpsList.h"
#include "devices/pontal/PontalModel.h"
#include "devices/pontal/PontalRps.h"
#include "devices/pontal/pages/PontalDataLogFrm.h"
#include "devices/pontal/pages/PontalNode.h"

#include <QStringList>

namespace ovd {
namespace {

// What the browser asks of the Pontals: their members' comms, the logged channels of a device it
// moves, and the map-edit bracket of their data logs.
void RegisterBrowserServices()
{
    TBrowserModelServices& services = BrowserModelServices();
    services.AnyMemberCommsActive = [](const TRps& rps) {
        const auto* pontal = dynamic_cast<const TPontalRps*>(&rps);
        return pontal && pontal->AnyMemberCommsActive();
    };
    services.LoggedChannelCount = [](const TRps& device) { return CountLoggedChannels(GetRpsList(), device); };
    services.StopLoggingChannels = [](TRps& device) { StopLoggingChannels(GetRpsList(), device); };
    services.BeginPontalMapEdit = [] { BeginPontalsMapEdit(GetRpsList()); };
    services.EndPontalMapEdit = [](bool saved, const TIntList& deleted) {
        QStringList ids;
        for (int i = 0; i < deleted.Count(); ++i)
            ids << QString::number(deleted.GetItem(i));
        EndPontalsMapEdit(GetRpsList(), saved, ids);
    };
}

}  // namespace

void RegisterPontal()
{
    RegisterPontalModel();
    RegisterBrowserServices();
    RegisterPontalNode();
    RegisterPontalDataLogPage();
}

}  // namespace ovd
