/*
 * Keeps the listed alarms in the order they were added, with an index by handle, and passes
 * changes on to whoever is registered. Add, AlarmChanged and Remove note the alarm's device in
 * FChangedRpss and tell the notifier, the rectifier window and the views at once. When the
 * outermost batch ends, EndUpdate tells the observers of the noted devices, then the views, the
 * host and last the notifier. UseAlarmList has to run before the framework and the event log can
 * reach the shared list.
 */
#include "alarms/AlarmList.h"

#include "alarms/Alarm.h"
#include "alarms/AlarmBehaviour.h"
#include "alarms/RpsAlarmList.h"
#include "core/AppConfig.h"
#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "devices/framework/Rps.h"

#include <algorithm>

namespace ovd {
namespace {

IAlarmNotifier*& Notifier()
{
    static IAlarmNotifier* notifier = nullptr;
    return notifier;
}

IAlarmListHost*& Host()
{
    static IAlarmListHost* host = nullptr;
    return host;
}

// Not freed by the static destructors: device lists that outlive it would free their alarms into
// a destroyed list. It owns nothing but pointers.
TAlarmList*& Instance()
{
    static TAlarmList* list = nullptr;
    return list;
}

// The list of the alarm's device, null while the device has none (its element is going away).
TRpsAlarmList* RpsListOf(const TAlarm& alarm)
{
    return alarm.Rps().GetRpsAlarmList();
}

QString NotifierFailureText(const std::exception& e)
{
    QString message = ExceptionText(e);
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        message += QLatin1Char('.');
    return TranslateText(QStringLiteral("Unhandled Exception in AlarmNotfier.")) + QLatin1Char('\r') + message;
}

}  // namespace

IAlarmNotifier* SetAlarmNotifier(IAlarmNotifier* notifier)
{
    return std::exchange(Notifier(), notifier);
}

IAlarmListHost* SetAlarmListHost(IAlarmListHost* host)
{
    return std::exchange(Host(), host);
}

bool AlarmsApplicationShuttingDown()
{
    return Host() && Host()->ApplicationShuttingDown();
}

void AlarmsBeginEventLogUpdate()
{
    if (Host())
        Host()->BeginEventLogUpdate();
}

void AlarmsEndEventLogUpdate()
{
    if (Host())
        Host()->EndEventLogUpdate();
}

TAlarmList::TAlarmList() : FClearThreshold(static_cast<std::uint8_t>(GetAppConfig().GetClearUnacknowledgedAlarms())) {}

// A registration is withdrawn only where it still names this list, so a list registered in its
// place stays in use.
TAlarmList::~TAlarmList()
{
    if (GetEventAlarmList() == this)
        SetEventAlarmList(nullptr);
    if (&GetAlarmList() == this)
        SetAlarmList(nullptr);
}

std::unique_ptr<ISystemAlarm> TAlarmList::CreateSystemAlarm(TRps& rps, int alarmId)
{
    return std::make_unique<TSystemAlarm>(rps, alarmId);
}

void TAlarmList::MarkChanged(TRps& rps)
{
    // Emplace keeps one entry per id, so a device with five changed alarms is told once. The key
    // is text, so device 10 comes before device 9.
    FChangedRpss.emplace(QString::number(rps.RpsId), &rps);
}

void TAlarmList::ForgetChangedRps(const TRps& rps)
{
    std::erase_if(FChangedRpss, [&rps](const auto& entry) { return entry.second == &rps; });
}

void TAlarmList::Add(TAlarm& alarm, bool notify)
{
    // The lists take the alarm before anyone is told, so a listener that looks it up finds it.
    // There is no check for a second Add of the same alarm.
    FAlarms.push_back(&alarm);
    FByHandle[alarm.EventAlarmHandle()] = &alarm;
    if (TRpsAlarmList* list = RpsListOf(alarm))
        list->AddAlarm(alarm);
    MarkChanged(alarm.Rps());
    // A false notify silences only the notifier; the rectifier window and the views are told
    // either way.
    if (notify && Notifier())
        Notifier()->AlarmActivated(alarm);
    if (FRectifierForm)
        FRectifierForm->AlarmAdded(alarm);
    // A copy is walked, since a view may register or unregister one while it is being told, which
    // would invalidate the iterators of FAlarmForms.
    for (IAlarmView* view : std::vector(FAlarmForms))
        view->AlarmAdded(alarm);
}

void TAlarmList::Remove(TAlarm& alarm)
{
    // Unlisted first, so listeners no longer find the alarm here, though the object has to live
    // until they have been told.
    Forget(alarm);
    MarkChanged(alarm.Rps());
    if (Notifier())
        Notifier()->AlarmRemoved(alarm);
    if (FRectifierForm)
        FRectifierForm->AlarmRemoved(alarm);
    for (IAlarmView* view : std::vector(FAlarmForms))
        view->AlarmRemoved(alarm);
}

void TAlarmList::Forget(TAlarm& alarm)
{
    std::erase(FAlarms, &alarm);
    // The handle has to be the one Add saw, or the index would keep a pointer to the alarm after
    // it is gone.
    FByHandle.erase(alarm.EventAlarmHandle());
    if (TRpsAlarmList* list = RpsListOf(alarm))
        list->RemoveAlarm(alarm);
}

void TAlarmList::AlarmChanged(TAlarm& alarm, bool notify)
{
    MarkChanged(alarm.Rps());
    if (notify && Notifier())
        Notifier()->AlarmChanged(alarm);
    if (FRectifierForm)
        FRectifierForm->AlarmChanged(alarm);
    for (IAlarmView* view : std::vector(FAlarmForms))
        view->AlarmChanged(alarm);
}

void TAlarmList::BeginUpdate()
{
    if (FUpdateDepth++ > 0)
        return;
    // The batch starts with no changed devices, so a change made outside a batch does not count as
    // part of it.
    FChangedRpss.clear();
    if (Notifier())
        Notifier()->BeginUpdate();
    if (Host())
        Host()->BeginEventLogUpdate();
    for (IAlarmView* view : std::vector(FAlarmForms))
        view->BeginAlarmBatch();
}

void TAlarmList::EndUpdate()
{
    // An EndUpdate without its BeginUpdate has nothing to finish.
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    // During shutdown the devices, the views and the host are left alone, and only the notifier's
    // batch is closed.
    if (!AlarmsApplicationShuttingDown()) {
        // Read before the exchange empties the map; the views and the indicators need it
        // afterwards.
        const bool changed = !FChangedRpss.empty();
        // Observers may change alarms again: the devices of this batch are taken out first.
        const std::map<QString, TRps*> changedRpss = std::exchange(FChangedRpss, {});
        // The depth is already 0 here, so an observer that opens a batch runs a full one of its
        // own.
        for (const auto& [key, rps] : changedRpss)
            rps->NotifyAlarmsChanged();
        for (IAlarmView* view : std::vector(FAlarmForms))
            view->EndAlarmBatch(changed);
        if (Host()) {
            if (changed)
                Host()->UpdateAlarmIndicators();
            Host()->EndEventLogUpdate();
        }
    }
    EndNotifierBatch();
}

void TAlarmList::EndNotifierBatch()
{
    if (!Notifier())
        return;
    try {
        Notifier()->EndUpdate();
    } catch (const std::exception& e) {
        // Taken before the report, which rewrites the message's dump.
        const QString text = NotifierFailureText(e);
        ReportCurrentException();
        ShowErrorBox(text);
    }
}

bool TAlarmList::Contains(const TAlarm& alarm) const
{
    return std::find(FAlarms.begin(), FAlarms.end(), &alarm) != FAlarms.end();
}

int TAlarmList::CountActive(std::initializer_list<int> severities) const
{
    return static_cast<int>(std::count_if(FAlarms.begin(), FAlarms.end(), [&severities](const TAlarm* alarm) {
        return alarm->IsActive() && std::find(severities.begin(), severities.end(), alarm->Severity()) != severities.end();
    }));
}

int TAlarmList::GetAcknowledgedCount() const
{
    return static_cast<int>(std::count_if(FAlarms.begin(), FAlarms.end(), [](const TAlarm* alarm) {
        return alarm->Acknowledged() && !alarm->Masked();
    }));
}

int TAlarmList::GetUnacknowledgedCount() const
{
    return static_cast<int>(std::count_if(FAlarms.begin(), FAlarms.end(), [](const TAlarm* alarm) {
        return !alarm->Acknowledged() && !alarm->Masked();
    }));
}

void TAlarmList::RegisterAlarmForm(IAlarmView* view)
{
    FAlarmForms.push_back(view);
}

void TAlarmList::UnregisterAlarmForm(IAlarmView* view)
{
    std::erase(FAlarmForms, view);
}

IEventAlarm* TAlarmList::FindListedAlarm(std::uint64_t handle)
{
    auto it = FByHandle.find(handle);
    return it == FByHandle.end() ? nullptr : it->second;
}

IEventAlarm* TAlarmList::AsEventAlarm(TSystemAlarm* alarm)
{
    return alarm;
}

TAlarmList& GetGlobalAlarmList()
{
    if (!Instance())
        Instance() = new TAlarmList;
    return *Instance();
}

void FreeGlobalAlarmList()
{
    // The destructor also withdraws the list's registrations, so UseAlarmList has to be called
    // again before the framework knows the new one.
    delete std::exchange(Instance(), nullptr);
}

void UseAlarmList()
{
    TAlarmList& list = GetGlobalAlarmList();
    SetAlarmList(&list);
    SetEventAlarmList(&list);
    RegisterNodeAlarmBehaviourClass();
}

}  // namespace ovd
