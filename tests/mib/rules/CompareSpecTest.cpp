/*
 * Checks how the text of a comparison becomes a rule specification, how its item names turn into
 * object ids and how it survives being written and read. ParseExpression cuts the text at the
 * comparison operator and builds an operand tree for either side, which the tests compare through
 * OperandText; malformed text must raise an exact message. Names are resolved after parsing,
 * through a lookup. The stream tests read the class name first, and that name chooses the class
 * which reads the rest.
 */
#include "core/EncryptedReader.h"
#include "core/EncryptedWriter.h"
#include "mib/MibComponentSpec.h"
#include "mib/rules/NumericComparisonSpec.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <map>

namespace ovd {
namespace {

// Item names in braces, constants as written.
QString OperandText(const TOperandSpec* operand)
{
    // A missing operand shows as nil, so a mismatch fails with readable text instead of
    // dereferencing null. The braces tell an item from a constant: item a gives {a}, while 2 stays
    // 2.
    return operand ? operand->GetDisplayText([](const QString& id) { return QLatin1Char('{') + id + QLatin1Char('}'); })
                   : QStringLiteral("nil");
}

// Addition binds tighter than subtraction here, so a - b + c means a - (b + c): with 10, 4 and 7
// that is -1, not 13. Repeated subtraction and / followed by * group from the left, and products
// and quotients come before sums.
TEST(CompareSpec, ParsesIntoOperandTreesInTheLanguagesOwnOrder)
{
    struct Case {
        const char* expression;
        const char* left;
        const char* op;
        const char* right;
    };
    // Operators count only with whitespace around them, which lets r-Batt-Volts stay one name and
    // makes the second minus in - -5 the sign of the number. Parentheses need no such space, and
    // doubled ones add no level to the tree.
    const Case cases[] = {
        {"a < b", "{a}", "<", "{b}"},
        {"a - b + c > 0", "( {a} - ( {b} + {c} ) )", ">", "0"},
        {"a / b * c <= 1", "( ( {a} / {b} ) * {c} )", "<=", "1"},
        {"a - b - c <> x", "( ( {a} - {b} ) - {c} )", "<>", "{x}"},
        {"a * b + c / d = e", "( ( {a} * {b} ) + ( {c} / {d} ) )", "=", "{e}"},
        {"( a + b ) * 2 >= c", "( ( {a} + {b} ) * 2 )", ">=", "{c}"},
        {"(a - b) * (c + d) < 10", "( ( {a} - {b} ) * ( {c} + {d} ) )", "<", "10"},
        {"((a)) < b", "{a}", "<", "{b}"},
        {"r-Batt-Volts - -5 >= 0.25", "( {r-Batt-Volts} - -5 )", ">=", "0.25"},
        {"x / ( y - 1 ) > 1.5e2", "( {x} / ( {y} - 1 ) )", ">", "1.5e2"},
        // A "(" that nothing closes is only a separator.
        {"( a + b < c", "( {a} + {b} )", "<", "{c}"},
        // A right operand "0" is left out of the display text.
        {"a + 0 < b", "{a}", "<", "{b}"},
    };
    for (const Case& c : cases) {
        TNumericComparisonSpec spec;
        spec.ParseExpression(QString::fromLatin1(c.expression));
        EXPECT_EQ(OperandText(spec.Left.get()), QLatin1String(c.left)) << c.expression;
        EXPECT_EQ(spec.Operator, QLatin1String(c.op)) << c.expression;
        EXPECT_EQ(OperandText(spec.Right.get()), QLatin1String(c.right)) << c.expression;
    }

    TNumericComparisonSpec spec;
    spec.ParseExpression(QStringLiteral("a + 0 < b * 2"));
    EXPECT_EQ(spec.LeftText, QStringLiteral("a + 0 "));
    EXPECT_EQ(spec.RightText, QStringLiteral(" b * 2"));
    // The source text keeps the zero that the display text drops, so the operand is still in the
    // tree.
    EXPECT_EQ(spec.Left->GetSourceText(), QStringLiteral("( a + 0 )"));
    EXPECT_NE(dynamic_cast<const TConstantSpec*>(dynamic_cast<const TExpressionSpec&>(*spec.Right).Right.get()), nullptr);
}

TEST(CompareSpec, RefusesMalformedExpressionsWithTheirMessages)
{
    struct Case {
        const char* expression;
        const char* message;
    };
    // Messages about operands and parentheses join the two sides around the operator again, and
    // each side kept its own blanks, hence the doubled spaces. "a < b *" fails on the blank
    // missing after the star, while "a < b - " gets as far as the missing operand. The same
    // operator twice is not reported as a second comparison: a = b = c is cut at the first = and
    // fails on what is left. Equal numbers of parentheses are not enough, as ) b ( shows.
    const Case cases[] = {
        {"a<b", "Ensure all operators are surrounded by whitespace : a<b."},
        {"a <b", "Ensure all operators are surrounded by whitespace : a <b."},
        {"a <= b+1", "Ensure all operators are surrounded by whitespace : a <= b+1."},
        {"a <=b", "Ensure all operators are surrounded by whitespace : a <=b."},
        {"+ a < b", "Ensure all operators are surrounded by whitespace : + a < b."},
        {"a == b", "Ensure all operators are surrounded by whitespace : a == b."},
        {"a < b *", "Ensure all operators are surrounded by whitespace : a < b *."},
        {"a = b < c", "More than 1 Comparison Operator Found : a = b < c."},
        {"a <> b >= c", "More than 1 Comparison Operator Found : a <> b >= c."},
        {"a b", "The Compare rule operator must be one of : = , < , <= , > , >= or <>.  : a b."},
        {"a = b = c", "Found 2 Operands not seperated by an Operator : a  =  b = c."},
        {"a b < c", "Found 2 Operands not seperated by an Operator : a b  <  c."},
        {"a + b c < d", "Found 2 Operands not seperated by an Operator : a + b c  <  d."},
        {"2(a + b) < c", "Found 2 Operands not seperated by an Operator : 2(a + b)  <  c."},
        {"a + < b", "One Operand is missing from an Expression : a +  <  b."},
        {" < b", "One Operand is missing from an Expression :   <  b."},
        {"a < b - ", "One Operand is missing from an Expression : a  <  b - ."},
        {"a + * b < c", "One Operand is missing from an Expression : a + * b  <  c."},
        {"( ) < c", "One Operand is missing from an Expression : ( )  <  c."},
        {"a ) < b", "Found a ')' without a matching '(' : a )  <  b."},
        {"a < ) b (", "Found a ')' without a matching '(' : a  <  ) b (."},
        {"EXPR3 < b", "An Operand in the Expression is nil : EXPR3  <  b."},
        {"( a ) + EXPR0 < b", "An Operand in the Expression is nil : ( a ) + EXPR0  <  b."},
    };
    for (const Case& c : cases) {
        TNumericComparisonSpec spec;
        try {
            spec.ParseExpression(QString::fromLatin1(c.expression));
            // Without this, an expression that is wrongly accepted would pass unnoticed, since
            // only the handler compares anything.
            ADD_FAILURE() << "accepted: " << c.expression;
        } catch (const ENumericComparisonError& e) {
            EXPECT_EQ(e.Text().toStdString(), c.message);
        }
    }
}

class CompareSpecResolve : public ::testing::Test {
protected:
    CompareSpecResolve()
    {
        for (const auto& [name, id] : {std::pair{"c-A", "1.1.1"}, {"c-B", "1.1.2"}, {"c-Enable", "1.1.3"}})
            FComponents[QString::fromLatin1(name).toLower()] = std::make_unique<TMibBranchSpec>(name, id);
    }

    TMibComponentLookup Lookup()
    {
        // Both the keys and the name asked for are lower-cased, so case does not matter. The
        // lookup captures the fixture and returns a pointer the map still owns, so it must not
        // outlive the test. An unknown name gives null.
        return [this](const QString& name) -> TMibComponentSpec* {
            const auto it = FComponents.find(name.toLower());
            return it == FComponents.end() ? nullptr : it->second.get();
        };
    }

    std::map<QString, std::unique_ptr<TMibBranchSpec>> FComponents;
};

TEST_F(CompareSpecResolve, NamesBecomeObjectIdsOrRaise)
{
    TNumericComparisonTableSpec spec;
    // The spelling differs in case from the stored c-A and c-B. The constant 2 adds no id to the
    // list, and the ids come in the order of the operands.
    spec.ParseExpression(QStringLiteral("c-a * 2 < C-B"));
    spec.EnableColumn = QStringLiteral("c-Enable");
    spec.ResolveObjectIds(Lookup());
    QStringList ids;
    spec.GetOperandObjectIds(ids);
    EXPECT_EQ(ids, QStringList({"1.1.1", "1.1.2"}));
    EXPECT_EQ(spec.EnableColumn, QStringLiteral("1.1.3"));

    // Each entry has just one unknown name, so the two messages can be told apart: one for an
    // operand, the other for the enable column.
    const struct {
        const char* expression;
        const char* enable;
        const char* message;
    } failures[] = {
        {"c-A + c-Gone < 1", "c-Enable", "Cannot find the ObjectIds for : c-Gone."},
        {"c-A < 1", "c-Off", "Cannot find the ObjectIds for the TableCompare rule : c-Off."},
    };
    for (const auto& f : failures) {
        TNumericComparisonTableSpec failing;
        failing.ParseExpression(QString::fromLatin1(f.expression));
        failing.EnableColumn = QString::fromLatin1(f.enable);
        try {
            failing.ResolveObjectIds(Lookup());
            ADD_FAILURE() << f.expression;
        } catch (const ENumericComparisonError& e) {
            EXPECT_EQ(e.Text(), QLatin1String(f.message));
        }
    }
}

QByteArray Written(const TRuleSpec& spec)
{
    QByteArray bytes;
    TEncryptedWriter writer(bytes);
    spec.Write(writer);
    // One more end mark follows the rule. After reading the rule back, the reader must stand right
    // before it, which shows that the rule took neither too little nor too much.
    writer.WriteListEnd();
    return bytes;
}

TEST(CompareSpecStream, BothFormsReadBackWhatTheyWrote)
{
    auto plain = std::make_unique<TNumericComparisonSpec>();
    plain->ParseExpression(QStringLiteral("( 1.1.1 - 1.1.2 ) / 2 >= -0.5"));
    auto table = std::make_unique<TNumericComparisonTableSpec>();
    table->ParseExpression(QStringLiteral("1.2.1 <> 1.2.2"));
    table->TableData = QStringLiteral("x");
    table->TableName = QStringLiteral("c-Table");
    table->EnableColumn = QStringLiteral("1.2.3");
    for (const TRuleSpec* spec : {static_cast<TRuleSpec*>(plain.get()), static_cast<TRuleSpec*>(table.get())}) {
        const QByteArray written = Written(*spec);
        TEncryptedReader reader(written);
        const QString className = reader.ReadString();
        auto read = TRuleSpec::CreateFromReader(className, reader);
        ASSERT_TRUE(read) << className.toStdString();
        EXPECT_TRUE(reader.EndOfList());
        // Comparing the bytes of a second write covers the fields without naming them, but a field
        // left out by both writes would go unseen. The plain rule is therefore also checked field
        // by field below.
        EXPECT_EQ(Written(*read), written) << className.toStdString();
    }
    const QByteArray written = Written(*plain);
    TEncryptedReader reader(written);
    reader.ReadString();
    const auto readBack = TRuleSpec::CreateFromReader(QStringLiteral("TNumericComparisonSpec"), reader);
    const auto& read = dynamic_cast<const TNumericComparisonSpec&>(*readBack);
    EXPECT_EQ(OperandText(read.Left.get()), QStringLiteral("( ( {1.1.1} - {1.1.2} ) / 2 )"));
    EXPECT_EQ(read.Operator, QStringLiteral(">="));
    EXPECT_EQ(OperandText(read.Right.get()), QStringLiteral("-0.5"));
}

TEST(CompareSpecStream, TheStoredLayoutAndItsUnknownParts)
{
    QByteArray bytes;
    {
        // The layout is written by hand: LOB is followed by the left operand's class, its operator
        // and its two operands, each again with its class first; then come OP and ROB with their
        // values.
        TWriter writer(bytes);
        writer.WriteListBegin();
        for (const char* s : {"LOB", "TExpressionSpec", "%", "TConstantSpec", "1", "TMibOperandSpec", "1.1", "OP", "<",
                              "ROB", "TOddSpec"})
            writer.WriteString(QString::fromLatin1(s));
        writer.WriteListEnd();
    }
    TReader reader(bytes);
    TNumericComparisonSpec spec;
    spec.ReadFields(reader);
    const auto& left = dynamic_cast<const TExpressionSpec&>(*spec.Left);
    // The unknown operator % reads as empty, so the source text has two blanks where it would
    // stand. The unknown class TOddSpec likewise raises nothing and leaves the right operand null.
    EXPECT_EQ(left.Operator, QString());
    EXPECT_EQ(left.GetSourceText(), QStringLiteral("( 1  1.1 )"));
    EXPECT_EQ(spec.Operator, QStringLiteral("<"));
    EXPECT_EQ(spec.Right, nullptr);
}

// The source text of a long expression is built in one pass: 50,000 terms take a moment, where
// building each level's text anew took minutes.
TEST(CompareSpec, TheSourceTextOfALongExpressionIsBuiltInLinearTime)
{
    constexpr int kTerms = 50000;
    std::unique_ptr<TOperandSpec> expression = std::make_unique<TConstantSpec>(QStringLiteral("1"));
    for (int i = 1; i < kTerms; ++i)
        expression = std::make_unique<TExpressionSpec>(QStringLiteral("+"), std::move(expression),
                                                       std::make_unique<TMibOperandSpec>(QStringLiteral("1.1")));
    QElapsedTimer timer;
    timer.start();
    const QString text = expression->GetSourceText();
    EXPECT_LT(timer.elapsed(), 3000);
    // Each of the 49,999 sums adds ten characters, two for the opening parenthesis with its blank
    // and eight for the rest of the term; the innermost 1 adds one more, which makes 499,991.
    EXPECT_EQ(text.size(), (kTerms - 1) * 10 + 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("( ( ( ")));
    EXPECT_TRUE(text.contains(QStringLiteral(" ( 1 + 1.1 ) + 1.1 ) + 1.1 )")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" + 1.1 ) + 1.1 )")));
    // Taken apart level by level: a chain this deep must not recurse in the destructors.
    while (auto* outer = dynamic_cast<TExpressionSpec*>(expression.get()))
        expression = std::move(outer->Left);
}

}  // namespace
}  // namespace ovd
