/*
 * Works in two passes over the specification's rules. FindMissingRuleObjects makes the objects
 * still lacking for rules that already have at least one, and hands them to the caller; the Create
 * methods then make a rule only when all its objects are found. The caller must register the made
 * objects in the container between the passes, or their rules are left out. Both passes build
 * instance names with the same helpers, so they agree on what a rule needs.
 */
#include "devices/framework/EditableItemRuleCreator.h"

#include "mib/MibSpec.h"
#include "mib/MibTableType.h"
#include "mib/Rc.h"
#include "mib/rules/NumericComparisonSpec.h"
#include "mib/rules/RuleSpecs.h"

#include <algorithm>

namespace ovd {

namespace {

// A scalar has the single instance 0: id "x" gives "x.0".
QString ScalarName(const QString& objectId)
{
    return objectId + QStringLiteral(".0");
}

QString RowName(const QString& objectId, int row)
{
    return objectId + QLatin1Char('.') + QString::number(row);
}

QStringList ScalarNames(const QStringList& objectIds)
{
    QStringList names;
    for (const QString& id : objectIds)
        names.append(ScalarName(id));
    return names;
}

QStringList RowNames(const QStringList& objectIds, int row)
{
    QStringList names;
    for (const QString& id : objectIds)
        names.append(RowName(id, row));
    return names;
}

QStringList OperandIds(const TNumericComparisonSpec& spec)
{
    QStringList ids;
    spec.GetOperandObjectIds(ids);
    return ids;
}

// The operands and the row-enable column of a table Compare.
QStringList TableIds(const TNumericComparisonTableSpec& spec)
{
    QStringList ids = OperandIds(spec);
    ids.append(spec.EnableColumn);
    return ids;
}

}  // namespace

// Objects made earlier in the same search count as present, so one that two rules name is made
// once, and a later rule naming it gets its other objects made too.
bool TEditableItemRuleCreator::Exists(const QString& instanceName) const
{
    return GetRc().FindMibObject(instanceName) || FMissingNames.contains(instanceName);
}

bool TEditableItemRuleCreator::AllExist(const QStringList& instanceNames) const
{
    return std::all_of(instanceNames.begin(), instanceNames.end(), [this](const QString& name) { return Exists(name); });
}

void TEditableItemRuleCreator::AddMissing(std::unique_ptr<TMibObject> object)
{
    // The name is taken before the move, which leaves the pointer null.
    FMissingNames.insert(object->GetInstanceName());
    FMissingObjects.push_back(std::move(object));
}

void TEditableItemRuleCreator::MakeMissingScalars(const QStringList& objectIds)
{
    const QStringList names = ScalarNames(objectIds);
    // With none of its objects present the rule touches nothing editable, so nothing is made. With
    // "b.0" alone present out of a, b and c, the loop makes "a.0" and "c.0".
    if (std::none_of(names.begin(), names.end(), [this](const QString& name) { return Exists(name); }))
        return;
    for (const QString& id : objectIds) {
        if (Exists(ScalarName(id)))
            continue;
        // An id the specification lacks makes no object, and so no rule later.
        auto* item = dynamic_cast<TMibObjectSpec*>(GetMibSpec().FindMibComponentByObjectId(id));
        // A table can also be found as an object specification, but it has no ".0" instance to
        // make.
        if (item && !dynamic_cast<const TMibTableType*>(item->MibType))
            AddMissing(std::make_unique<TMibObject>(*item));
    }
}

// The test is made for each row by itself: if only row 2 has a registered cell, only row 2 is
// completed. An id that matches no column makes no cell, and that row later gets no rule.
void TEditableItemRuleCreator::MakeMissingRowCells(const QStringList& objectIds, int row)
{
    const QStringList names = RowNames(objectIds, row);
    if (std::none_of(names.begin(), names.end(), [this](const QString& name) { return Exists(name); }))
        return;
    const TIMibSpec& spec = GetMibSpec();
    for (const QString& id : objectIds) {
        if (Exists(RowName(id, row)))
            continue;
        for (int i = 0; i < spec.GetMibTableColumnCount(); ++i) {
            TMibTableColumnSpec* column = spec.GetMibTableColumn(i);
            if (column->ObjectId == id) {
                AddMissing(std::make_unique<TMibObject>(*column, QList<int>{row}));
                break;
            }
        }
    }
}

std::vector<std::unique_ptr<TMibObject>> TEditableItemRuleCreator::FindMissingRuleObjects()
{
    FMissingObjects.clear();
    FMissingNames.clear();
    const TIMibSpec& mibSpec = GetMibSpec();
    for (int i = 0; i < mibSpec.GetRuleSpecCount(); ++i) {
        const TRuleSpec* spec = mibSpec.GetRuleSpec(i);
        // A table comparison also passes for a plain TNumericComparisonSpec, so it must be tested
        // first; otherwise its columns would be sought as scalars.
        if (const auto* table = dynamic_cast<const TNumericComparisonTableSpec*>(spec)) {
            const QStringList ids = TableIds(*table);
            const int rows = GetTableRowCount(table->TableName);
            for (int row = 1; row <= rows; ++row)
                MakeMissingRowCells(ids, row);
        } else if (const auto* compare = dynamic_cast<const TNumericComparisonSpec*>(spec)) {
            MakeMissingScalars(OperandIds(*compare));
        } else if (const auto* allZero = dynamic_cast<const TAllZeroOrAllNonZeroSpec*>(spec)) {
            MakeMissingScalars(allZero->Names);
        } else if (const auto* nonZero = dynamic_cast<const TOnlyEnableIfNonZeroSpec*>(spec)) {
            MakeMissingScalars({nonZero->Value, nonZero->Enabled});
        } else if (const auto* equals = dynamic_cast<const TOnlyEnableIfValueEqualsSpec*>(spec)) {
            MakeMissingScalars({equals->Value, equals->Enabled});
        }
    }
    // From here on Exists answers for the container alone. Names left behind would let the Create
    // methods accept objects that were handed over but never registered.
    FMissingNames.clear();
    return std::exchange(FMissingObjects, {});
}

void TEditableItemRuleCreator::CreateNumericComparisonRule(const TNumericComparisonSpec& spec)
{
    if (AllExist(ScalarNames(OperandIds(spec))))
        TRuleCreator::CreateNumericComparisonRule(spec);
}

void TEditableItemRuleCreator::CreateNumericComparisonTableRules(const TNumericComparisonTableSpec& spec)
{
    const QStringList ids = TableIds(spec);
    const TMibComponentSpec* table = GetMibSpec().FindMibComponent(spec.TableName);
    const int rows = GetTableRowCount(spec.TableName);
    // Rows count from 1, and a row lacking a cell is skipped without stopping the others. The
    // enable column is among the ids, so AllExist has already found its cell in the container
    // before the lookup is dereferenced.
    for (int row = 1; row <= rows; ++row)
        if (AllExist(RowNames(ids, row)))
            CreateNumericComparisonRowRule(spec, table, row, *GetRc().FindMibObject(RowName(spec.EnableColumn, row)));
}

void TEditableItemRuleCreator::CreateAllZeroOrAllNonZeroRule(const TAllZeroOrAllNonZeroSpec& spec)
{
    if (AllExist(ScalarNames(spec.Names)))
        TRuleCreator::CreateAllZeroOrAllNonZeroRule(spec);
}

void TEditableItemRuleCreator::CreateOnlyEnableIfNonZeroRule(const TOnlyEnableIfNonZeroSpec& spec)
{
    if (AllExist(ScalarNames({spec.Value, spec.Enabled})))
        TRuleCreator::CreateOnlyEnableIfNonZeroRule(spec);
}

void TEditableItemRuleCreator::CreateOnlyEnableIfValueEqualsRule(const TOnlyEnableIfValueEqualsSpec& spec)
{
    if (AllExist(ScalarNames({spec.Value, spec.Enabled})))
        TRuleCreator::CreateOnlyEnableIfValueEqualsRule(spec);
}

}  // namespace ovd
