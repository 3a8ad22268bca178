#include "devices/belko/BelkoAlarmStates.h"

#include "core/Format.h"
#include "core/KeptOnce.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpec.h"

namespace ovd {
namespace {

// The infix of each table's items: "cat-LED-Mapping", "camt-LED-Mapping", "cas1t-LED-Mapping".
const char* const kTableInfixes[kBelkoAlarmTableCount] = {"at", "amt", "as1t", "as2t", "as3t"};

QString TableItem(TBelkoAlarmTable table, const char* prefix, const char* item)
{
    return QStringLiteral("%1%2-%3").arg(QLatin1String(prefix), QLatin1String(kTableInfixes[table]),
                                         QLatin1String(item));
}

}  // namespace

QString BelkoAlarmThresholdName(TBelkoAlarmTable table, int number)
{
    static const char* const kSystem[] = {"ca-Low-Float-Threshold", "ca-Low-Load-Threshold",
                                          "ca-High-Float-Threshold", "ca-High-Load-Threshold",
                                          "ca-High-Current-Threshold"};
    static const char* const kMaster[] = {"cam-Batt-Temp-Threshold", "cam-Aux-Temp-Threshold",
                                          "cam-High-AC-Volts-Threshold", "cam-Low-AC-Volts-Threshold"};
    // Each slave's, after its prefix "cas1-", "cas2-" or "cas3-".
    static const char* const kSlave[] = {"High-Volts-Threshold", "Low-Volts-Threshold",   "Temp-1-Threshold",
                                         "Temp-2-Threshold",     "High-AC-Volts-Threshold", "Low-AC-Volts-Threshold"};
    constexpr int kMasterFirst = 18;
    constexpr int kSlaveFirst = 17;
    switch (table) {
    case btSystem:
        return number >= 1 && number <= 5 ? QString::fromLatin1(kSystem[number - 1]) : QString();
    case btMaster:
        return number >= kMasterFirst && number < kMasterFirst + 4 ? QString::fromLatin1(kMaster[number - kMasterFirst])
                                                                   : QString();
    default:
        if (number < kSlaveFirst || number >= kSlaveFirst + 6)
            return QString();
        return QStringLiteral("cas%1-%2").arg(table - btSlave1 + 1).arg(QLatin1String(kSlave[number - kSlaveFirst]));
    }
}

// ---- one entry

bool TBelkoAlarmState::IsPresent() const
{
    return !PresentObject || (PresentObject->GetValueIsSet() && PresentObject->GetIntegerValue() == 20);
}

// ---- the tables

TBelkoAlarmCollection::~TBelkoAlarmCollection()
{
    TBelkoAlarmCollection::DestroyMibObjects();
}

// A device has about a hundred entries.
static_assert(sizeof(void*) != 8 || sizeof(TBelkoAlarmState) <= 64);

void TBelkoAlarmCollection::Build()
{
    for (int t = 0; t < kBelkoAlarmTableCount; ++t) {
        const auto table = static_cast<TBelkoAlarmTable>(t);
        const QString item = TableItem(table, "c", "Alarm");
        if (!Rps.MibSpec->HasMibTableColumn(item)) {
            // Without its table the controller has no such alarms; as a single item it would
            // leave every alarm of the table unseen.
            if (Rps.MibSpec->HasMibComponent(item))
                throw EMibSpecError(
                    Format("The interface %s has \"%s\" as a single item, not a table column", {Rps.MibSpec->FileName, item}));
            continue;
        }
        // The enumeration is the column's, whichever cell is made to reach it.
        const std::unique_ptr<TMibObject> cell = Rps.MibSpec->CreateTableCell(item, {1});
        const TMibEnumeratedType* alarms = cell->GetSpec()->GetEnumeratedType();
        const int count = alarms ? alarms->GetValueCount() : 0;
        Tables[t].reserve(static_cast<size_t>(count));
        for (int number = 1; number <= count; ++number) {
            // A number the enumeration skips still has its entry, so that positions and alarm
            // numbers stay equal; it has no name.
            const TEnumValue* value = alarms->FindValue(number);
            Tables[t].emplace_back(table, number, KeptOnce(value ? value->GetDisplayName() : QString()));
        }
    }
    Built = true;
}

void TBelkoAlarmCollection::Bind(TBelkoAlarmState& state)
{
    if (state.IsSlave()) {
        // Its cells come with the slave (Config1Changed).
        state.PresentObject = GetMibObject(MibObjectClassOf<TMibObject>(),
                                           QStringLiteral("ci-Slave-%1-Present").arg(state.GetTable() - btSlave1 + 1));
        RegisterConfig1Object(state.PresentObject);
        state.Polled = false;
    } else {
        const QList<int> cell{state.Number};
        state.LedMapping = CreateConfigTableObject(TableItem(state.GetTable(), "c", "LED-Mapping"), cell, 1);
        state.RelayMapping = CreateConfigTableObject(TableItem(state.GetTable(), "c", "Relay-Mapping"), cell, 1);
        state.RelayMapping2 = CreateConfigTableObject(TableItem(state.GetTable(), "c", "Relay-Mapping-2"), cell, 1);
        state.Active = CreateRealTimeTableObject(TableItem(state.GetTable(), "r", "Active"), cell, 1);
        RegisterRealTime2Object(state.Active);
    }
    const QString threshold = BelkoAlarmThresholdName(state.GetTable(), state.Number);
    if (!threshold.isEmpty() && HasMibObject(threshold))
        state.Threshold = CreateEditableObject(threshold);
}

void TBelkoAlarmCollection::MakeSlaveCells(TBelkoAlarmState& state)
{
    const QList<int> cell{state.Number};
    const TMibObjectClass& plain = MibObjectClassOf<TMibObject>();
    state.LedMapping = GetTableMibObject(plain, TableItem(state.GetTable(), "c", "LED-Mapping"), cell, 1);
    state.RelayMapping = GetTableMibObject(plain, TableItem(state.GetTable(), "c", "Relay-Mapping"), cell, 1);
    state.RelayMapping2 = GetTableMibObject(plain, TableItem(state.GetTable(), "c", "Relay-Mapping-2"), cell, 1);
    state.Active = GetRealTimeTableMibObject(plain, TableItem(state.GetTable(), "r", "Active"), cell, 1);
}

void TBelkoAlarmCollection::Register(TBelkoAlarmState& state, bool polled)
{
    for (TMibObject* mapping : {state.LedMapping, state.RelayMapping, state.RelayMapping2}) {
        if (polled)
            RegisterConfig2Object(mapping);
        else
            UnregisterConfig2Object(mapping);
    }
    if (polled)
        RegisterRealTime2Object(state.Active);
    else
        UnregisterRealTime2Object(state.Active);
    state.Polled = polled;
}

void TBelkoAlarmCollection::MibSpecAvailable()
{
    if (!Built)
        Build();
    for (auto& table : Tables)
        for (TBelkoAlarmState& state : table)
            Bind(state);
}

void TBelkoAlarmCollection::Config1Changed()
{
    for (auto& table : Tables)
        for (TBelkoAlarmState& state : table) {
            if (!state.IsSlave() || state.IsPresent() == state.Polled)
                continue;
            // Once made, a slave's cells stay while it is absent: its page keeps their last values.
            if (!state.LedMapping)
                MakeSlaveCells(state);
            Register(state, state.IsPresent());
        }
}

void TBelkoAlarmCollection::Release(TBelkoAlarmState& state)
{
    if (state.IsSlave()) {
        if (state.Polled)
            Register(state, false);
        if (state.PresentObject)
            Rps.UnregisterPolledObject(kPollConfig1, state.PresentObject);
    } else {
        for (TMibObject* mapping : {state.LedMapping, state.RelayMapping, state.RelayMapping2})
            if (mapping)
                UnregisterConfig2Object(mapping);
        if (state.Active)
            UnregisterRealTime2Object(state.Active);
    }
    if (state.Threshold) {
        UnregisterConfig2Object(state.Threshold);
        if (Rps.PendingChangeElement)
            Rps.PendingChangeElement->RemoveEditableObject(*state.Threshold);
    }
    for (TMibObject** obj : {&state.PresentObject, &state.LedMapping, &state.RelayMapping, &state.RelayMapping2,
                             &state.Active, &state.Threshold})
        ReleaseMibObject(*obj);
    state.Polled = false;
}

void TBelkoAlarmCollection::DestroyMibObjects()
{
    if (!Built)
        return;
    for (auto& table : Tables) {
        for (TBelkoAlarmState& state : table)
            Release(state);
        table.clear();
    }
    Built = false;
}

}  // namespace ovd
