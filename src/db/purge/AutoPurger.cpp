#include "db/purge/AutoPurger.h"

#include "core/AppConfig.h"
#include "db/purge/PurgeConditions.h"
#include "platform/Guarded.h"

#include <algorithm>
#include <cmath>

namespace ovd {

namespace {

std::function<int()>& WarningHook()
{
    static std::function<int()> hook;
    return hook;
}

std::unique_ptr<TAutoPurger>& PurgerInstance()
{
    static std::unique_ptr<TAutoPurger> instance;
    return instance;
}

double TimeOfDay(TDateTime value)
{
    return value - std::floor(value);
}

}  // namespace

void SetAutoPurgeWarningHook(std::function<int()> hook)
{
    WarningHook() = std::move(hook);
}

std::int64_t AutoPurgeInterval(int frequency, TDateTime scheduledTime, TDateTime now)
{
    // A frequency edited below 1 by hand would give a negative wait.
    frequency = std::clamp(frequency, kMinPurgeFrequency, kMaxPurgeFrequency);
    const double scheduled = TimeOfDay(scheduledTime);
    const double timeOfDay = TimeOfDay(now);
    const double untilNext = timeOfDay <= scheduled ? scheduled - timeOfDay : scheduled + 1 - timeOfDay;
    return std::int64_t(frequency - 1) * kMsPerDay + std::int64_t(untilNext * double(kMsPerDay));
}

TAutoPurger::TAutoPurger(TPurgeManager& manager, std::unique_ptr<IWindowTimer> timer)
    : FManager(manager), FTimer(timer ? std::move(timer) : CreateQtWindowTimer()),
      FSelf(std::make_shared<TAutoPurger*>(this))
{
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this] { RunGuarded("TAutoPurger.TimerFired", [this] { TimerFired(); }); };
}

TAutoPurger::~TAutoPurger()
{
    *FSelf = nullptr;
    FTimer->SetEnabled(false);
}

void TAutoPurger::Schedule()
{
    FTimer->SetEnabled(false);
    const TAppConfig& config = GetAppConfig();
    const bool anyEnabled = config.GetAutoPurgeDLCondition() || config.GetAutoPurgeELCondition()
                            || config.GetAutoPurgeDischargeLogCondition();
    if (!anyEnabled || !FManager.Database().IsDatabaseReady()) {
        FState = apsNotScheduled;
        return;
    }
    if (FState != apsDelayed) {
        if (FState == apsNotScheduled)
            FState = apsScheduled;
        FTimer->SetInterval(int(AutoPurgeInterval(config.GetAutoPurgeScheduleFrequency(),
                                                  config.GetAutoPurgeScheduledTime(), FManager.Now())));
    }
    FTimer->SetEnabled(true);
}

void TAutoPurger::TimerFired()
{
    if (!FManager.Database().IsDatabaseReady())
        return;
    FTimer->SetEnabled(false);
    switch (FManager.State()) {
    case pmsIdle:
        ShowWarning();
        break;
    case pmsManualPurge: {
        const std::weak_ptr<TAutoPurger*> self = FSelf;
        FManager.OnManualPurgeEnded = [self] {
            if (const auto purger = self.lock(); purger && *purger)
                (*purger)->ManualPurgeEnded();
        };
        FState = apsWaitingForManualPurge;
        Schedule();
        break;
    }
    case pmsAutomaticPurge:
        FState = apsScheduled;
        Schedule();
        break;
    case pmsDeleting:
        Delay();
        break;
    }
}

void TAutoPurger::ShowWarning()
{
    FTimer->SetEnabled(false);
    FState = apsWarning;
    const int result = WarningHook() ? WarningHook()() : kAutoPurgeWarningPurgeNow;
    switch (result) {
    case kAutoPurgeWarningPurgeNow:
        FManager.StartAutomaticPurge();
        FState = apsScheduled;
        Schedule();
        break;
    case kAutoPurgeWarningDelay:
        Delay();
        break;
    default:
        FState = apsScheduled;
        Schedule();
        break;
    }
}

void TAutoPurger::Delay()
{
    FTimer->SetEnabled(false);
    FState = apsDelayed;
    // A delay edited below a minute by hand would have the timer fire without pause.
    const int minutes = std::clamp(GetAppConfig().GetAutoPurgeSimultaneousExecutionDelay(), kMinPurgeDelay,
                                   kMaxPurgeDelay);
    FTimer->SetInterval(minutes * kMsPerMinute);
    FTimer->SetEnabled(true);
}

TAutoPurger& GetAutoPurger()
{
    auto& instance = PurgerInstance();
    if (!instance)
        instance = std::make_unique<TAutoPurger>(GetPurgeManager());
    return *instance;
}

bool AutoPurgerExists()
{
    return PurgerInstance() != nullptr;
}

void FreeAutoPurger()
{
    PurgerInstance().reset();
}

}  // namespace ovd
