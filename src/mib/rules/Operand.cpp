/*
 * Builds, binds and evaluates the operand trees of a Compare rule. TOperand::Create turns a parsed
 * specification into constants, item operands and arithmetic nodes; Bind or BindRow then looks up
 * the MIB objects and registers the rule with them. The evaluating and collecting methods walk the
 * tree recursively and depend on that binding: an item without an object adds nothing to lists or
 * warnings, and asking for its value raises ENumericComparisonError.
 */
#include "mib/rules/Operand.h"

#include "core/DisplayTexts.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "mib/IRule.h"
#include "mib/MibObject.h"
#include "mib/rules/ObjectSet.h"
#include "mib/rules/OperandSpec.h"
#include "mib/Rc.h"

#include <cmath>

namespace ovd {

namespace {

const QString kDivisionByZero = QStringLiteral("Floating point division by zero");
const QString kInvalidOperation = QStringLiteral("Invalid floating point operation");
const QString kOverflow = QStringLiteral("Floating point overflow");

std::unique_ptr<TExpression> CreateExpression(const TExpressionSpec& spec)
{
    // Reading a stream can leave a side empty, so both are checked before Create dereferences
    // them.
    if (!spec.Left || !spec.Right)
        throw ENumericComparisonError(QStringLiteral("An Operand in the Expression is nil : ") + spec.GetSourceText());
    auto left = TOperand::Create(*spec.Left);
    auto right = TOperand::Create(*spec.Right);
    if (spec.Operator == QLatin1String("+"))
        return std::make_unique<TAddition>(std::move(left), std::move(right));
    if (spec.Operator == QLatin1String("-"))
        return std::make_unique<TSubtraction>(std::move(left), std::move(right));
    if (spec.Operator == QLatin1String("*"))
        return std::make_unique<TMultiplication>(std::move(left), std::move(right));
    if (spec.Operator == QLatin1String("/"))
        return std::make_unique<TDivision>(std::move(left), std::move(right));
    throw ENumericComparisonError(QStringLiteral("The Expression has no valid operator : ") + spec.GetSourceText());
}

}  // namespace

std::unique_ptr<TOperand> TOperand::Create(const TOperandSpec& spec)
{
    if (const auto* constant = dynamic_cast<const TConstantSpec*>(&spec))
        return std::make_unique<TConstant>(constant->Text);
    if (const auto* item = dynamic_cast<const TMibOperandSpec*>(&spec))
        return std::make_unique<TMibOperand>(item->ObjectId);
    // A specification of another class fails this reference cast with std::bad_cast, so a new
    // operand kind needs its own branch above.
    return CreateExpression(dynamic_cast<const TExpressionSpec&>(spec));
}

QString TConstant::GetText() const
{
    // Only the factor 9/5 applies, without the offset of 32, because the constant is shown as a
    // difference: "10" beside a temperature reads "18.0". GetValue ignores the scale and still
    // returns 10.
    if (FUnitsSpec && FUnitsSpec->TemperatureKind == TTemperatureKind::tkTemperature
        && GetTemperatureScale().GetScale() == TTemperatureScale::kFahrenheit)
        return QString::number(static_cast<double>(GetValue()) * 9 / 5, 'f', 1);
    return FText;
}

long double TConstant::GetValue() const
{
    return StrToFloatDot(FText);
}

void TConstant::SetUnitsFrom(const TMibObject& object)
{
    FUnitsSpec = object.GetSpec();
}

QString TMibOperand::GetText() const
{
    const QString name = FMibObject ? FMibObject->GetSpec()->ComponentName : FObjectId;
    return TranslateVariableName(QStringLiteral("v-") + name);
}

long double TMibOperand::GetValue() const
{
    // An item whose lookup failed and one that was found but holds no value are reported alike.
    if (!FMibObject || !FMibObject->GetValueIsSet())
        throw ENumericComparisonError(TranslateText(QStringLiteral("MibObject value is not set")));
    if (FMibObject->GetSpec()->GetSysType() == TSysType::stInteger)
        return FMibObject->GetIntegerValue();
    return FMibObject->GetRealValue();
}

void TMibOperand::AddToWarning(TValidationWarning& warning) const
{
    if (FMibObject)
        warning.AddObject(FMibObject);
}

void TMibOperand::Attach(TMibObject* object, TIRule& rule)
{
    FMibObject = object;
    if (object)
        object->AddRule(&rule);
}

void TMibOperand::Bind(TRc& rc, TIRule& rule)
{
    Attach(rc.FindMibObject(FObjectId + QStringLiteral(".0")), rule);
}

void TMibOperand::BindRow(TRc& rc, int row, TIRule& rule)
{
    // For row 3 the lookup tries the object id with ".3" and then with ".0", so a column can be
    // compared with a single scalar limit. If both are missing, the operand stays unattached.
    TMibObject* cell = rc.FindMibObject(FObjectId + QLatin1Char('.') + QString::number(row));
    Attach(cell ? cell : rc.FindMibObject(FObjectId + QStringLiteral(".0")), rule);
}

void TMibOperand::AddObjects(TObjectSet& list) const
{
    if (FMibObject)
        list.Add(FMibObject);
}

void TMibOperand::AddVariableNames(QStringList& names) const
{
    if (FMibObject)
        names.append(QStringLiteral("v-") + FMibObject->GetSpec()->ComponentName);
}

QString TExpression::GetText() const
{
    return QStringLiteral("( ") + FLeft->GetText() + QLatin1Char(' ') + QLatin1String(OperatorText())
        + QLatin1Char(' ') + FRight->GetText() + QStringLiteral(" )");
}

long double TExpression::GetValue() const
{
    const long double left = FLeft->GetValue();
    const long double right = FRight->GetValue();
    const long double result = Apply(left, right);
    // Infinity from two finite sides means the range was exceeded; an infinite side passes through
    // without this error.
    if (std::isinf(result) && std::isfinite(left) && std::isfinite(right))
        throw ENumericComparisonError(kOverflow);
    return result;
}

void TExpression::AddToWarning(TValidationWarning& warning) const
{
    FLeft->AddToWarning(warning);
    FRight->AddToWarning(warning);
}

void TExpression::Bind(TRc& rc, TIRule& rule)
{
    FLeft->Bind(rc, rule);
    FRight->Bind(rc, rule);
    // Pairing has to follow both Bind calls, since AddObjects yields nothing from an item that is
    // not yet attached.
    PairConstant(*FLeft, *FRight);
}

void TExpression::BindRow(TRc& rc, int row, TIRule& rule)
{
    FLeft->BindRow(rc, row, rule);
    FRight->BindRow(rc, row, rule);
}

void TExpression::AddObjects(TObjectSet& list) const
{
    FLeft->AddObjects(list);
    FRight->AddObjects(list);
}

void TExpression::AddVariableNames(QStringList& names) const
{
    FLeft->AddVariableNames(names);
    FRight->AddVariableNames(names);
}

long double TDivision::Apply(long double left, long double right) const
{
    // 5 / 0 raises division by zero, while 0 / 0 and NaN / 0 raise invalid operation. A NaN
    // divisor does not equal 0, so it reaches the division and gives NaN.
    if (right == 0)
        throw ENumericComparisonError(left == 0 || std::isnan(left) ? kInvalidOperation : kDivisionByZero);
    return left / right;
}

void CheckComparable(long double value)
{
    if (std::isnan(value))
        throw ENumericComparisonError(kInvalidOperation);
}

void PairConstant(TOperand& left, TOperand& right)
{
    const auto pair = [](TOperand& constant, const TOperand& other) {
        auto* target = dynamic_cast<TConstant*>(&constant);
        if (!target)
            return;
        TObjectSet objects;
        other.AddObjects(objects);
        // With no attached item on the other side, as between two constants, no units are set and
        // the constant is shown as written.
        if (objects.Count() > 0)
            target->SetUnitsFrom(*objects.Get(0));
    };
    pair(left, right);
    pair(right, left);
}

}  // namespace ovd
