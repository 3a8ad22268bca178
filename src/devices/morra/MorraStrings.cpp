/*
 * Keeps the tree of battery strings and blocs, with their live values and alarms, as large as the
 * unit reports. The tree starts from the last known counts; FollowPolledCounts later adds or
 * removes at the end and then lets each string and bloc make its polled objects. Interface events
 * and alarm reconciling run from the top down. Indexes are 0-based inside the tree, while polled
 * objects and alarm collections are addressed from 1.
 */
#include "devices/morra/MorraStrings.h"

#include "core/Translations.h"
#include "devices/framework/PollingManager.h"
#include "devices/morra/MorraAlarms.h"
#include "devices/morra/MorraParts.h"
#include "mib/MibObject.h"

#include <algorithm>

namespace ovd {
TMorraBloc::TMorraBloc(TMorraParts& morra, int string, int index)
    : TMiniElement(morra),
      BlocAlarms(std::make_unique<TMorraBlocAlarmCollection>(morra, string + 1, index + 1)),
      String(string),
      Index(index)
{
}

TMorraBloc::~TMorraBloc()
{
    TMorraBloc::DestroyMibObjects();
}

void TMorraBloc::MibSpecAvailable()
{
    BlocAlarms->MibSpecAvailable();
}

void TMorraBloc::Config1Available()
{
    // FollowPolledCounts leads here on each run, so the flag keeps the objects from being made a
    // second time.
    if (ObjectsMade || !Rps.MibSpec)
        return;
    // The voltage has the bloc in its name and just the string as index; the other values take
    // both as indexes. For String 1 and Index 4 that is rbvw-Bloc-Voltage-05 at 2, then the
    // capacity and health items at 2, 5.
    MakeRealTime2Objects(*this, {{&Voltage, QStringLiteral("rbvw-Bloc-Voltage-%1").arg(Index + 1, 2, 10, QLatin1Char('0'))}},
                      {String + 1});
    MakeRealTime2Objects(*this,
                      {{&EstimatedCapacity, QStringLiteral("rbvv-Bloc-Estimated-Capacity")},
                       {&StateOfHealth, QStringLiteral("rbvv-Bloc-State-Of-Health")},
                       {&PreciseCapacity, QStringLiteral("rbvv-Bloc-Precise-Capacity")}},
                      {String + 1, Index + 1});
    ObjectsMade = true;
}

void TMorraBloc::DestroyMibObjects()
{
    ReleaseRealTime2Objects(*this, {&Voltage, &EstimatedCapacity, &StateOfHealth, &PreciseCapacity});
    ObjectsMade = false;
    BlocAlarms->DestroyMibObjects();
}

bool TMorraBloc::IsMeasured() const
{
    return GetVoltageValue() != kNotMeasured;
}

int TMorraBloc::GetVoltageValue() const
{
    // A value not polled yet reads the same as the unit's own not-measured mark, so IsMeasured is
    // false for both.
    return Voltage && Voltage->GetValueIsSet() ? Voltage->GetIntegerValue() : kNotMeasured;
}

QString TMorraBloc::GetVoltageText() const
{
    // Only the unit's own mark shows as N/A; an unset object gives its own text, and without an
    // object the text is empty.
    if (Voltage && Voltage->GetValueIsSet() && Voltage->GetIntegerValue() == kNotMeasured)
        return TranslateText(QStringLiteral("N/A"));
    return Voltage ? Voltage->GetValueAsString() : QString();
}

void TMorraBloc::GetActiveAlarms(QList<TAlarm*>& list) const
{
    BlocAlarms->GetActiveAlarms(list);
}

TMorraString::TMorraString(TMorraParts& morra, int index)
    : TMiniElement(morra),
      Morra(morra),
      Index(index),
      StringAlarms(std::make_unique<TMorraStringAlarmCollection>(morra, index + 1))
{
    // The string's own MibSpecAvailable binds them.
    const int blocs = morra.GetBlocsPerString();
    for (int b = 0; b < blocs; ++b)
        Blocs.push_back(std::make_unique<TMorraBloc>(morra, index, b));
}

TMorraString::~TMorraString()
{
    TMorraString::DestroyMibObjects();
    Blocs.clear();
}

void TMorraString::MibSpecAvailable()
{
    StringAlarms->MibSpecAvailable();
    for (const auto& bloc : Blocs)
        bloc->MibSpecAvailable();
}

void TMorraString::DestroyMibObjects()
{
    ReleaseRealTime2Objects(*this, {&Current, &Temperature, &AmpHoursDischarged, &AverageReserveCharge, &WorstReserveCharge,
                                 &AverageReserveTime, &WorstReserveTime, &EstimatedCapacity, &PreciseCapacity,
                                 &StateOfHealth, &EstimatedCapacityTime, &PreciseCapacityTime, &StateOfHealthTime});
    ObjectsMade = false;
    StringAlarms->DestroyMibObjects();
    for (const auto& bloc : Blocs)
        bloc->DestroyMibObjects();
}

void TMorraString::Config1Available()
{
    if (!ObjectsMade && Rps.MibSpec) {
        MakeRealTime2Objects(*this,
                          {{&Current, QStringLiteral("rssv-String-Current")},
                           {&Temperature, QStringLiteral("rssv-String-Temperature")},
                           {&AmpHoursDischarged, QStringLiteral("rssv-String-AmpHours-Discharged")},
                           {&AverageReserveCharge, QStringLiteral("rssv-String-Average-Reserve-Charge")},
                           {&WorstReserveCharge, QStringLiteral("rssv-String-Worst-Reserve-Charge")},
                           {&AverageReserveTime, QStringLiteral("rssv-String-Average-Reserve-Time")},
                           {&WorstReserveTime, QStringLiteral("rssv-String-Worst-Reserve-Time")},
                           {&EstimatedCapacity, QStringLiteral("rssv-String-Estimated-Capacity")},
                           {&PreciseCapacity, QStringLiteral("rssv-String-Precise-Capacity")},
                           {&StateOfHealth, QStringLiteral("rssv-String-State-Of-Health")},
                           {&EstimatedCapacityTime, QStringLiteral("rssv-Estimated-Capacity-Time")},
                           {&PreciseCapacityTime, QStringLiteral("rssv-Precise-Capacity-Time")},
                           {&StateOfHealthTime, QStringLiteral("rssv-State-Of-Health-Time")}},
                          {Index + 1});
        ObjectsMade = true;
    }
    // Outside the check above, because ResizeBlocs may have added blocs after the string's own
    // objects were made; blocs that have theirs return at once.
    for (const auto& bloc : Blocs)
        bloc->Config1Available();
}

// Changes happen at the end only, so each bloc's Index stays equal to its position: going from 24
// to 20 drops indexes 23 to 20, and growing back makes 20 to 23. The answer tells
// FollowPolledCounts whether there is a change to report.
bool TMorraString::ResizeBlocs(int count)
{
    const size_t wanted = static_cast<size_t>(std::clamp(count, 0, kMorraMaxBlocs));
    if (Blocs.size() == wanted)
        return false;
    while (Blocs.size() > wanted) {
        // Its alarms would never be reconciled again.
        Blocs.back()->BlocAlarms->DeactivateAlarms();
        Blocs.pop_back();
    }
    while (Blocs.size() < wanted) {
        Blocs.push_back(std::make_unique<TMorraBloc>(Morra, Index, static_cast<int>(Blocs.size())));
        // A bloc added now has missed the string's MibSpecAvailable, so it is called here; with no
        // interface loaded yet, the string passes it on later.
        if (Rps.MibSpec)
            Blocs.back()->MibSpecAvailable();
    }
    return true;
}

int TMorraString::GetTotalVoltage() const
{
    int total = 0;
    for (const auto& bloc : Blocs) {
        // The not-measured mark is a number too and would be added as a voltage. With no measured
        // bloc the total is 0, which HasMeasuredBloc tells from a real sum.
        if (bloc->IsMeasured())
            total += bloc->GetVoltageValue();
    }
    return total;
}

bool TMorraString::HasMeasuredBloc() const
{
    return std::ranges::any_of(Blocs, [](const auto& bloc) { return bloc->IsMeasured(); });
}

void TMorraString::GetActiveAlarms(QList<TAlarm*>& list) const
{
    StringAlarms->GetActiveAlarms(list);
}

int TMorraString::GetLowestBlocVoltage() const
{
    // Unmeasured blocs drop out of the minimum as long as the mark lies above the real voltages; a
    // string without a measured bloc answers kNotMeasured itself.
    int lowest = TMorraBloc::kNotMeasured;
    for (const auto& bloc : Blocs)
        lowest = std::min(lowest, bloc->GetVoltageValue());
    return lowest;
}

TMorraStrings::TMorraStrings(TMorraParts& morra) : TMorraElement(morra)
{
    const int count = morra.GetNumberOfStrings();
    for (int i = 0; i < count; ++i)
        Strings.push_back(std::make_unique<TMorraString>(morra, i));
    morra.NotifyStructureChanged();
}

TMorraStrings::~TMorraStrings()
{
    TMorraStrings::DestroyMibObjects();
    Strings.clear();
}

void TMorraStrings::MibSpecAvailable()
{
    NumberOfStringsObject = GetMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("csp-Number-of-Strings"));
    RegisterConfig1Object(NumberOfStringsObject);
    BlocsPerStringObject = GetMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("csp-Blocs-Per-String"));
    RegisterConfig1Object(BlocsPerStringObject);
    for (const auto& string : Strings)
        string->MibSpecAvailable();
}

void TMorraStrings::DestroyMibObjects()
{
    for (const auto& string : Strings)
        string->DestroyMibObjects();
    for (TMibObject** obj : {&NumberOfStringsObject, &BlocsPerStringObject}) {
        // Taken off the configuration poll before the release, so the poll does not keep a
        // released object.
        if (*obj)
            Rps.UnregisterPolledObject(kPollConfig1, *obj);
        ReleaseMibObject(*obj);
    }
}

void TMorraStrings::Config2Available()
{
    // The tree may differ from the polled count until FollowPolledCounts has run: with 4 strings
    // made and 3 reported the fourth is left out, and with 2 made and 4 reported the index stays
    // within the list.
    const int polled = std::min(GetCount(), Morra.GetNumberOfStrings());
    for (int i = 0; i < polled; ++i)
        Strings[static_cast<size_t>(i)]->Config2Available();
}

void TMorraStrings::ReconcileAlarms()
{
    const int polled = std::min(GetCount(), Morra.GetNumberOfStrings());
    for (int i = 0; i < polled; ++i) {
        const TMorraString& string = *Strings[static_cast<size_t>(i)];
        string.StringAlarms->Reconcile();
        for (const auto& bloc : string.Blocs)
            bloc->BlocAlarms->Reconcile();
    }
}

// Fills a flat table, bloc by bloc across the strings: with 4 strings at most, bloc Index 2 of
// string Index 1 lands at 2 * 4 + 1 = 9, and that string's own state at 101. Entries of strings or
// blocs that do not exist are not written, so their content is up to the caller.
void TMorraStrings::GetAlarmStates(std::array<std::uint8_t, 104>& states) const
{
    for (const auto& string : Strings) {
        const auto s = static_cast<size_t>(string->Index);
        states[100 + s] = static_cast<std::uint8_t>(string->StringAlarms->GetWorstState());
        for (const auto& bloc : string->Blocs)
            states[static_cast<size_t>(bloc->Index) * kMorraMaxStrings + s] =
                static_cast<std::uint8_t>(bloc->BlocAlarms->GetWorstState());
    }
}

void TMorraStrings::FollowPolledCounts()
{
    const auto strings = static_cast<size_t>(Morra.GetNumberOfStrings());
    const int blocs = Morra.GetBlocsPerString();
    bool changed = Strings.size() != strings;
    while (Strings.size() > strings) {
        // Its alarms and its blocs' would never be reconciled again.
        TMorraString& last = *Strings.back();
        last.StringAlarms->DeactivateAlarms();
        for (const auto& bloc : last.Blocs)
            bloc->BlocAlarms->DeactivateAlarms();
        Strings.pop_back();
    }
    while (Strings.size() < strings) {
        Strings.push_back(std::make_unique<TMorraString>(Morra, static_cast<int>(Strings.size())));
        if (Rps.MibSpec)
            Strings.back()->MibSpecAvailable();
    }
    // ResizeBlocs stands first in the condition so that it runs for each string; the other way
    // round, an earlier change would short-circuit the call.
    for (const auto& string : Strings)
        changed = string->ResizeBlocs(blocs) || changed;
    // Runs even without a change, since strings built from saved counts still have to make their
    // objects after the first configuration read.
    for (const auto& string : Strings)
        string->Config1Available();
    // Told once and last, so that observers find the strings and blocs already in place.
    if (changed)
        Morra.StructureChanged();
}

}  // namespace ovd
