/*
 * Keeps the lists of objects that a device's polls read, one list for each kind of poll, and
 * decides what may join them. RegisterPolledObject picks the list by poll kind and turns away
 * table cells that would clash with one already there; the first clash takes the whole table out
 * of all lists until FreeMibObjects. The alarm report flag object is guarded by a lock and a
 * stamp, so it can be taken, used and cleared without losing a newer one. Polled values go to and
 * from the cache through a short-lived TPolledValueFile.
 */
#include "devices/framework/PollingManager.h"

#include "core/FaultReporter.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "devices/framework/PolledValueFile.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/InstanceName.h"
#include "mib/MibTableType.h"

#include <QDir>

namespace ovd {
namespace {

const TMibTableColumnSpec* ColumnOf(const TMibObject& obj)
{
    // Null for an object without a spec, for one that is not a table column and for a column
    // without a table type, so callers can use TableType without a test.
    const TMibObjectSpec* spec = obj.GetSpec();
    const TMibTableColumnSpec* column = spec ? spec->AsTableColumn() : nullptr;
    return column && column->TableType ? column : nullptr;
}

// Another cell of the list that goes on the line as the same instance as cell: both bound with
// more indexes than the table gives, the leading ones differing.
bool SharesItsInstance(const TMibObjectList& list, const TMibObject& cell, const TMibTableColumnSpec& column)
{
    // A block column's cells go by their last index alone.
    const int sent = column.Block ? 1 : std::max(column.TableType->IndexColumnCount, 1);
    const QString& name = cell.GetInstanceName();
    // The rest of the name after the column's id has one dot per index. With one index sent, ".7"
    // has one dot and goes out whole, so it cannot clash. ".3.7" has two and loses its 3, which
    // makes it the same as ".4.7" on the line.
    if (QStringView(name).mid(column.ObjectId.size()).count(QLatin1Char('.')) <= sent)
        return false;
    const QStringView key = LastInstanceComponents(name, sent);
    int index = 0;
    // Moves index to the first entry of this component. The loop relies on a component's cells
    // standing side by side and ends at the first other name.
    list.FindComponent(column.ComponentName, index);
    for (; index < list.Count(); ++index) {
        const TMibObject* other = list.GetMibObject(index);
        if (other->GetSpec()->ComponentName.compare(column.ComponentName, Qt::CaseInsensitive) != 0)
            break;
        // The cell itself, or another object with the same full name, is no clash: both mean the
        // same value.
        if (other != &cell && other->GetInstanceName() != name && LastInstanceComponents(other->GetInstanceName(), sent) == key)
            return true;
    }
    return false;
}

}  // namespace

QString UnsupportedInterfaceText(const QString& modelName, int version)
{
    // The article follows the first letter in either case; an empty name gets "a".
    const bool vowel = !modelName.isEmpty() && QStringLiteral("AEIOU").contains(modelName.front().toUpper());
    return vowel ? TranslateFormat(QStringLiteral("OvidaneII does not support an %s of interface version %d, please "
                                                  "contact Velmark."),
                                   {modelName, version})
                 : TranslateFormat(QStringLiteral("OvidaneII does not support a %s of interface version %d, please "
                                                  "contact Velmark."),
                                   {modelName, version});
}

QString MissingInterfaceFileText(TMonitorType model, int version)
{
    return TranslateFormat(QStringLiteral("The interface file %s for the %s's interface version %d is not installed in %s."),
                           {TMibSpecCatalogue::GetInterfaceFileName(model, version, false), MonitorTypeName(model),
                            version, QDir::toNativeSeparators(GetMibSpecCatalogue().Directory)});
}

TPollingManager::TPollingManager()
    : InterfaceVersionsList(std::make_shared<TMibObjectList>()),
      SerialNumberList(std::make_shared<TMibObjectList>()),
      CommsEnableList(std::make_shared<TMibObjectList>()),
      AlarmStateList(std::make_shared<TMibObjectList>()),
      Config1List(std::make_shared<TMibObjectList>()),
      Config2List(std::make_shared<TMibObjectList>()),
      RealTime1List(std::make_shared<TMibObjectList>()),
      RealTime2List(std::make_shared<TMibObjectList>())
{
}

TPollingManager::~TPollingManager()
{
    // The derived parts are already destroyed, so only this class's version can run here, and the
    // qualified name says so.
    TPollingManager::FreeMibObjects();
}

void TPollingManager::FreeMibObjects()
{
    // Forgetting the refused tables lets the objects registered next be judged anew. The interface
    // version and serial number lists are left as they are; the other six are emptied but stay the
    // same list objects.
    FRefusedTables.clear();
    AlarmStateList->Clear();
    Config1List->Clear();
    Config2List->Clear();
    RealTime1List->Clear();
    RealTime2List->Clear();
    CommsEnableList->Clear();
    SetAlarmReportFlagObject(nullptr);
}

void TPollingManager::SavePolledValues(const TMibObjectList& objects, int cacheIndex)
{
    TPolledValueFile(*this).SaveValuesToFile(objects, cacheIndex);
}

void TPollingManager::AppendPolledValues(const TMibObjectList& objects, int cacheIndex)
{
    TPolledValueFile(*this).AppendValuesToFile(objects, cacheIndex);
}

void TPollingManager::LoadPolledValues(TMibObjectList& objects, int cacheIndex, TMibObjectList& toFetch)
{
    TPolledValueFile(*this).LoadValuesFromFile(objects, cacheIndex, toFetch);
}

std::unique_ptr<TMibObject> TPollingManager::GetAlarmReportFlagObject()
{
    std::uint64_t stamp = 0;
    return GetAlarmReportFlagObject(stamp);
}

std::unique_ptr<TMibObject> TPollingManager::GetAlarmReportFlagObject(std::uint64_t& stamp)
{
    const std::lock_guard guard(FLock);
    stamp = FAlarmReportFlagStamp;
    // The caller gets a clone of its own, which stays valid when another thread replaces the
    // original. The stamp read under the same lock tells which object was cloned.
    return FAlarmReportFlagObject ? TMibObject::CreateClone(*FAlarmReportFlagObject) : nullptr;
}

void TPollingManager::ClearAlarmReportFlagObject(std::uint64_t stamp)
{
    // Declared outside the inner block, so the object is freed after the lock has been released.
    std::unique_ptr<TMibObject> old;
    {
        const std::lock_guard guard(FLock);
        // A clone taken at stamp 5 is followed by a new object with stamp 6: a clear with 5 then
        // does nothing, and the new object remains.
        if (stamp == FAlarmReportFlagStamp)
            old = std::move(FAlarmReportFlagObject);
    }
}

void TPollingManager::SetAlarmReportFlagObject(std::unique_ptr<TMibObject> obj)
{
    std::unique_ptr<TMibObject> old;
    {
        const std::lock_guard guard(FLock);
        old = std::exchange(FAlarmReportFlagObject, std::move(obj));
        // Counts up for a null object as well, so an older stamp cannot match after a reset.
        ++FAlarmReportFlagStamp;
    }
    // The old object is freed outside the lock: nothing else runs under it.
}

TMibObjectList* TPollingManager::PollList(std::uint8_t pollKind) const
{
    // The top bit does not take part in the choice: 0x83 selects the same list as 0x03. An unknown
    // kind gives null, which the callers take as nothing to do.
    switch (pollKind & 0x7F) {
    case kPollAlarmState:
        return AlarmStateList.get();
    case kPollConfig1:
        return Config1List.get();
    case kPollConfig2:
        return Config2List.get();
    case kPollRealTime1:
        return RealTime1List.get();
    case kPollRealTime2:
        return RealTime2List.get();
    default:
        return nullptr;
    }
}

void TPollingManager::RegisterPolledObject(std::uint8_t pollKind, TMibObject* obj, const QString& deviceName)
{
    TMibObjectList* list = PollList(pollKind);
    if (!list)
        return;
    if (const TMibTableColumnSpec* column = obj ? ColumnOf(*obj) : nullptr) {
        // Once a table is refused, its further cells are dropped here without another search or
        // message.
        if (FRefusedTables.contains(column->TableType))
            return;
        // Two such cells in one request would fail every poll of the device.
        if (SharesItsInstance(*list, *obj, *column)) {
            RefuseTable(*column->TableType, *obj, deviceName);
            return;
        }
    }
    list->Add(obj);
}

void TPollingManager::RefuseTable(const TMibTableType& table, const TMibObject& cell, const QString& deviceName)
{
    // Recorded before the lists are emptied, so the table is already closed to new cells while its
    // old ones leave.
    FRefusedTables.insert(&table);
    for (TMibObjectList* list : AllLists()) {
        // The cells are collected first, because releasing them during the count would shift the
        // entries still to be visited.
        std::vector<const TMibObject*> cells;
        for (int i = 0; i < list->Count(); ++i) {
            const TMibObject* obj = list->GetMibObject(i);
            if (const TMibTableColumnSpec* column = ColumnOf(*obj); column && column->TableType == &table)
                cells.push_back(obj);
        }
        for (const TMibObject* obj : cells) {
            int index = 0;
            // Release is repeated until the list no longer finds this very object, which covers
            // one registered more than once. The pointer comparison spares a different object that
            // the search regards as equal.
            while (list->FindMibObject(*obj, index) && list->GetMibObject(index) == obj)
                list->Release(obj);
        }
    }
    QString file = GetMibSpecCatalogue().FileNameOf(*cell.GetSpec());
    if (file.isEmpty())
        file = QStringLiteral("?");
    ShowNonModalUserMessage(TranslateFormat(
        QStringLiteral("RPS '%s': the interface file %s gives two cells of \"%s\" the same instance, so its table "
                       "is not polled. The RPS's other values are."),
        {deviceName, file, cell.GetSpec()->ComponentName}));
}

std::array<TMibObjectList*, 8> TPollingManager::AllLists() const
{
    // Refusing a table, squeezing and forgetting an object all walk this array, so a list left out
    // of it would keep its cells and pointers through all three.
    return {InterfaceVersionsList.get(), SerialNumberList.get(), CommsEnableList.get(), AlarmStateList.get(),
            Config1List.get(),           Config2List.get(),      RealTime1List.get(),   RealTime2List.get()};
}

void TPollingManager::SqueezeLists()
{
    for (TMibObjectList* list : AllLists())
        list->Squeeze();
}

void TPollingManager::ForgetPolledObject(const TMibObject& obj)
{
    // Goes through every list because the caller names no poll kind, and leaves no registration of
    // the object behind.
    for (TMibObjectList* list : AllLists()) {
        int index = 0;
        while (list->FindMibObject(obj, index) && list->GetMibObject(index) == &obj)
            list->Release(&obj);
    }
}

void TPollingManager::UnregisterPolledObject(std::uint8_t pollKind, TMibObject* obj)
{
    // Releases once, in the list of this kind alone; registrations under other kinds stay.
    if (TMibObjectList* list = PollList(pollKind))
        list->Release(obj);
}

void TPollingManager::CallRpsHandler(const QString& name, const std::function<void(TRps&)>& handler, TRps& rps)
{
    try {
        handler(rps);
    } catch (const std::exception& e) {
        // Called inside the catch block, while the exception is still the current one. The
        // handler's failure ends here, so the caller carries on after it.
        ReportCurrentException();
        ShowNonModalUserMessage(
            TranslateFormat(QStringLiteral("Unhandled exception, %s, %s"), {name, ExceptionText(e)}));
    }
}

}  // namespace ovd
