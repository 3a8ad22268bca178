/*
 * Stores, resolves and prints the parsed operand tree. Write and CreateFromReader mirror each
 * other in prefix order: the class name, then the text of a leaf, or the operator followed by the
 * left and right operands. ResolveObjectIds replaces item names by object ids in place, so texts
 * produced afterwards carry the ids. The expression methods tolerate a missing operand, which
 * shows as empty text.
 */
#include "mib/rules/OperandSpec.h"

#include "core/Reader.h"
#include "core/Writer.h"

#include <utility>
#include <vector>

namespace ovd {

namespace {

// These names are stored in the stream, so after changing one, operands written under the old name
// read back as none.
const QString kConstantClass = QStringLiteral("TConstantSpec");
const QString kMibOperandClass = QStringLiteral("TMibOperandSpec");
const QString kExpressionClass = QStringLiteral("TExpressionSpec");

QString TextOf(const TOperandSpec* operand, const std::function<QString(const TOperandSpec&)>& text)
{
    return operand ? text(*operand) : QString();
}

QString Bracketed(const QString& left, const QString& op, const QString& right)
{
    return QStringLiteral("( ") + left + QLatin1Char(' ') + op + QLatin1Char(' ') + right + QStringLiteral(" )");
}

bool IsArithmeticOperator(const QString& op)
{
    return op == QLatin1String("+") || op == QLatin1String("-") || op == QLatin1String("*") || op == QLatin1String("/");
}

}  // namespace

std::unique_ptr<TOperandSpec> TOperandSpec::CreateFromReader(TReader& reader)
{
    const QString className = reader.ReadString();
    if (className == kConstantClass)
        return std::make_unique<TConstantSpec>(reader.ReadString());
    if (className == kMibOperandClass)
        return std::make_unique<TMibOperandSpec>(reader.ReadString());
    if (className != kExpressionClass)
        return nullptr;
    // An unknown operator becomes empty here without an error; building the run-time operand from
    // such an expression raises it.
    QString op = reader.ReadString();
    if (!IsArithmeticOperator(op))
        op.clear();
    // Separate variables fix the reading order: as arguments of one call, the two reads could run
    // in either order and swap the operands.
    auto left = CreateFromReader(reader);
    auto right = CreateFromReader(reader);
    return std::make_unique<TExpressionSpec>(op, std::move(left), std::move(right));
}

void TOperandSpec::WriteOperand(TWriter& writer, const TOperandSpec* operand)
{
    // The single empty string matches the single read of a class name, so whatever follows is
    // still read from the right place.
    if (operand)
        operand->Write(writer);
    else
        writer.WriteString(QString());
}

void TConstantSpec::Write(TWriter& writer) const
{
    writer.WriteString(kConstantClass);
    writer.WriteString(Text);
}

void TMibOperandSpec::Write(TWriter& writer) const
{
    writer.WriteString(kMibOperandClass);
    writer.WriteString(ObjectId);
}

void TMibOperandSpec::ResolveObjectIds(const TMibComponentLookup& components)
{
    if (!TRuleSpec::ResolveObjectId(ObjectId, components))
        throw ENumericComparisonError(QStringLiteral("Cannot find the ObjectIds for : ") + ObjectId);
}

void TExpressionSpec::AddObjectIds(QStringList& ids) const
{
    for (const auto* operand : {Left.get(), Right.get()})
        if (operand)
            operand->AddObjectIds(ids);
}

void TExpressionSpec::Write(TWriter& writer) const
{
    writer.WriteString(kExpressionClass);
    writer.WriteString(Operator);
    WriteOperand(writer, Left.get());
    WriteOperand(writer, Right.get());
}

void TExpressionSpec::ResolveObjectIds(const TMibComponentLookup& components)
{
    for (auto* operand : {Left.get(), Right.get()})
        if (operand)
            operand->ResolveObjectIds(components);
}

void TExpressionSpec::AddVariableNames(const TVariableNameSink& sink) const
{
    for (const auto* operand : {Left.get(), Right.get()})
        if (operand)
            operand->AddVariableNames(sink);
}

QString TExpressionSpec::GetDisplayText(const TOperandTextSource& source) const
{
    const auto display = [&source](const TOperandSpec& operand) { return operand.GetDisplayText(source); };
    const QString left = TextOf(Left.get(), display);
    const QString right = TextOf(Right.get(), display);
    // The test is on the shown text: "( x + 0 )" becomes "x", while a right side of "0.0" stays
    // bracketed.
    return right == QLatin1String("0") ? left : Bracketed(left, Operator, right);
}

QString TExpressionSpec::GetSourceText() const
{
    QString text;
    AppendSourceText(text);
    return text;
}

void TExpressionSpec::AppendSourceText(QString& text) const
{
    // With a stack of its own: an expression chained thousands of terms deep would run out of the
    // thread's stack in a recursion. An entry is an operand to write, or else a piece of text.
    std::vector<std::pair<const TOperandSpec*, QString>> work{{this, QString()}};
    while (!work.empty()) {
        auto [operand, piece] = std::move(work.back());
        work.pop_back();
        // A piece of text has a null operand, and dynamic_cast of null gives null, so it takes the
        // same branch as a leaf.
        const auto* expression = dynamic_cast<const TExpressionSpec*>(operand);
        if (!expression) {
            if (operand)
                operand->AppendSourceText(text);
            else
                text += piece;
            continue;
        }
        text += QStringLiteral("( ");
        // The last entry pushed is handled first, so the parts go on in reverse: closing bracket,
        // right, operator, left. For x + (y * 2) the result is "( x + ( y * 2 ) )".
        work.emplace_back(nullptr, QStringLiteral(" )"));
        if (expression->Right)
            work.emplace_back(expression->Right.get(), QString());
        work.emplace_back(nullptr, QLatin1Char(' ') + expression->Operator + QLatin1Char(' '));
        if (expression->Left)
            work.emplace_back(expression->Left.get(), QString());
    }
}

}  // namespace ovd
