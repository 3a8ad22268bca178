/*
 * Turns the rule specifications of a MIB into run-time rules on one configuration. CreateRules
 * offers each specification to the dispatchers until one recognises its class; the chosen factory
 * looks up the objects, hands the new rule to the container and registers it with the objects it
 * reads. Those objects are given a plain pointer to the rule, so the container has to keep it
 * alive.
 */
#include "mib/rules/RuleCreator.h"

#include "mib/rules/AllZeroOrAllNonZero.h"
#include "mib/MibSpec.h"
#include "mib/MibTableType.h"
#include "mib/rules/NumericComparison.h"
#include "mib/rules/NumericComparisonSpec.h"
#include "mib/rules/OnlyEnableIfNonZero.h"
#include "mib/rules/OnlyEnableIfValueEquals.h"
#include "mib/Rc.h"
#include "mib/rules/RuleSpecs.h"

#include <array>

namespace ovd {

namespace {

// Calls the factory when the specification is of class T.
template <class T, void (TRuleCreator::*Factory)(const T&)>
bool Dispatch(TRuleCreator& creator, const TRuleSpec& spec)
{
    const auto* typed = dynamic_cast<const T*>(&spec);
    if (typed)
        (creator.*Factory)(*typed);
    // True means the class matched, even if the factory found no objects and created no rule;
    // later dispatchers are then not tried.
    return typed != nullptr;
}

using TDispatcher = bool (*)(TRuleCreator&, const TRuleSpec&);

// The first match decides: the table Compare goes before the plain one it derives from, while a
// same-type channel rule, derived from the single-use one, is served by the single-use factory.
constexpr std::array<TDispatcher, 12> kDispatchers = {
    Dispatch<TChannelDefSpec, &TRuleCreator::CreateChannelDefRules>,
    Dispatch<TChannelUserSpec, &TRuleCreator::CreateChannelUserRules>,
    Dispatch<TNumericComparisonTableSpec, &TRuleCreator::CreateNumericComparisonTableRules>,
    Dispatch<TNumericComparisonSpec, &TRuleCreator::CreateNumericComparisonRule>,
    Dispatch<TAllZeroOrAllNonZeroSpec, &TRuleCreator::CreateAllZeroOrAllNonZeroRule>,
    Dispatch<TOnlyEnableIfNonZeroSpec, &TRuleCreator::CreateOnlyEnableIfNonZeroRule>,
    Dispatch<TOnlyEnableIfNonNullSpec, &TRuleCreator::CreateOnlyEnableIfNonNullRule>,
    Dispatch<TValidIPSpec, &TRuleCreator::CreateValidIPRules>,
    Dispatch<TOnlyEnableIfValueEqualsSpec, &TRuleCreator::CreateOnlyEnableIfValueEqualsRule>,
    Dispatch<TExChannelSingleUseSpec, &TRuleCreator::CreateExChannelSingleUseRules>,
    Dispatch<TExChannelSameTypeSpec, &TRuleCreator::CreateExChannelSameTypeRules>,
    Dispatch<TStaticIfFittedSpec, &TRuleCreator::CreateStaticIfFittedRule>,
};

QString ScalarName(const QString& objectId)
{
    return objectId + QStringLiteral(".0");
}

// The container owns the rule from the start.
template <class T>
T& Adopt(TRc& rc, std::unique_ptr<T> rule)
{
    // Taken before the move, which empties the pointer but leaves the rule at its address, so the
    // reference holds as long as the container keeps the rule.
    T& result = *rule;
    rule->SetRuleContainer(&rc);
    rc.AddRule(std::move(rule));
    return result;
}

int RowCountOf(const TMibComponentSpec* table)
{
    const auto* item = dynamic_cast<const TMibObjectSpec*>(table);
    // A missing component, one that is no object specification and one without a table type each
    // give 0 rows, so callers need not check their lookup.
    const auto* type = item ? dynamic_cast<const TMibTableType*>(item->MibType) : nullptr;
    return type ? type->RowCount : 0;
}

}  // namespace

void TRuleCreator::CreateRules()
{
    for (int i = 0; i < FMibSpec.GetRuleSpecCount(); ++i) {
        const TRuleSpec* spec = FMibSpec.GetRuleSpec(i);
        if (!spec)
            continue;
        // A specification that no dispatcher accepts creates no rule and raises nothing here.
        for (TDispatcher dispatch : kDispatchers)
            if (dispatch(*this, *spec))
                break;
    }
}

void TRuleCreator::CreateNumericComparisonRule(const TNumericComparisonSpec& spec)
{
    auto& rule = Adopt(FRc, std::make_unique<TNumericComparison>(spec));
    // Operands can add their objects to a warning only once bound, so the warning comes last.
    rule.Bind(FRc);
    rule.CreateWarning();
}

void TRuleCreator::CreateNumericComparisonTableRules(const TNumericComparisonTableSpec& spec)
{
    const TMibComponentSpec* table = FMibSpec.FindMibComponent(spec.TableName);
    const int rows = RowCountOf(table);
    // Rows count from 1, as instance 0 addresses a scalar. With 3 rows and an enable column
    // holding only cells 1 and 3, two rules are created.
    for (int row = 1; row <= rows; ++row) {
        if (TMibObject* enable = FRc.FindMibObject(spec.EnableColumn + QLatin1Char('.') + QString::number(row)))
            CreateNumericComparisonRowRule(spec, table, row, *enable);
    }
}

void TRuleCreator::CreateNumericComparisonRowRule(const TNumericComparisonTableSpec& spec,
                                                  const TMibComponentSpec* table, int row, TMibObject& enable)
{
    auto& rule = Adopt(FRc, std::make_unique<TNumericComparison>(spec));
    rule.SetRow(&enable, table, row);
    // Binding an operand registers the rule with that operand's object, so the enable cell needs a
    // registration of its own.
    enable.AddRule(&rule);
    rule.BindRow(FRc, row);
    rule.CreateWarning();
}

int TRuleCreator::GetTableRowCount(const QString& tableName) const
{
    return RowCountOf(FMibSpec.FindMibComponent(tableName));
}

void TRuleCreator::CreateAllZeroOrAllNonZeroRule(const TAllZeroOrAllNonZeroSpec& spec)
{
    auto& rule = Adopt(FRc, std::make_unique<TAllZeroOrAllNonZero>());
    // Names without a scalar are left out; the rule covers and is registered with those found.
    for (const QString& name : spec.Names)
        if (TMibObject* object = FRc.FindMibObject(ScalarName(name)))
            rule.AddObject(object);
    for (int i = 0; i < rule.Count(); ++i)
        rule.GetObject(i)->AddRule(&rule);
    rule.CreateWarning();
}

void TRuleCreator::CreateOnlyEnableIfNonZeroRule(const TOnlyEnableIfNonZeroSpec& spec)
{
    TMibObject* value = FRc.FindMibObject(ScalarName(spec.Value));
    TMibObject* enabled = FRc.FindMibObject(ScalarName(spec.Enabled));
    // The rule's check dereferences both objects, so with either missing it must not reach the
    // container.
    if (!value || !enabled)
        return;
    auto& rule = Adopt(FRc, std::make_unique<TOnlyEnableIfNonZero>(enabled, value));
    enabled->AddRule(&rule);
    value->AddRule(&rule);
}

void TRuleCreator::CreateOnlyEnableIfValueEqualsRule(const TOnlyEnableIfValueEqualsSpec& spec)
{
    TMibObject* value = FRc.FindMibObject(ScalarName(spec.Value));
    TMibObject* enabled = FRc.FindMibObject(ScalarName(spec.Enabled));
    if (!value || !enabled)
        return;
    // Both objects have the same pointer type, so swapped arguments would still compile: the
    // feature goes first, the value last.
    auto& rule = Adopt(FRc, std::make_unique<TOnlyEnableIfValueEquals>(enabled, spec.Equals, value));
    enabled->AddRule(&rule);
    value->AddRule(&rule);
}

}  // namespace ovd
