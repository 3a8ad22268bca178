#pragma once
// Makes the validation rules over a device's editable objects: a rule is made only when every
// object it names exists. Before that, it finds the objects that rules with at least one editable
// object still lack, so that the device can make and poll them.

#include "mib/rules/RuleCreator.h"

#include <QSet>
#include <QStringList>
#include <memory>
#include <vector>

namespace ovd {

class TMibObject;

class TEditableItemRuleCreator : public TRuleCreator {
public:
    using TRuleCreator::TRuleCreator;

    // The objects that rules over editable objects name but the container lacks, in the order
    // made; the caller owns them.
    std::vector<std::unique_ptr<TMibObject>> FindMissingRuleObjects();

    void CreateNumericComparisonRule(const TNumericComparisonSpec& spec) override;
    // One rule per row whose cells all exist.
    void CreateNumericComparisonTableRules(const TNumericComparisonTableSpec& spec) override;
    void CreateAllZeroOrAllNonZeroRule(const TAllZeroOrAllNonZeroSpec& spec) override;
    void CreateOnlyEnableIfNonZeroRule(const TOnlyEnableIfNonZeroSpec& spec) override;
    void CreateOnlyEnableIfValueEqualsRule(const TOnlyEnableIfValueEqualsSpec& spec) override;
    // Channel, non-null, IP and fitted rules do not apply to edited values.
    void CreateChannelUserRules(const TChannelUserSpec& /*spec*/) override {}
    void CreateChannelDefRules(const TChannelDefSpec& /*spec*/) override {}
    void CreateOnlyEnableIfNonNullRule(const TOnlyEnableIfNonNullSpec& /*spec*/) override {}
    void CreateExChannelSingleUseRules(const TExChannelSingleUseSpec& /*spec*/) override {}
    void CreateExChannelSameTypeRules(const TExChannelSameTypeSpec& /*spec*/) override {}
    void CreateValidIPRules(const TValidIPSpec& /*spec*/) override {}
    void CreateStaticIfFittedRule(const TStaticIfFittedSpec& /*spec*/) override {}

private:
    // In the container or, while missing objects are sought, among those made.
    bool Exists(const QString& instanceName) const;
    bool AllExist(const QStringList& instanceNames) const;
    // When at least one of the scalars exists, makes the others.
    void MakeMissingScalars(const QStringList& objectIds);
    void MakeMissingRowCells(const QStringList& objectIds, int row);
    void AddMissing(std::unique_ptr<TMibObject> object);

    std::vector<std::unique_ptr<TMibObject>> FMissingObjects;
    QSet<QString> FMissingNames;
};

}  // namespace ovd
