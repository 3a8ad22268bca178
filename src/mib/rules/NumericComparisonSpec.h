#pragma once
// A Compare rule as an interface file states it: two arithmetic expressions over items and
// constants and the relation between them. The table form applies it to every row of a table
// whose enable column is set.

#include "mib/rules/OperandSpec.h"

namespace ovd {

class TNumericComparisonSpec : public TRuleSpec {
public:
    TNumericComparisonSpec() = default;

    QString ClassName() const override { return QStringLiteral("TNumericComparisonSpec"); }
    // Builds both operand trees from the text of a Compare rule, or raises ENumericComparisonError.
    void ParseExpression(const QString& expression);
    // Raises ENumericComparisonError for a name that is not among the components.
    void ResolveObjectIds(const TMibComponentLookup& components) override;
    void ReadFields(TReader& reader) override;
    void GetOperandObjectIds(QStringList& ids) const;

    std::unique_ptr<TOperandSpec> Left;
    std::unique_ptr<TOperandSpec> Right;
    // The sides as written, blanks included.
    QString LeftText;
    QString RightText;
    // "=", "<", "<=", ">", ">=" or "<>".
    QString Operator;

protected:
    void WriteFields(TWriter& writer) const override;
};

class TNumericComparisonTableSpec : public TNumericComparisonSpec {
public:
    QString ClassName() const override { return QStringLiteral("TNumericComparisonTableSpec"); }
    // Also the enable column, which becomes an object id.
    void ResolveObjectIds(const TMibComponentLookup& components) override;
    void ReadFields(TReader& reader) override;

    // Carried through the stream only.
    QString TableData;
    QString TableName;
    QString EnableColumn;

protected:
    void WriteFields(TWriter& writer) const override;
};

}  // namespace ovd
