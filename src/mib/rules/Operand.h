#pragma once
// The run-time sides of a Compare rule: operand trees bound to the MIB objects of a configuration,
// evaluated on the stored values and described in the user's words and units.

#include <QString>
#include <QStringList>
#include <memory>

namespace ovd {

class TIRule;
class TMibObject;
class TMibObjectSpec;
class TObjectSet;
class TOperandSpec;
class TRc;
class TValidationWarning;

class TOperand {
public:
    TOperand() = default;
    virtual ~TOperand() = default;
    TOperand(const TOperand&) = delete;
    TOperand& operator=(const TOperand&) = delete;

    // The tree the specification describes.
    static std::unique_ptr<TOperand> Create(const TOperandSpec& spec);

    // For warning messages.
    virtual QString GetText() const = 0;
    // ENumericComparisonError when a value is unset or the arithmetic fails.
    virtual long double GetValue() const = 0;
    virtual void AddToWarning(TValidationWarning& /*warning*/) const {}
    // The scalars named, each given the rule.
    virtual void Bind(TRc& /*rc*/, TIRule& /*rule*/) {}
    // The cells of one table row; a scalar where the item has no such cell.
    virtual void BindRow(TRc& /*rc*/, int /*row*/, TIRule& /*rule*/) {}
    virtual void AddObjects(TObjectSet& /*list*/) const {}
    virtual void AddVariableNames(QStringList& /*names*/) const {}
};

class TConstant : public TOperand {
public:
    explicit TConstant(QString text) : FText(std::move(text)) {}

    // Fahrenheit shows a constant beside a temperature as a temperature difference.
    QString GetText() const override;
    long double GetValue() const override;
    // The item whose units the constant is shown in.
    void SetUnitsFrom(const TMibObject& object);

private:
    QString FText;
    const TMibObjectSpec* FUnitsSpec = nullptr;
};

class TMibOperand : public TOperand {
public:
    explicit TMibOperand(QString objectId) : FObjectId(std::move(objectId)) {}

    QString GetText() const override;
    // Integers as stored counts, everything else as a real.
    long double GetValue() const override;
    void AddToWarning(TValidationWarning& warning) const override;
    void Bind(TRc& rc, TIRule& rule) override;
    void BindRow(TRc& rc, int row, TIRule& rule) override;
    void AddObjects(TObjectSet& list) const override;
    void AddVariableNames(QStringList& names) const override;

    TMibObject* GetMibObject() const { return FMibObject; }

private:
    void Attach(TMibObject* object, TIRule& rule);

    QString FObjectId;
    TMibObject* FMibObject = nullptr;
};

class TExpression : public TOperand {
public:
    TExpression(std::unique_ptr<TOperand> left, std::unique_ptr<TOperand> right)
        : FLeft(std::move(left)), FRight(std::move(right))
    {
    }

    QString GetText() const override;
    long double GetValue() const override;
    void AddToWarning(TValidationWarning& warning) const override;
    // Also pairs a constant operand with the other operand's items.
    void Bind(TRc& rc, TIRule& rule) override;
    void BindRow(TRc& rc, int row, TIRule& rule) override;
    void AddObjects(TObjectSet& list) const override;
    void AddVariableNames(QStringList& names) const override;

    TOperand& Left() const { return *FLeft; }
    TOperand& Right() const { return *FRight; }

protected:
    virtual const char* OperatorText() const = 0;
    virtual long double Apply(long double left, long double right) const = 0;

private:
    std::unique_ptr<TOperand> FLeft;
    std::unique_ptr<TOperand> FRight;
};

class TAddition : public TExpression {
public:
    using TExpression::TExpression;

protected:
    const char* OperatorText() const override { return "+"; }
    long double Apply(long double left, long double right) const override { return left + right; }
};

class TSubtraction : public TExpression {
public:
    using TExpression::TExpression;

protected:
    const char* OperatorText() const override { return "-"; }
    long double Apply(long double left, long double right) const override { return left - right; }
};

class TMultiplication : public TExpression {
public:
    using TExpression::TExpression;

protected:
    const char* OperatorText() const override { return "*"; }
    long double Apply(long double left, long double right) const override { return left * right; }
};

class TDivision : public TExpression {
public:
    using TExpression::TExpression;

protected:
    const char* OperatorText() const override { return "/"; }
    // A zero divisor raises, as the arithmetic would give no number.
    long double Apply(long double left, long double right) const override;
};

// A value that is no number cannot be compared: raises as the arithmetic would.
void CheckComparable(long double value);

// When one operand is a constant, it takes the units of the first item of the other.
void PairConstant(TOperand& left, TOperand& right);

}  // namespace ovd
