#include "devices/framework/EditableItemRc.h"

#include "devices/framework/EditableItemRuleCreator.h"
#include "mib/IRule.h"
#include "mib/MibObjectList.h"
#include "mib/MibSpec.h"
#include "mib/MibTableType.h"

namespace ovd {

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
        for (int row = 1; row <= table->RowCount; ++row) {
            const int index = FEditableObjects->IndexOfObjectId(column->ComponentName,
                                                                column->ObjectId + QLatin1Char('.') + QString::number(row));
            if (index < 0)
                continue;
            TMibObject* cell = FEditableObjects->GetMibObject(index);
            RegisterOnce(*cell);
            cells.push_back(cell);
        }
    }
}

void TEditableItemRc::RegisterOnce(TMibObject& object)
{
    // A cell is met through its table and as an object of its own; only another object of the
    // same name is a duplicate.
    if (FindMibObject(object.GetInstanceName()) != &object)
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
