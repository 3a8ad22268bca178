/*
 * Watches each string's measurement times and records a set of lifetime values when one changes.
 * The container passes poll events to one manager per string; a manager that sees a new time has
 * the container start reads for that string, its blocs and the battery. Each reader fetches its
 * values in one command and queues a database row on success. The string's row, once accepted,
 * calls back to its manager, which only then moves its marks, so a failed read is repeated.
 * Readers and their lists are let go outside the completion of a read.
 */
#include "devices/morra/MorraLifeTime.h"

#include "core/DateTime.h"
#include "db/EventLogContext.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/ShellState.h"
#include "devices/morra/MorraClock.h"
#include "devices/morra/MorraParts.h"
#include "mib/MibObject.h"
#include "platform/Messages.h"
#include "polling/OvdCommands.h"

#include <QTimer>

#include <algorithm>

namespace ovd {
namespace {

void PostDataLogChanged(int rpsId)
{
    if (IsApplicationClosing())
        return;
    if (IDBMainWindow* window = GetDBMainWindow())
        PostUnlessShuttingDown(window->MainWindowHandle(), WM_DATA_LOG_CHANGED, static_cast<WParam>(rpsId));
}

// The polled measurement time as the unit counts it; -1 before it was read.
int PolledStamp(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() ? static_cast<int>(obj->GetCardinalValue()) : -1;
}

}  // namespace

// Releases no objects itself: ValueFields is virtual, and here the derived class's list can no
// longer be reached. The derived destructors therefore call DestroyMibObjects while their own
// fields still exist.
TMorraLifeTimeElement::~TMorraLifeTimeElement() = default;

void TMorraLifeTimeElement::DestroyMibObjects()
{
    // Emptied before the objects it was filled with are released, so it never holds pointers to
    // released ones.
    if (Values)
        Values->Clear();
    for (TMibObject** obj : ValueFields())
        ReleaseMibObject(*obj);
}

TMibObject* TMorraLifeTimeElement::MakeValue(const QString& name, const QList<int>& indexes)
{
    return indexes.isEmpty() ? CreateRealTimeObject(name)
                             : CreateRealTimeTableObject(name, indexes, static_cast<int>(indexes.size()));
}

int TMorraLifeTimeElement::IntegerOf(const TMibObject* obj) const
{
    // A value that was not read is stored as 0.
    return obj && obj->GetValueIsSet() ? obj->GetIntegerValue() : 0;
}

void TMorraLifeTimeElement::UploadValues()
{
    // EstimatedCapacity stands for all the fields, since an element makes its objects together;
    // null means there is nothing to read yet.
    if (!IsInstalled() || Reading || !EstimatedCapacity || !GetDBQueuer().IsDatabaseReady())
        return;
    // One left behind by a read the engine dropped may still be referred to: it is filled again.
    if (!Values)
        Values = std::make_unique<TMibObjectList>();
    Values->Clear();
    for (TMibObject** obj : ValueFields())
        Values->Add(*obj, true);
    auto command = std::make_unique<TCGetObjectList>(*Values);
    command->SessionKind = skAnySession;
    // A reader can be destroyed before its command answers, so the callbacks check the token
    // before using it.
    const std::weak_ptr<int> life = FLife.Watch();
    command->SetOnSuccess([this, life](TCommandHandle) {
        if (!life.expired())
            ReadEnded(true);
    });
    command->SetOnFailure([this, life](TCommandHandle, const QString&) {
        if (!life.expired())
            ReadEnded(false);
    });
    Reading = true;
    Handle = Rps.AddCommand(std::move(command));
}

void TMorraLifeTimeElement::ReleaseIdleValues()
{
    if (IsIdle())
        Values.reset();
}

void TMorraLifeTimeElement::ReadEnded(bool succeeded)
{
    // Both are cleared before ReadOver, because a bloc's ReadOver asks whether every reader is
    // idle, this one included.
    Reading = false;
    Handle = 0;
    if (succeeded) {
        StoreValues();
        // Announced after the row was handed to the database queue, and only for a read that
        // succeeded.
        Rps.NotifyValuesChanged();
        PostDataLogChanged(Rps.RpsId);
    }
    // Runs after a failed read as well, or one failing bloc would keep its string's readers from
    // being released.
    ReadOver();
}

void TMorraLifeTimeBatteryElement::MibSpecAvailable()
{
    EstimatedCapacity = MakeValue(QStringLiteral("rsb-Battery-Estimated-Capacity"));
    PreciseCapacity = MakeValue(QStringLiteral("rsb-Battery-Precise-Capacity"));
    StateOfHealth = MakeValue(QStringLiteral("rsb-Battery-State-Of-Health"));
}

void TMorraLifeTimeBatteryElement::StoreValues()
{
    // The battery's row carries no measurement times, unlike those of the strings and blocs.
    GetDBQueuer().AddBatteryLifetimeEntry(Rps.RpsId, IntegerOf(EstimatedCapacity), NowDateTime(),
                                          IntegerOf(PreciseCapacity), IntegerOf(StateOfHealth));
}

void TMorraLifeTimeBlocElement::UploadValues()
{
    // The base makes the same checks, but here they also keep objects from being made for a bloc
    // that is not installed or while the database is away.
    if (Reading || !IsInstalled() || !GetDBQueuer().IsDatabaseReady())
        return;
    // Made at the first read rather than when the interface loads; a reader still held from an
    // earlier read uses its objects again.
    if (!EstimatedCapacity) {
        const QList<int> cell{String, Bloc};
        EstimatedCapacity = MakeValue(QStringLiteral("rbvv-Bloc-Estimated-Capacity"), cell);
        PreciseCapacity = MakeValue(QStringLiteral("rbvv-Bloc-Precise-Capacity"), cell);
        StateOfHealth = MakeValue(QStringLiteral("rbvv-Bloc-State-Of-Health"), cell);
    }
    TMorraLifeTimeElement::UploadValues();
}


void TMorraLifeTimeBlocElement::ReadOver()
{
    // This still runs inside the reader's own completion, so the owner may only queue the release
    // and not delete the reader here.
    Owner.BlocReadOver();
}

void TMorraLifeTimeBlocElement::StoreValues()
{
    // The unit gives measurement times per string, so a bloc's row takes its times from the owning
    // string's objects.
    GetDBQueuer().AddBlocLifetimeEntry(
        Rps.RpsId, String, NowDateTime(), Bloc,
        Owner.MeasuredValues(IntegerOf(EstimatedCapacity), IntegerOf(PreciseCapacity), IntegerOf(StateOfHealth)));
}

TMorraLifeTimeStringElement::TMorraLifeTimeStringElement(TMorraParts& morra, int string)
    : TMorraLifeTimeElement(morra), String(string)
{
}

TMorraLifeTimeStringElement::~TMorraLifeTimeStringElement()
{
    // Makes DestroyMibObjects pass over the blocs, which release their own objects when the vector
    // is destroyed.
    FDestroying = true;
    TMorraLifeTimeStringElement::DestroyMibObjects();
}

void TMorraLifeTimeStringElement::MibSpecAvailable()
{
    const QList<int> cell{String};
    EstimatedCapacity = MakeValue(QStringLiteral("rssv-String-Estimated-Capacity"), cell);
    PreciseCapacity = MakeValue(QStringLiteral("rssv-String-Precise-Capacity"), cell);
    StateOfHealth = MakeValue(QStringLiteral("rssv-String-State-Of-Health"), cell);
    // The times are read again in the same command as the values, so a row's values and times come
    // from one read and not from the manager's earlier poll.
    StateOfHealthTime = MakeValue(QStringLiteral("rssv-State-Of-Health-Time"), cell);
    EstimatedCapacityTime = MakeValue(QStringLiteral("rssv-Estimated-Capacity-Time"), cell);
    PreciseCapacityTime = MakeValue(QStringLiteral("rssv-Precise-Capacity-Time"), cell);
}

void TMorraLifeTimeStringElement::DestroyMibObjects()
{
    TMorraLifeTimeElement::DestroyMibObjects();
    if (!FDestroying)
        for (const auto& bloc : Blocs)
            bloc->DestroyMibObjects();
}

void TMorraLifeTimeStringElement::UploadValues()
{
    // Queues the string's own read ahead of those of its blocs.
    TMorraLifeTimeElement::UploadValues();
    // Nothing is made before the interface is loaded.
    if (!IsInstalled() || !EstimatedCapacity)
        return;
    // All 25 are made whatever the unit has; those not installed drop out in their own
    // UploadValues and stay idle. Readers still held from an earlier read are used again.
    if (Blocs.empty())
        for (int bloc = 1; bloc <= kMorraMaxBlocs; ++bloc)
            Blocs.push_back(std::make_unique<TMorraLifeTimeBlocElement>(Morra, String, bloc, *this));
    for (const auto& bloc : Blocs)
        bloc->UploadValues();
    // None of them may have had anything to read.
    BlocReadOver();
}

void TMorraLifeTimeStringElement::ReleaseIdleBlocs()
{
    // All or none: a single reader whose command is unanswered keeps the whole set, because that
    // command may still refer to its list.
    if (std::all_of(Blocs.begin(), Blocs.end(), [](const auto& bloc) { return bloc->IsIdle(); }))
        Blocs.clear();
}

void TMorraLifeTimeStringElement::BlocReadOver()
{
    // The flag lets at most one release wait in the event loop, however many blocs end their reads
    // in the meantime.
    if (FReleaseQueued || !std::all_of(Blocs.begin(), Blocs.end(), [](const auto& bloc) { return bloc->IsIdle(); }))
        return;
    FReleaseQueued = true;
    // A zero timer fires from the event loop, after the current completion has returned.
    // ReleaseIdleBlocs tests for idleness again, as a new read may have started by then, and the
    // token covers a string destroyed before the timer fires.
    QTimer::singleShot(0, [this, life = FBlocsLife.Watch()] {
        if (life.expired())
            return;
        FReleaseQueued = false;
        ReleaseIdleBlocs();
    });
}

TMorraLifeTimeValues TMorraLifeTimeStringElement::MeasuredValues(int estimated, int precise, int stateOfHealth) const
{
    // An unread time becomes 0; without a clock part the unit's own time is kept unconverted.
    auto converted = [this](const TMibObject* obj) -> TDateTime {
        if (!obj || !obj->GetValueIsSet())
            return 0;
        return Morra.ClockPart() ? Morra.ClockPart()->GetTimeStamp(*obj) : obj->GetDateTimeValue();
    };
    return {.EstimatedCapacity = estimated,
            .PreciseCapacity = precise,
            .SOH = stateOfHealth,
            .EstCapTimeStamp = converted(EstimatedCapacityTime),
            .PrecCapTimeStamp = converted(PreciseCapacityTime),
            .SOHTimeStamp = converted(StateOfHealthTime)};
}

void TMorraLifeTimeStringElement::StoreValues()
{
    const int queued = GetDBQueuer().AddStringLifetimeEntry(
        Rps.RpsId, String, NowDateTime(),
        MeasuredValues(IntegerOf(EstimatedCapacity), IntegerOf(PreciseCapacity), IntegerOf(StateOfHealth)));
    // A negative result means no row was queued. OnStored is then not called, the manager's marks
    // stay, and its next poll asks for the values again.
    if (queued >= 0 && OnStored)
        OnStored();
}

void TMorraLifeTimeStringTimeStampManager::MibSpecAvailable()
{
    // Read at the first comparison, for a string the unit has: a registration does not wait on the
    // database for the strings it lacks.
    StampsLoaded = false;
    const QList<int> cell{String};
    // Separate from the string reader's objects for the same cells: these go into the poll list,
    // those are read only on demand.
    StateOfHealthTime = CreateRealTimeTableObject(QStringLiteral("rssv-State-Of-Health-Time"), cell, 1);
    EstimatedCapacityTime = CreateRealTimeTableObject(QStringLiteral("rssv-Estimated-Capacity-Time"), cell, 1);
    PreciseCapacityTime = CreateRealTimeTableObject(QStringLiteral("rssv-Precise-Capacity-Time"), cell, 1);
}

void TMorraLifeTimeStringTimeStampManager::DestroyMibObjects()
{
    for (TMibObject** obj : {&StateOfHealthTime, &EstimatedCapacityTime, &PreciseCapacityTime}) {
        // Only FollowInstalled puts the objects into the list, so Registered tells whether they
        // have to be taken out.
        if (*obj && Registered)
            UnregisterRealTime2Object(*obj);
        ReleaseMibObject(*obj);
    }
    Registered = false;
}

void TMorraLifeTimeStringTimeStampManager::LoadStamps()
{
    TDBQueuer& db = GetDBQueuer();
    // Stays false when the database is not ready, so the next comparison tries to load again
    // instead of trusting empty stamps.
    StampsLoaded = db.IsDatabaseReady();
    Stamps = StampsLoaded ? db.GetLatestLifetimeStamps(Rps.RpsId, String) : TMorraLifeTimeStamps{};
}

void TMorraLifeTimeStringTimeStampManager::FollowInstalled()
{
    if (!StateOfHealthTime)
        return;
    // Acts only on a change. When the polled string count goes from 2 to 3, the manager of string
    // 3 registers its objects and the others do nothing; going back to 2 takes them out again.
    const bool installed = StringInstalled(String);
    if (installed == Registered)
        return;
    for (TMibObject* obj : {StateOfHealthTime, EstimatedCapacityTime, PreciseCapacityTime}) {
        if (installed)
            RegisterRealTime2Object(obj);
        else
            UnregisterRealTime2Object(obj);
    }
    Registered = installed;
}

void TMorraLifeTimeStringTimeStampManager::CheckTimes()
{
    if (!StringInstalled(String) || !StateOfHealthTime)
        return;
    // A measurement seen while the database is away is recorded once it is back: the stamps move
    // only with what is stored, and are read again first when they could not be read before.
    if (!GetDBQueuer().IsDatabaseReady())
        return;
    if (!StampsLoaded)
        LoadStamps();
    // The unit's raw counts are compared, not converted times, so a new decision about UTC does
    // not look like a new measurement.
    const TMorraLifeTimeStamps polled{.EstimatedCap = PolledStamp(EstimatedCapacityTime),
                                      .PreciseCap = PolledStamp(PreciseCapacityTime),
                                      .SOH = PolledStamp(StateOfHealthTime)};
    // The marks move once the string's values are stored: a read that failed, or whose row the
    // writer refused, is tried again at the next poll instead of losing the measurement.
    if (polled == Stamps || Callback.StringReading(String))
        return;
    // Noted before the read starts, since ValuesStored copies Pending into Stamps. With a stored
    // time of 1000 and a polled one of 2000, Stamps stays at 1000 until the row is queued; if the
    // read fails, the next poll finds the same difference.
    Pending = polled;
    Callback.StringTimesChanged(String);
}

void TMorraLifeTimeStringTimeStampManager::ValuesStored()
{
    Stamps = Pending;
    // On the writer, after the string's row: the main thread does not wait for a commit of its own
    // at every device's first poll.
    GetDBQueuer().SetLatestLifetimeStamps(Rps.RpsId, String, Stamps, true);
}

TMorraLifeTimeLogsContainer::TMorraLifeTimeLogsContainer(TMorraParts& morra) : TMorraElement(morra)
{
    // The index is 0-based and the string number 1-based: slot 0 serves string 1.
    for (int s = 0; s < kMorraMaxStrings; ++s) {
        Managers[static_cast<size_t>(s)] = std::make_unique<TMorraLifeTimeStringTimeStampManager>(morra, s + 1, *this);
        Strings[static_cast<size_t>(s)] = std::make_unique<TMorraLifeTimeStringElement>(morra, s + 1);
        // The raw pointer is valid for as long as the string can call it: Managers is declared
        // before Strings, so the strings are destroyed first.
        Strings[static_cast<size_t>(s)]->OnStored = [manager = Managers[static_cast<size_t>(s)].get()] {
            manager->ValuesStored();
        };
    }
    Battery = std::make_unique<TMorraLifeTimeBatteryElement>(morra);
}

TMorraLifeTimeLogsContainer::~TMorraLifeTimeLogsContainer()
{
    // From here on DestroyMibObjects does nothing; the members release their objects in their own
    // destructors.
    FDestroying = true;
}

void TMorraLifeTimeLogsContainer::MibSpecAvailable()
{
    for (const auto& manager : Managers)
        manager->MibSpecAvailable();
    for (const auto& string : Strings)
        string->MibSpecAvailable();
    Battery->MibSpecAvailable();
}

void TMorraLifeTimeLogsContainer::ForManagers(void (TMorraLifeTimeStringTimeStampManager::*event)())
{
    // Only the managers take part in polling; the string, bloc and battery readers act when a
    // manager reports a change.
    for (const auto& manager : Managers)
        (manager.get()->*event)();
}

void TMorraLifeTimeLogsContainer::Config2Available()
{
    ForManagers(&TMorraLifeTimeStringTimeStampManager::Config2Available);
}

void TMorraLifeTimeLogsContainer::Config2Changed()
{
    ForManagers(&TMorraLifeTimeStringTimeStampManager::Config2Changed);
}

void TMorraLifeTimeLogsContainer::RealTime2Available()
{
    ForManagers(&TMorraLifeTimeStringTimeStampManager::RealTime2Available);
}

void TMorraLifeTimeLogsContainer::RealTime2Changed()
{
    // A poll later than the reads, well outside their completion.
    for (const auto& string : Strings) {
        // Done before the managers look at the times, because their check may start new reads,
        // after which the readers would no longer be idle.
        string->ReleaseIdleBlocs();
        string->ReleaseIdleValues();
    }
    Battery->ReleaseIdleValues();
    ForManagers(&TMorraLifeTimeStringTimeStampManager::RealTime2Changed);
}

void TMorraLifeTimeLogsContainer::LogDatabaseChanged()
{
    ForManagers(&TMorraLifeTimeStringTimeStampManager::LogDatabaseChanged);
}

// The battery's and the blocs' reads too: a read the engine drops unanswered would keep them
// waiting for good.
void TMorraLifeTimeLogsContainer::PollingDisabled()
{
    // Clears Reading but leaves Handle set. A dropped reader can thus start a new read, yet does
    // not count as idle, so its list is kept until a later read ends.
    for (const auto& string : Strings) {
        string->PollingDisabled();
        for (const auto& bloc : string->Blocs)
            bloc->PollingDisabled();
    }
    Battery->PollingDisabled();
}

void TMorraLifeTimeLogsContainer::DestroyMibObjects()
{
    if (FDestroying)
        return;
    for (const auto& manager : Managers)
        manager->DestroyMibObjects();
    for (const auto& string : Strings)
        string->DestroyMibObjects();
    Battery->DestroyMibObjects();
}

bool TMorraLifeTimeLogsContainer::StringReading(int string) const
{
    // String 1 is slot 0. A number outside 1 to 4 makes at() throw instead of reading past the
    // array.
    return Strings.at(static_cast<size_t>(string - 1))->Reading;
}

void TMorraLifeTimeLogsContainer::StringTimesChanged(int string)
{
    Strings.at(static_cast<size_t>(string - 1))->UploadValues();
    // Asked for with every string that changed; when two change in the same poll, the second
    // request does nothing while the first battery read is under way.
    Battery->UploadValues();
}

}  // namespace ovd
