#include "devices/belko/BelkoAlarmStates.h"

#include "core/Format.h"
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

TBelkoAlarmState::TBelkoAlarmState(TMiniRps& rps, TBelkoAlarmTable table, int number, QString name)
    : TMiniElement(rps), Table(table), Number(number), Name(std::move(name))
{
}

TBelkoAlarmState::~TBelkoAlarmState()
{
    TBelkoAlarmState::DestroyMibObjects();
}

void TBelkoAlarmState::MibSpecAvailable()
{
    const QList<int> cell{Number};
    const QString led = TableItem(Table, "c", "LED-Mapping");
    const QString relay = TableItem(Table, "c", "Relay-Mapping");
    const QString relay2 = TableItem(Table, "c", "Relay-Mapping-2");
    const QString active = TableItem(Table, "r", "Active");
    if (IsSlave()) {
        // Polled only while the slave is present (Config1Changed).
        PresentObject = GetMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("ci-Slave-%1-Present").arg(Table - btSlave1 + 1));
        RegisterConfig1Object(PresentObject);
        LedMapping = GetTableMibObject(MibObjectClassOf<TMibObject>(), led, cell, 1);
        RelayMapping = GetTableMibObject(MibObjectClassOf<TMibObject>(), relay, cell, 1);
        RelayMapping2 = GetTableMibObject(MibObjectClassOf<TMibObject>(), relay2, cell, 1);
        Active = GetRealTimeTableMibObject(MibObjectClassOf<TMibObject>(), active, cell, 1);
        Polled = false;
    } else {
        LedMapping = CreateConfigTableObject(led, cell, 1);
        RelayMapping = CreateConfigTableObject(relay, cell, 1);
        RelayMapping2 = CreateConfigTableObject(relay2, cell, 1);
        Active = CreateRealTimeTableObject(active, cell, 1);
        RegisterRealTime2Object(Active);
    }
    const QString threshold = BelkoAlarmThresholdName(Table, Number);
    if (!threshold.isEmpty() && HasMibObject(threshold))
        Threshold = CreateEditableObject(threshold);
}

bool TBelkoAlarmState::IsPresent() const
{
    return !PresentObject || (PresentObject->GetValueIsSet() && PresentObject->GetIntegerValue() == 20);
}

void TBelkoAlarmState::Register(bool polled)
{
    for (TMibObject* mapping : {LedMapping, RelayMapping, RelayMapping2}) {
        if (polled)
            RegisterConfig2Object(mapping);
        else
            UnregisterConfig2Object(mapping);
    }
    if (polled)
        RegisterRealTime2Object(Active);
    else
        UnregisterRealTime2Object(Active);
    Polled = polled;
}

void TBelkoAlarmState::Config1Changed()
{
    if (IsSlave() && LedMapping && IsPresent() != Polled)
        Register(IsPresent());
}

void TBelkoAlarmState::DestroyMibObjects()
{
    if (IsSlave()) {
        if (Polled)
            Register(false);
        if (PresentObject)
            Rps.UnregisterPolledObject(kPollConfig1, PresentObject);
    } else {
        for (TMibObject* mapping : {LedMapping, RelayMapping, RelayMapping2})
            if (mapping)
                UnregisterConfig2Object(mapping);
        if (Active)
            UnregisterRealTime2Object(Active);
    }
    if (Threshold) {
        UnregisterConfig2Object(Threshold);
        if (Rps.PendingChangeElement)
            Rps.PendingChangeElement->RemoveEditableObject(*Threshold);
    }
    for (TMibObject** obj : {&PresentObject, &LedMapping, &RelayMapping, &RelayMapping2, &Active, &Threshold})
        ReleaseMibObject(*obj);
    Polled = false;
}

// ---- the tables

TBelkoAlarmCollection::~TBelkoAlarmCollection()
{
    TBelkoAlarmCollection::DestroyMibObjects();
}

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
        for (int number = 1; number <= count; ++number) {
            // A number the enumeration skips still has its entry, so that positions and alarm
            // numbers stay equal; it has no name.
            const TEnumValue* value = alarms->FindValue(number);
            States.push_back(
                std::make_unique<TBelkoAlarmState>(Rps, table, number, value ? value->GetDisplayName() : QString()));
            Tables[t].push_back(States.back().get());
        }
    }
    Built = true;
}

void TBelkoAlarmCollection::MibSpecAvailable()
{
    if (!Built)
        Build();
    for (auto& state : States)
        state->MibSpecAvailable();
}

void TBelkoAlarmCollection::Config1Changed()
{
    for (auto& state : States)
        state->Config1Changed();
}

void TBelkoAlarmCollection::DestroyMibObjects()
{
    if (!Built)
        return;
    States.clear();
    for (auto& table : Tables)
        table.clear();
    Built = false;
}

}  // namespace ovd
