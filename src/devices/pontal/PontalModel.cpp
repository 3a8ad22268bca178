/*
 * Makes the Pontal known to the framework: its device class goes in the class table, and one check
 * object passes a Pontal to its data-log manager.
 */
#include "devices/pontal/PontalModel.h"

#include "db/facade/CheckRpsListQI.h"
#include "devices/framework/RpsClasses.h"
#include "devices/pontal/PontalDataLog.h"
#include "devices/pontal/PontalRps.h"

namespace ovd {
namespace {

// Runs every Pontal's start-up check inside the RPS-list check of the database.
class TPontalChannelCheck : public IPontalChannelSync {
public:
    void SyncPontalChannelsToDatabase(TRps& pontal, TIBSQL& sql) override
    {
        // A device of another class, or a Pontal that has no manager yet, is passed over.
        if (auto* model = dynamic_cast<TPontalRps*>(&pontal))
            if (TPontalDataLogManager* manager = model->GetDataLogManager())
                manager->CheckChannelTable(sql);
    }
};

}  // namespace

void RegisterPontalModel()
{
    RegisterRpsClass(TMonitorType::Pontal, [] { return std::make_unique<TPontalRps>(); });
    // Static because its address is handed out below and must outlive this call.
    static TPontalChannelCheck check;
    SetPontalChannelSync(&check);
}

}  // namespace ovd
