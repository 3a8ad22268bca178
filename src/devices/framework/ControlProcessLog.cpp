/*
 * Turns the state of a control process into an event-log state and queues an event when it
 * changes. The last logged state belongs to the caller and is passed in by reference.
 */
#include "devices/framework/ControlProcessLog.h"

#include "core/AppConfig.h"
#include "core/DateTime.h"
#include "devices/framework/DeviceEventLog.h"

namespace ovd {

std::uint8_t ControlEventState(std::uint8_t state)
{
    switch (state) {
    case 1:
        return 5;
    case 2:
        return 4;
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return 0;
    }
}

void LogControlProcessState(int rpsId, std::uint8_t state, std::uint8_t& logged, bool force, const QString& name)
{
    if (state == logged && !force)
        return;
    // Returns before logged is set, so states 3, 0 and 3 in a row log a single event.
    const std::uint8_t eventState = ControlEventState(state);
    if (eventState == 0)
        return;
    GetDeviceEventLog().LogControlFunction(rpsId, eventState, true, -1, name, 0, NowDateTime());
    logged = state;
}

void RegisterControlProcessState(std::uint8_t state, std::uint8_t& logged, const std::function<void()>& log)
{
    if (GetAppConfig().GetLogControlProcessesOnRegistration())
        log();
    else
        logged = state;
}

}  // namespace ovd
