/*
 * Evaluates two operand trees and keeps a warning in step with whether their values stand in the
 * required relation. The constructor builds both sides from the specification, Bind or BindRow
 * connects them to objects, and Check then compares the values. For a table row, SetRow must come
 * before CreateWarning, because the warning picks up the enable object and the table only at that
 * moment.
 */
#include "mib/rules/NumericComparison.h"

#include "core/Translations.h"
#include "mib/MibObject.h"
#include "mib/rules/NumericComparisonSpec.h"
#include "mib/rules/ObjectSet.h"

#include <array>

namespace ovd {

namespace {

struct TComparisonPhrase {
    const char* op;
    const char* phrase;
};

constexpr std::array<TComparisonPhrase, 6> kPhrases = {{
    {"=", " must be equal to "},
    {"<>", " must not equal "},
    {"<", " must be less than "},
    {"<=", " must be less than or equal to "},
    {">", " must be greater than "},
    {">=", " must be greater than or equal to "},
}};

// The phrases carry their own blanks, so the caller can join them straight to the operand texts.
// An unknown operator gives an empty string.
QString PhraseOf(const QString& op)
{
    for (const TComparisonPhrase& entry : kPhrases)
        if (op == QLatin1String(entry.op))
            return TranslateText(QLatin1String(entry.phrase));
    return QString();
}

// Refuses a missing side while the rule is being constructed, so the other methods can use FLeft
// and FRight without a null check.
std::unique_ptr<TOperand> CreateSide(const TOperandSpec* spec, const TNumericComparisonSpec& comparison)
{
    if (!spec)
        throw ENumericComparisonError(QStringLiteral("An Operand in the Expression is nil : ") + comparison.LeftText
                                      + QLatin1Char(' ') + comparison.Operator + QLatin1Char(' ') + comparison.RightText);
    return TOperand::Create(*spec);
}

}  // namespace

TNumericComparison::TNumericComparison(const TNumericComparisonSpec& spec)
    : FLeft(CreateSide(spec.Left.get(), spec)), FRight(CreateSide(spec.Right.get(), spec)), FOperator(spec.Operator)
{
}

void TNumericComparison::Bind(TRc& rc)
{
    FLeft->Bind(rc, *this);
    FRight->Bind(rc, *this);
    // Pairing needs both operands and takes place only here; BindRow does not repeat it.
    PairConstant(*FLeft, *FRight);
}

void TNumericComparison::SetRow(TMibObject* enable, const TMibComponentSpec* table, int row)
{
    FRowEnable = enable;
    FTable = table;
    FRow = row;
}

void TNumericComparison::BindRow(TRc& rc, int row)
{
    FLeft->BindRow(rc, row, *this);
    FRight->BindRow(rc, row, *this);
}

void TNumericComparison::CreateWarning()
{
    FWarning = std::make_unique<TValidationWarning>();
    if (FRowEnable)
        FWarning->AddObject(FRowEnable);
    if (FTable)
        FWarning->AddObject(FTable);
    FLeft->AddToWarning(*FWarning);
    FRight->AddToWarning(*FWarning);
}

bool TNumericComparison::IsEnabled() const
{
    return !FRowEnable || IsObjectEnabled(FRowEnable);
}

// Compares exactly, with no tolerance for rounding. An operator outside the six never holds, so an
// enabled rule with such an operator is reported as violated.
bool TNumericComparison::Holds(long double left, long double right) const
{
    if (FOperator == QLatin1String("="))
        return left == right;
    if (FOperator == QLatin1String("<>"))
        return left != right;
    if (FOperator == QLatin1String("<"))
        return left < right;
    if (FOperator == QLatin1String("<="))
        return left <= right;
    if (FOperator == QLatin1String(">"))
        return left > right;
    if (FOperator == QLatin1String(">="))
        return left >= right;
    return false;
}

void TNumericComparison::Check()
{
    if (!FWarning)
        CreateWarning();
    // Starts from the enabled state and is cleared when the relation holds. For "5 < 3" an enabled
    // rule stays violated, while a disabled one was false from the start. The values are read in
    // both cases, so an evaluation failure still surfaces on a disabled row.
    bool violated = IsEnabled();
    QString failure;
    try {
        const long double left = FLeft->GetValue();
        const long double right = FRight->GetValue();
        CheckComparable(left);
        CheckComparable(right);
        if (Holds(left, right))
            violated = false;
    } catch (const Exception& e) {
        violated = true;
        failure = TranslateText(QStringLiteral(". Evaluation failed because : ")) + e.Text();
    }
    // The text is passed as a function, so it is composed only when UpdateWarning calls it. The
    // failure part is empty unless the catch block filled it.
    UpdateWarning(violated,
                  [&] { return FLeft->GetText() + PhraseOf(FOperator) + FRight->GetText() + failure; });
}

void TNumericComparison::AddAffectedObjects(TObjectSet& list) const
{
    if (FRowEnable)
        list.Add(FRowEnable);
    FLeft->AddObjects(list);
    FRight->AddObjects(list);
}

void TNumericComparison::AddVariableNames(QStringList& names) const
{
    if (FRowEnable)
        names.append(QStringLiteral("v-") + FRowEnable->GetSpec()->ComponentName);
    FLeft->AddVariableNames(names);
    FRight->AddVariableNames(names);
}

}  // namespace ovd
