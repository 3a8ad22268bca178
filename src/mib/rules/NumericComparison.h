#pragma once
// The run-time Compare rule: one expression must stand in a relation to another, for the scalars of
// a configuration or for one row of a table whose enable cell is set.

#include "mib/IRule.h"
#include "mib/rules/Operand.h"

namespace ovd {

class TMibComponentSpec;
class TNumericComparisonSpec;

class TNumericComparison : public TIRule {
public:
    explicit TNumericComparison(const TNumericComparisonSpec& spec);

    // Binds the scalars and pairs constants with item units.
    void Bind(TRc& rc);
    void SetRow(TMibObject* enable, const TMibComponentSpec* table, int row);
    void BindRow(TRc& rc, int row);
    // The row-enable object and the table first, then the items of both sides.
    void CreateWarning();
    // No row-enable object, or one that is set and holds the enabled value.
    bool IsEnabled() const;

    // An evaluation failure is a violation, enabled or not, and its message joins the text.
    void Check() override;
    void AddAffectedObjects(TObjectSet& list) const override;
    void AddVariableNames(QStringList& names) const override;

    TOperand& Left() const { return *FLeft; }
    TOperand& Right() const { return *FRight; }
    TMibObject* GetRowEnable() const { return FRowEnable; }
    int GetRow() const { return FRow; }

private:
    bool Holds(long double left, long double right) const;

    std::unique_ptr<TOperand> FLeft;
    std::unique_ptr<TOperand> FRight;
    QString FOperator;
    TMibObject* FRowEnable = nullptr;
    const TMibComponentSpec* FTable = nullptr;
    int FRow = 0;
};

}  // namespace ovd
