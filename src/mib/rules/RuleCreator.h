#pragma once
// Makes the live validation rules of a configuration from the rule specifications of its
// interface specification, one virtual factory per kind of rule, into a rule container.

#include <QString>

namespace ovd {

class TAllZeroOrAllNonZeroSpec;
class TChannelDefSpec;
class TChannelUserSpec;
class TExChannelSameTypeSpec;
class TExChannelSingleUseSpec;
class TIMibSpec;
class TMibComponentSpec;
class TMibObject;
class TNumericComparisonSpec;
class TNumericComparisonTableSpec;
class TOnlyEnableIfNonNullSpec;
class TOnlyEnableIfNonZeroSpec;
class TOnlyEnableIfValueEqualsSpec;
class TRc;
class TStaticIfFittedSpec;
class TValidIPSpec;

class TRuleCreator {
public:
    // Neither is owned.
    TRuleCreator(TRc& rc, TIMibSpec& mibSpec) : FRc(rc), FMibSpec(mibSpec) {}
    virtual ~TRuleCreator() = default;
    TRuleCreator(const TRuleCreator&) = delete;
    TRuleCreator& operator=(const TRuleCreator&) = delete;

    // Every rule specification in order, through the factory of its kind; the objects a rule
    // names must be in the container.
    void CreateRules();

    // These kinds make no rule here.
    virtual void CreateChannelUserRules(const TChannelUserSpec& /*spec*/) {}
    virtual void CreateChannelDefRules(const TChannelDefSpec& /*spec*/) {}
    virtual void CreateOnlyEnableIfNonNullRule(const TOnlyEnableIfNonNullSpec& /*spec*/) {}
    virtual void CreateExChannelSingleUseRules(const TExChannelSingleUseSpec& /*spec*/) {}
    virtual void CreateExChannelSameTypeRules(const TExChannelSameTypeSpec& /*spec*/) {}
    virtual void CreateValidIPRules(const TValidIPSpec& /*spec*/) {}
    virtual void CreateStaticIfFittedRule(const TStaticIfFittedSpec& /*spec*/) {}

    virtual void CreateNumericComparisonRule(const TNumericComparisonSpec& spec);
    // One rule per row whose enable cell exists.
    virtual void CreateNumericComparisonTableRules(const TNumericComparisonTableSpec& spec);
    virtual void CreateAllZeroOrAllNonZeroRule(const TAllZeroOrAllNonZeroSpec& spec);
    virtual void CreateOnlyEnableIfNonZeroRule(const TOnlyEnableIfNonZeroSpec& spec);
    virtual void CreateOnlyEnableIfValueEqualsRule(const TOnlyEnableIfValueEqualsSpec& spec);

    TRc& GetRc() const { return FRc; }
    TIMibSpec& GetMibSpec() const { return FMibSpec; }

protected:
    // The Compare rule of one row of a table, whose enable cell is given.
    void CreateNumericComparisonRowRule(const TNumericComparisonTableSpec& spec, const TMibComponentSpec* table,
                                        int row, TMibObject& enable);
    // 0 when the name is no table of the specification.
    int GetTableRowCount(const QString& tableName) const;

private:
    TRc& FRc;
    TIMibSpec& FMibSpec;
};

}  // namespace ovd
