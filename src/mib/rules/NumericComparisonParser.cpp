// The Compare rule language: one blank-framed comparison operator between two arithmetic
// expressions. Inside each pair of parentheses all divisions are combined first, left to right,
// then the multiplications, the additions and the subtractions; so a - b + c means a - (b + c).
// Interface files are written for exactly this order.

#include "mib/rules/NumericComparisonSpec.h"

#include <QLocale>
#include <array>
#include <cmath>
#include <vector>

namespace ovd {

namespace {

// Marks a placeholder for a finished subexpression: "EXPR0" stands for entry 0 of the parser's
// list. Any operand that starts with this text is read as such a reference and not as an item
// name.
const QString kExprPrefix = QStringLiteral("EXPR");

// The blanks on both sides keep the operators apart: " < " does not match inside " <= ", because
// the character after "<" is not a blank there.
constexpr std::array kComparisons = {" = ", " < ", " <= ", " > ", " >= ", " <> "};
// Strongest first.
constexpr std::array kArithmetic = {" / ", " * ", " + ", " - "};

bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// "-" is no separator: names may contain it, and a "-" without blanks belongs to its operand.
bool IsSeparator(QChar c)
{
    return IsBlank(c) || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('*')
        || c == QLatin1Char('+') || c == QLatin1Char('/');
}

// "-" is left out here as well, because an operand such as "-5" may begin with it.
bool IsOperatorChar(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('/') || c == QLatin1Char(')');
}

[[noreturn]] void Fail(const char* message, const QString& context)
{
    throw ENumericComparisonError(QLatin1String(message) + context);
}

// Every "+", "/", "*", ">", "<", "=", ">=", "<=" and "<>" needs whitespace on both sides.
bool OperatorsAreSpaced(const QString& text)
{
    // Positions outside the text yield a null character, which IsBlank would accept as a blank.
    // That is why the test at the end of the loop checks both bounds itself.
    const auto at = [&text](qsizetype i) { return i >= 0 && i < text.size() ? text[i] : QChar(); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!QStringLiteral("+/*<>=").contains(c))
            continue;
        qsizetype first = i;
        qsizetype last = i;
        // Each half of a two-character operator is widened to the whole. In "a <= b" the "<"
        // extends last to the "=", and the "=" moves first back to the "<", so neither half is
        // faulted for touching the other.
        if ((c == QLatin1Char('=') || c == QLatin1Char('>')) && i > 0
            && (at(i - 1) == QLatin1Char('<') || (c == QLatin1Char('=') && at(i - 1) == QLatin1Char('>'))))
            first = i - 1;
        if ((c == QLatin1Char('<') && (at(i + 1) == QLatin1Char('=') || at(i + 1) == QLatin1Char('>')))
            || (c == QLatin1Char('>') && at(i + 1) == QLatin1Char('=')))
            last = i + 1;
        if (first == 0 || !IsBlank(at(first - 1)) || last + 1 >= text.size() || !IsBlank(at(last + 1)))
            return false;
    }
    return true;
}

QStringList Operands(const QString& text)
{
    QStringList operands;
    QString current;
    for (QChar c : text) {
        if (IsSeparator(c)) {
            if (!current.isEmpty())
                operands.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        operands.append(current);
    return operands;
}

// Reads numbers in the C locale, so the decimal point does not depend on the user's settings.
// Texts that convert to infinity or NaN are not numbers here and end up as item names.
bool IsNumber(const QString& operand)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(operand, &ok);
    return ok && std::isfinite(value);
}

// Builds one side into its list of subexpressions; the last entry is the side's operand.
class TSideParser {
public:
    explicit TSideParser(QString context) : FContext(std::move(context)) {}

    std::unique_ptr<TOperandSpec> Parse(QString text)
    {
        // The first ")" and the nearest "(" before it enclose an innermost pair, so Build never
        // meets a nested one. In "( a + b ) * c" the pair becomes EXPR0, and the final Build sees
        // "EXPR0 * c". Each round removes one pair, which ends the loop.
        for (qsizetype close = text.indexOf(QLatin1Char(')')); close >= 0; close = text.indexOf(QLatin1Char(')'))) {
            const qsizetype open = text.lastIndexOf(QLatin1Char('('), close);
            if (open < 0)
                Fail("Found a ')' without a matching '(' : ", FContext);
            Build(text.mid(open + 1, close - open - 1));
            // Blanks keep the reference apart from whatever touches the parentheses.
            text.replace(open, close - open + 1, QLatin1Char(' ') + LastReference() + QLatin1Char(' '));
        }
        Build(text);
        return std::move(FList.back());
    }

private:
    // Reduces text without nested parentheses to one operand and leaves it as the last entry of
    // FList, or raises. Parse and LastReference both rely on the result being last.
    void Build(QString text)
    {
        bool combined = false;
        for (const char* op : kArithmetic) {
            const QString opText = QLatin1String(op);
            // The search restarts at the beginning after each replacement, which makes equal
            // operators group from the left: "8 / 4 / 2" becomes "EXPR0 / 2" and yields 1. As
            // additions are finished before subtractions, "10 - 2 + 3" yields 5.
            for (qsizetype at = text.indexOf(opText); at >= 0; at = text.indexOf(opText)) {
                combined = true;
                qsizetype leftEnd = SkipBack(text, at);
                qsizetype leftStart = leftEnd;
                while (leftStart > 0 && !IsSeparator(text[leftStart - 1]))
                    --leftStart;
                qsizetype rightStart = SkipForward(text, at + opText.size());
                qsizetype rightEnd = rightStart;
                while (rightEnd < text.size() && !IsSeparator(text[rightEnd]))
                    ++rightEnd;
                auto left = MakeOperand(text.mid(leftStart, leftEnd - leftStart));
                auto right = MakeOperand(text.mid(rightStart, rightEnd - rightStart));
                Append(std::make_unique<TExpressionSpec>(opText.trimmed(), std::move(left), std::move(right)));
                // The combined stretch shrinks to a reference, so weaker operators see it as a
                // plain operand: "a / b + c" continues as "EXPR0 + c".
                text.replace(leftStart, rightEnd - leftStart, LastReference());
            }
        }
        // One token must remain by now. Two or more mean that an operator was missing, as in "a
        // b", or that a "-" had no blank before it, as in "- a" at the very start.
        const QStringList rest = Operands(text);
        if (rest.isEmpty())
            Fail("One Operand is missing from an Expression : ", FContext);
        if (rest.size() > 1)
            Fail("Found 2 Operands not seperated by an Operator : ", FContext);
        // Without an operator nothing has been appended yet, so the lone name, number or reference
        // is added here. For a reference this moves the entry to the end of the list.
        if (!combined)
            Append(MakeOperand(rest.front()));
    }

    // The end of the operand before an operator; an operator with nothing before it fails.
    qsizetype SkipBack(const QString& text, qsizetype at) const
    {
        while (at > 0 && (IsBlank(text[at - 1]) || text[at - 1] == QLatin1Char('(')))
            --at;
        if (at == 0 || IsOperatorChar(text[at - 1]))
            Fail("One Operand is missing from an Expression : ", FContext);
        return at;
    }

    // Mirrors SkipBack for the operand after an operator. Reaching the end of the text or another
    // operator means that there is none.
    qsizetype SkipForward(const QString& text, qsizetype at) const
    {
        while (at < text.size() && (IsBlank(text[at]) || text[at] == QLatin1Char('(')))
            ++at;
        if (at == text.size() || IsOperatorChar(text[at]))
            Fail("One Operand is missing from an Expression : ", FContext);
        return at;
    }

    // Numbers are tried first, so "-5" becomes a constant, while "A-B" is no number and becomes an
    // item name.
    std::unique_ptr<TOperandSpec> MakeOperand(const QString& operand)
    {
        if (IsNumber(operand))
            return std::make_unique<TConstantSpec>(operand);
        if (!operand.startsWith(kExprPrefix))
            return std::make_unique<TMibOperandSpec>(operand);
        // Each subexpression is used once; a reference to none or to one used already is void.
        bool ok = false;
        const int index = operand.mid(kExprPrefix.size()).toInt(&ok);
        if (!ok || index < 0 || index >= static_cast<int>(FList.size()) || !FList[static_cast<size_t>(index)])
            Fail("An Operand in the Expression is nil : ", FContext);
        // Moving the entry out leaves a null slot. Later indices keep their meaning, and a second
        // use of the same reference is caught by the check above.
        return std::move(FList[static_cast<size_t>(index)]);
    }

    void Append(std::unique_ptr<TOperandSpec> operand) { FList.push_back(std::move(operand)); }
    QString LastReference() const { return kExprPrefix + QString::number(FList.size() - 1); }

    QString FContext;
    std::vector<std::unique_ptr<TOperandSpec>> FList;
};

}  // namespace

void TNumericComparisonSpec::ParseExpression(const QString& expression)
{
    if (!OperatorsAreSpaced(expression))
        Fail("Ensure all operators are surrounded by whitespace : ", expression);

    const char* found = nullptr;
    // Finds two different operators, but not the same one used twice. "a < b < c" passes here and
    // is split at the first "<"; its right side then fails in Build, because "b", "<" and "c" are
    // three operands.
    for (const char* comparison : kComparisons) {
        if (!expression.contains(QLatin1String(comparison)))
            continue;
        if (found)
            Fail("More than 1 Comparison Operator Found : ", expression);
        found = comparison;
    }
    if (!found)
        Fail("The Compare rule operator must be one of : = , < , <= , > , >= or <>.  : ", expression);

    const QString framed = QLatin1String(found);
    const qsizetype at = expression.indexOf(framed);
    Operator = framed.trimmed();
    // Each side keeps its blank from the operator's frame: "a <= b" splits into "a " and " b". An
    // arithmetic operator at the edge is thus still recognised, and "a + = b" is reported as
    // lacking an operand.
    LeftText = expression.left(at + 1);
    RightText = expression.mid(at + framed.size() - 1);
    const QString context = LeftText + QLatin1Char(' ') + Operator + QLatin1Char(' ') + RightText;
    // Each side gets its own parser, so the reference numbers start at 0 again. If parsing fails,
    // Operator and both texts have already been set.
    Left = TSideParser(context).Parse(LeftText);
    Right = TSideParser(context).Parse(RightText);
}

}  // namespace ovd
