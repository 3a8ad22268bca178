/*
 * Holds one log description per monitor model in a process-wide list that owns the entries.
 * Lookups search it linearly by model and hand out plain pointers.
 */
#include "views/ModelDataLogs.h"

#include "devices/framework/Rps.h"
#include "views/DataQuery.h"

#include <algorithm>

namespace ovd {
namespace {

std::vector<std::unique_ptr<IModelDataLogs>>& Registered()
{
    // Built on the first call, so registration does not depend on the order of static
    // initialisation.
    static std::vector<std::unique_ptr<IModelDataLogs>> registered;
    return registered;
}

}  // namespace

void RegisterModelDataLogs(std::unique_ptr<IModelDataLogs> logs)
{
    auto& registered = Registered();
    const auto same = std::find_if(registered.begin(), registered.end(),
                                   [&](const auto& known) { return known->Model() == logs->Model(); });
    // Replacing keeps the entry's place in the order but destroys the former object, so pointers
    // found earlier no longer hold.
    if (same != registered.end())
        *same = std::move(logs);
    else
        registered.push_back(std::move(logs));
}

const std::vector<std::unique_ptr<IModelDataLogs>>& RegisteredModelDataLogs()
{
    return Registered();
}

const IModelDataLogs* FindModelDataLogs(TMonitorType model)
{
    for (const auto& logs : Registered())
        if (logs->Model() == model)
            return logs.get();
    return nullptr;
}

const IModelDataLogs* ModelDataLogsOf(const TRps* device)
{
    // A null device or one without an identity has no logs.
    return device && device->Identity ? FindModelDataLogs(device->Identity->MonitorType) : nullptr;
}

void ResetModelDataLogs()
{
    Registered().clear();
}

}  // namespace ovd
