/*
 * Builds a Belko's alarm tables from the interface's enumerations and binds each entry to its
 * mapping cells, active flag and threshold. MibSpecAvailable builds the entries once and binds
 * them, and Config1Changed then makes and registers a slave's cells according to its presence
 * item, so it needs the first read of configuration list 1 to have come in. DestroyMibObjects
 * undoes both, so that the next specification starts from empty tables. Entry names live in one
 * store shared by all devices, and thresholds in slots of the collection, which keeps an entry
 * small.
 */
#include "devices/belko/BelkoAlarmStates.h"

#include "core/Format.h"
#include "devices/framework/PollingManager.h"
#include "devices/mini/MiniPendingChangeElement.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibEnumeratedType.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpec.h"

#include <deque>
#include <map>
#include <mutex>

namespace ovd {
namespace {

// The infix of each table's items: "cat-LED-Mapping", "camt-LED-Mapping", "cas1t-LED-Mapping".
const char* const kTableInfixes[kBelkoAlarmTableCount] = {"at", "amt", "as1t", "as2t", "as3t"};

// Prefix "c" with item "Alarm" gives "cat-Alarm" for the system and "cas1t-Alarm" for the first
// slave; prefix "r" with "Active" gives "rat-Active" for the system.
QString TableItem(TBelkoAlarmTable table, const char* prefix, const char* item)
{
    return QStringLiteral("%1%2-%3").arg(QLatin1String(prefix), QLatin1String(kTableInfixes[table]),
                                         QLatin1String(item));
}

// The numbers of the first entry with a threshold: the system's table's thresholds start at 1.
constexpr int kMasterFirstThreshold = 18;
constexpr int kSlaveFirstThreshold = 17;
// With the first numbers above, the entries with a threshold are 1 to 5 in the system's table, 18
// to 21 in the master's and 17 to 22 in a slave's. The name arrays below must have exactly these
// lengths.
constexpr int kSystemThresholds = 5;
constexpr int kMasterThresholds = 4;
constexpr int kSlaveThresholds = 6;

// The entries' names, each kept once for every device, by their place; the places fit the
// entries' 16 bits.
class TAlarmNames {
public:
    // A new name gets the current length of FNames as its place, so the first is 0 and the second
    // 1; asking for the first again adds nothing and returns 0. The map and the deque must grow
    // together under the lock, or a place would no longer lead to its name.
    std::uint16_t Keep(const QString& name)
    {
        const std::lock_guard lock(FGuard);
        const auto [at, added] = FPlaces.try_emplace(name, static_cast<std::uint16_t>(FNames.size()));
        if (added) {
            if (FNames.size() > 0xFFFF)
                throw Exception("Too many distinct alarm names");
            FNames.push_back(name);
        }
        return at->second;
    }
    const QString& At(std::uint16_t place)
    {
        // A concurrent Keep may be changing the deque's own bookkeeping, so the lookup needs the
        // lock. The name it finds does not move when more are appended, so the reference may be
        // used after the lock is gone.
        const std::lock_guard lock(FGuard);
        return FNames[place];
    }

private:
    std::mutex FGuard;
    std::map<QString, std::uint16_t> FPlaces;
    // Never shrinks, so that a name's reference stays good.
    std::deque<QString> FNames;
};

TAlarmNames& AlarmNames()
{
    // Deliberately not deleted: an entry that outlives other static objects at program exit can
    // still ask for its name.
    static auto* names = new TAlarmNames;
    return *names;
}

}  // namespace

// Numbers count from 1, as the entries do, and the order in each array is the order of the entry
// numbers. Number 18 of the master's table gives "cam-Batt-Temp-Threshold"; number 19 of btSlave2
// has index 2 and gives "cas2-Temp-1-Threshold". A number outside the table's range gives an empty
// string.
QString BelkoAlarmThresholdName(TBelkoAlarmTable table, int number)
{
    static const char* const kSystem[kSystemThresholds] = {"ca-Low-Float-Threshold", "ca-Low-Load-Threshold",
                                                           "ca-High-Float-Threshold", "ca-High-Load-Threshold",
                                                           "ca-High-Current-Threshold"};
    static const char* const kMaster[kMasterThresholds] = {"cam-Batt-Temp-Threshold", "cam-Aux-Temp-Threshold",
                                                           "cam-High-AC-Volts-Threshold", "cam-Low-AC-Volts-Threshold"};
    // Each slave's, after its prefix "cas1-", "cas2-" or "cas3-".
    static const char* const kSlave[kSlaveThresholds] = {"High-Volts-Threshold", "Low-Volts-Threshold",
                                                         "Temp-1-Threshold",     "Temp-2-Threshold",
                                                         "High-AC-Volts-Threshold", "Low-AC-Volts-Threshold"};
    switch (table) {
    case btSystem:
        return number >= 1 && number <= kSystemThresholds ? QString::fromLatin1(kSystem[number - 1]) : QString();
    case btMaster:
        return number >= kMasterFirstThreshold && number < kMasterFirstThreshold + kMasterThresholds
                   ? QString::fromLatin1(kMaster[number - kMasterFirstThreshold])
                   : QString();
    default:
        if (number < kSlaveFirstThreshold || number >= kSlaveFirstThreshold + kSlaveThresholds)
            return QString();
        return QStringLiteral("cas%1-%2").arg(table - btSlave1 + 1).arg(QLatin1String(kSlave[number - kSlaveFirstThreshold]));
    }
}

// ---- one entry

TBelkoAlarmState::TBelkoAlarmState(TBelkoAlarmTable table, int number, const QString& name)
    : Number(static_cast<std::int8_t>(number)), FTable(static_cast<std::uint8_t>(table)), FName(AlarmNames().Keep(name))
{
}

const QString& TBelkoAlarmState::Name() const
{
    return AlarmNames().At(FName);
}

// ---- the tables

TBelkoAlarmCollection::~TBelkoAlarmCollection()
{
    TBelkoAlarmCollection::DestroyMibObjects();
}

// A device has about a hundred entries.
static_assert(sizeof(TBelkoAlarmState) <= 20);

// Starts from the slaves' range and replaces it for the other two tables. System number 3 gives
// slot 2, master number 18 slot 0, slave number 22 slot 5, and slave number 23 gives -1. The
// ranges must agree with BelkoAlarmThresholdName, since Bind takes the slot from here and the
// item's name from there.
int TBelkoAlarmCollection::ThresholdSlot(TBelkoAlarmTable table, int number)
{
    int first = kSlaveFirstThreshold;
    int count = kSlaveThresholds;
    if (table == btSystem) {
        first = 1;
        count = kSystemThresholds;
    } else if (table == btMaster) {
        first = kMasterFirstThreshold;
        count = kMasterThresholds;
    }
    return number >= first && number < first + count ? number - first : -1;
}
// A slot indexes a row of FThresholds that is kMaxThresholds long; a table with more thresholds
// would run into the next table's row.
static_assert(kSystemThresholds <= TBelkoAlarmCollection::kMaxThresholds && kMasterThresholds <= TBelkoAlarmCollection::kMaxThresholds
              && kSlaveThresholds <= TBelkoAlarmCollection::kMaxThresholds);

// A non-null result only says that the number has a slot. The slot itself stays empty when the
// interface lacks the item, so Release tests both.
TPackedObjectRef* TBelkoAlarmCollection::ThresholdOf(const TBelkoAlarmState& state)
{
    const int slot = ThresholdSlot(state.GetTable(), state.Number);
    return slot < 0 ? nullptr : &FThresholds[state.GetTable()][slot];
}

TMibObject* TBelkoAlarmCollection::GetThreshold(TBelkoAlarmTable table, int index) const
{
    // The index is zero-based and entry numbers start at 1: index 17 of the master's table is
    // number 18, its first threshold.
    const int slot = ThresholdSlot(table, index + 1);
    return slot < 0 ? nullptr : FThresholds[table][slot].Get();
}

TMibObject* TBelkoAlarmCollection::GetPresentObject(TBelkoAlarmTable table) const
{
    return table >= btSlave1 ? FPresentObjects[table - btSlave1] : nullptr;
}

// A slave whose presence item has not been read yet counts as absent, so its entries stay out of
// the polls until a value arrives. A slave without a table has no presence object and counts as
// present, which has no effect in Config1Changed because there are no entries to register.
bool TBelkoAlarmCollection::IsPresent(TBelkoAlarmTable table) const
{
    const TMibObject* present = GetPresentObject(table);
    return !present || (present->GetValueIsSet() && present->GetIntegerValue() == 20);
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
        // A column without an enumeration leaves the table empty.
        const int count = alarms ? alarms->GetValueCount() : 0;
        // Number is a signed 8-bit field, so 127 entries fit and 128 are refused here instead of
        // wrapping to a negative number.
        if (count > TBelkoAlarmState::kMaxNumber)
            throw EMibSpecError(Format("The interface %s has %d alarms in \"%s\", more than a Belko table holds",
                                       {Rps.MibSpec->FileName, count, item}));
        // With the room reserved, adding entries does not reallocate the table.
        Tables[t].reserve(static_cast<size_t>(count));
        for (int number = 1; number <= count; ++number) {
            // A number the enumeration skips still has its entry, so that positions and alarm
            // numbers stay equal; it has no name.
            const TEnumValue* value = alarms->FindValue(number);
            Tables[t].emplace_back(table, number, value ? value->GetDisplayName() : QString());
        }
    }
    Built = true;
}

// The entries of the system and the master get all their cells here. A slave's entry gets at most
// its threshold, which is a single item and not a cell of the slave's table.
void TBelkoAlarmCollection::Bind(TBelkoAlarmState& state)
{
    if (state.IsSlave()) {
        // Its cells come with the slave (Config1Changed).
        state.Polled = false;
    } else {
        const QList<int> cell{state.Number};
        state.LedMapping = CreateConfigTableObject(TableItem(state.GetTable(), "c", "LED-Mapping"), cell, 1);
        state.RelayMapping = CreateConfigTableObject(TableItem(state.GetTable(), "c", "Relay-Mapping"), cell, 1);
        state.RelayMapping2 = CreateConfigTableObject(TableItem(state.GetTable(), "c", "Relay-Mapping-2"), cell, 1);
        state.Active = CreateRealTimeTableObject(TableItem(state.GetTable(), "r", "Active"), cell, 1);
        RegisterRealTime2Object(state.Active);
    }
    TPackedObjectRef* slot = ThresholdOf(state);
    // The name is empty whenever slot is null, so the check for an empty name below also guards
    // the write through slot.
    const QString threshold = slot ? BelkoAlarmThresholdName(state.GetTable(), state.Number) : QString();
    if (!threshold.isEmpty() && HasMibObject(threshold))
        *slot = CreateEditableObject(threshold);
}

// Makes the four cells without registering them; Register does that afterwards. They must be made
// together, because Config1Changed looks at LedMapping alone to tell whether an entry has its
// cells.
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
    for (TMibObject* mapping : std::initializer_list<TMibObject*>{state.LedMapping, state.RelayMapping, state.RelayMapping2}) {
        if (polled)
            RegisterConfig2Object(mapping);
        else
            UnregisterConfig2Object(mapping);
    }
    if (polled)
        RegisterRealTime2Object(state.Active);
    else
        UnregisterRealTime2Object(state.Active);
    // Must match the registrations just made: Config1Changed compares it with the slave's presence
    // to find a change, and Release uses it to decide whether there is anything to unregister.
    state.Polled = polled;
}

void TBelkoAlarmCollection::MibSpecAvailable()
{
    if (!Built)
        Build();
    for (int t = btSlave1; t < kBelkoAlarmTableCount; ++t) {
        // A slave without a table gets no presence object, since no entry would depend on it.
        if (Tables[t].empty())
            continue;
        TMibObject*& present = FPresentObjects[t - btSlave1];
        present = GetMibObject(MibObjectClassOf<TMibObject>(), QStringLiteral("ci-Slave-%1-Present").arg(t - btSlave1 + 1));
        RegisterConfig1Object(present);
    }
    for (auto& table : Tables)
        for (TBelkoAlarmState& state : table)
            Bind(state);
}

// Acts only on entries whose polling differs from the slave's presence, so repeated calls register
// nothing twice. A slave that leaves and returns has its entries unregistered and then registered
// again with the same cells.
void TBelkoAlarmCollection::Config1Changed()
{
    for (int t = btSlave1; t < kBelkoAlarmTableCount; ++t) {
        const bool present = IsPresent(static_cast<TBelkoAlarmTable>(t));
        for (TBelkoAlarmState& state : Tables[t]) {
            if (present == state.Polled)
                continue;
            // Once made, a slave's cells stay while it is absent: its page keeps their last values.
            if (!state.LedMapping)
                MakeSlaveCells(state);
            Register(state, present);
        }
    }
}

// Takes the objects out of the poll lists first and releases them last, so that no list is left
// with a released object. Polled tells only about slaves; for the system and the master the cells
// themselves are tested.
void TBelkoAlarmCollection::Release(TBelkoAlarmState& state)
{
    if (state.IsSlave()) {
        if (state.Polled)
            Register(state, false);
    } else {
        for (TMibObject* mapping : std::initializer_list<TMibObject*>{state.LedMapping, state.RelayMapping, state.RelayMapping2})
            if (mapping)
                UnregisterConfig2Object(mapping);
        if (state.Active)
            UnregisterRealTime2Object(state.Active);
    }
    if (TPackedObjectRef* threshold = ThresholdOf(state); threshold && *threshold) {
        UnregisterConfig2Object(*threshold);
        // The threshold was created as an editable object, so it must also leave the pending
        // changes before it is released.
        if (Rps.PendingChangeElement)
            Rps.PendingChangeElement->RemoveEditableObject(**threshold);
        ReleaseMibObject(*threshold);
    }
    for (TPackedObjectRef* obj : {&state.LedMapping, &state.RelayMapping, &state.RelayMapping2, &state.Active})
        ReleaseMibObject(*obj);
    state.Polled = false;
}

void TBelkoAlarmCollection::DestroyMibObjects()
{
    // Makes a second call harmless, such as the destructor's after the objects were already
    // destroyed.
    if (!Built)
        return;
    for (auto& table : Tables) {
        for (TBelkoAlarmState& state : table)
            Release(state);
        // Ends the life of the entries, so a reference from GetState must not be used after this.
        // The next MibSpecAvailable builds new ones.
        table.clear();
    }
    for (TMibObject*& present : FPresentObjects) {
        if (present)
            Rps.UnregisterPolledObject(kPollConfig1, present);
        ReleaseMibObject(present);
    }
    Built = false;
}

}  // namespace ovd
