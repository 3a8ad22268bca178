#include "devices/framework/EditableItemRc.h"

#include "devices/framework/EditableItemRuleCreator.h"
#include "mib/IRule.h"
#include "mib/MibObjectList.h"
#include "mib/MibSpec.h"
#include "mib/MibTableType.h"

#include <algorithm>
#include <utility>

namespace ovd {
namespace {

// The column's cells of one index that the list holds, in row order: found among the list's
// entries, not by trying every row the table allows, which may be tens of thousands.
std::vector<TMibObject*> BoundRowCells(const TMibObjectList& list, const TMibTableColumnSpec& column, int rowCount)
{
    std::vector<std::pair<int, TMibObject*>> rows;
    const QString prefix = column.ObjectId + QLatin1Char('.');
    int index = 0;
    if (list.FindComponent(column.ComponentName, index)) {
        for (; index < list.Count(); ++index) {
            TMibObject* cell = list.GetMibObject(index);
            const QString& component = cell->GetSpec()->ComponentName;
            if (component.compare(column.ComponentName, Qt::CaseInsensitive) != 0)
                break;
            const QString& name = cell->GetInstanceName();
            if (component != column.ComponentName || !name.startsWith(prefix))
                continue;
            bool isRow = false;
            const int row = QStringView(name).mid(prefix.size()).toInt(&isRow);
            if (isRow && row >= 1 && row <= rowCount)
                rows.emplace_back(row, cell);
        }
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TMibObject*> cells;
    cells.reserve(rows.size());
    for (const auto& [row, cell] : rows)
        cells.push_back(cell);
    return cells;
}

}  // namespace

TEditableItemRc::TEditableItemRc(TMonitorType model, TMibObjectList& editableObjects, TIMibSpec& spec)
    : FModel(model), FEditableObjects(&editableObjects), FCreator(std::make_unique<TEditableItemRuleCreator>(*this, spec))
{
    MibSpec = &spec;
}

TEditableItemRc::~TEditableItemRc()
{
    Detach();
}

void TEditableItemRc::Register(TMibObject& object)
{
    TMibObjectSpec* spec = object.GetSpec();
    if (!spec)
        return;
    const auto* table = dynamic_cast<const TMibTableType*>(spec->MibType);
    if (!table) {
        RegisterOnce(object);
        return;
    }
    FTablesByName[spec->ComponentName] = spec;
    auto& cells = FTableCells[spec->ComponentName];
    for (int c = table->IndexColumnCount; c < table->GetColumnCount(); ++c) {
        const TMibTableColumnSpec* column = table->GetColumn(c);
        for (TMibObject* cell : BoundRowCells(*FEditableObjects, *column, table->RowCount)) {
            RegisterOnce(*cell);
            cells.push_back(cell);
        }
    }
}

void TEditableItemRc::RegisterOnce(TMibObject& object)
{
    // A cell is met through its table and as an object of its own; only another object of the
    // same name and item is a duplicate. A data item that two commands carry has one instance name
    // under two item names: the first in name order takes the rules, as the rules' own lookup of
    // an item finds the first name.
    const TMibObject* registered = FindMibObject(object.GetInstanceName());
    if (registered == &object)
        return;
    if (registered && registered->GetSpec() && object.GetSpec()
        && registered->GetSpec()->ComponentName.compare(object.GetSpec()->ComponentName, Qt::CaseInsensitive) != 0)
        return;
    RegisterMibObject(object);
}

void TEditableItemRc::RegisterEditableObjects()
{
    if (!FEditableObjects)
        return;
    for (int i = 0; i < FEditableObjects->Count(); ++i)
        Register(*FEditableObjects->GetMibObject(i));
}

std::vector<std::unique_ptr<TMibObject>> TEditableItemRc::CollectMissingRuleObjects()
{
    RegisterEditableObjects();
    auto missing = FCreator->FindMissingRuleObjects();
    Clear();
    return missing;
}

void TEditableItemRc::BuildRules()
{
    RegisterEditableObjects();
    FCreator->CreateRules();
    Squeeze();
}

void TEditableItemRc::Clear()
{
    ClearAll();
    FTablesByName.clear();
    FTableCells.clear();
}

void TEditableItemRc::Detach()
{
    Clear();
    FEditableObjects = nullptr;
}

void TEditableItemRc::ForgetMibObject(TMibObject& object)
{
    UnregisterMibObject(object);
    for (auto& [name, cells] : FTableCells)
        std::erase(cells, &object);
}

const std::vector<TMibObject*>& TEditableItemRc::GetTableCells(const QString& tableName) const
{
    static const std::vector<TMibObject*> kNone;
    const auto it = FTableCells.find(tableName);
    return it == FTableCells.end() ? kNone : it->second;
}

}  // namespace ovd
