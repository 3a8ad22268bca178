/*
 * Checks how comparison rules are evaluated and how they word a failure. MakeRule takes an
 * expression through parsing, id resolution, binding and warning creation; a test then puts values
 * into the items, runs the check and reads the violation and the text. An expression that cannot
 * be evaluated counts as violated and names its reason. The last test does the binding by hand for
 * a table row, whose enable object decides whether a failed comparison counts.
 */
#include "mib/rules/CompareTestItems.h"

#include "core/TemperatureScale.h"
#include "mib/rules/NumericComparison.h"
#include "mib/rules/NumericComparisonSpec.h"
#include "mib/rules/ObjectSet.h"

#include <gtest/gtest.h>
#include <limits>

namespace ovd {
namespace {

using TValues = std::vector<std::pair<const char*, std::optional<double>>>;

constexpr double kDoubleNaN = std::numeric_limits<double>::quiet_NaN();

class NumericComparisonTest : public ::testing::Test {
protected:
    NumericComparisonTest()
    {
        FItems.AddItem(QStringLiteral("c-A"), QStringLiteral("1.1.1"), FItems.Integer());
        FItems.AddItem(QStringLiteral("c-B"), QStringLiteral("1.1.2"), FItems.Integer());
        FItems.AddItem(QStringLiteral("c-Y"), QStringLiteral("1.1.3"), FItems.Integer());
        FItems.AddItem(QStringLiteral("c-R"), QStringLiteral("1.1.4"), FItems.Real());
        // The unit is what separates c-T from c-R, which has the same type: it makes constants
        // beside c-T follow the temperature scale.
        FItems.AddItem(QStringLiteral("c-T"), QStringLiteral("1.1.5"), FItems.Real()).SetUnits(QStringLiteral("degrees C"));
        FItems.AddItem(QStringLiteral("c-S"), QStringLiteral("1.1.6"), FItems.Integer()).Precision =
            std::make_unique<TPrecision>(TPrecision{1});
    }

    // The temperature scale is shared beyond this fixture, so it is put back for the tests that
    // run after one that changed it.
    ~NumericComparisonTest() override { ResetTemperatureScale(); }

    // The ids are resolved before the rule is built, since the container knows its objects by id
    // and not by item name. The container takes ownership, so the reference is taken before the
    // move and stays good as long as the container holds the rule.
    TNumericComparison& MakeRule(const QString& expression)
    {
        TNumericComparisonSpec spec;
        spec.ParseExpression(expression);
        spec.ResolveObjectIds(FItems.Lookup());
        auto rule = std::make_unique<TNumericComparison>(spec);
        auto& result = *rule;
        rule->SetRuleContainer(&FItems.Rc);
        FItems.Rc.AddRule(std::move(rule));
        result.Bind(FItems.Rc);
        result.CreateWarning();
        return result;
    }

    void Put(const TValues& values)
    {
        for (const auto& [name, value] : values)
            FItems.Put(QString::fromLatin1(name), value);
    }

    test::TCompareItems FItems;
};

TEST_F(NumericComparisonTest, ComparesStoredValuesAndDescribesTheFailure)
{
    struct Case {
        const char* expression;
        TValues values;
        const char* warning;  // empty when the rule holds
    };
    // 5 / 0 and 0 / 0 give different reasons, and a NaN makes the comparison itself fail. The
    // grouping of - and + shows in the numbers: 10 - (4 + 7) is -1 and violates, 10 - (4 + 5) is 1
    // and holds, while working from the left would give 13 for the first.
    const Case cases[] = {
        {"c-A <= c-B", {{"c-A", std::nullopt}, {"c-B", 1}},
         "A must be less than or equal to B. Evaluation failed because : MibObject value is not set."},
        {"c-A / c-Y > 1", {{"c-A", 5}, {"c-Y", 0}},
         "( A / Y ) must be greater than 1. Evaluation failed because : Floating point division by zero."},
        {"c-A / c-Y > 1", {{"c-A", 0}, {"c-Y", 0}},
         "( A / Y ) must be greater than 1. Evaluation failed because : Invalid floating point operation."},
        {"c-R = 0", {{"c-R", kDoubleNaN}},
         "R must be equal to 0. Evaluation failed because : Invalid floating point operation."},
        {"c-A - c-B + c-Y > 0", {{"c-A", 10}, {"c-B", 4}, {"c-Y", 7}},
         "( A - ( B + Y ) ) must be greater than 0"},
        {"c-A - c-B + c-Y > 0", {{"c-A", 10}, {"c-B", 4}, {"c-Y", 5}}, ""},
        {"c-A <> 3", {{"c-A", 3}}, "A must not equal 3"},
        {"c-A = 3", {{"c-A", 3}}, ""},
        {"c-A < c-B * 2", {{"c-A", 4}, {"c-B", 2}}, "A must be less than ( B * 2 )"},
        {"c-A >= c-R", {{"c-A", 2}, {"c-R", 2.5}}, "A must be greater than or equal to R"},
        {"c-R > 2.25", {{"c-R", 2.5}}, ""},
        // Scaled integers compare as stored counts: 2.5 is held as 25.
        {"c-S = 25", {{"c-S", 25}}, ""},
        {"c-S < 3", {{"c-S", 25}}, "S must be less than 3"},
    };
    for (const Case& c : cases) {
        TNumericComparison& rule = MakeRule(QString::fromLatin1(c.expression));
        // The items are shared by the cases and keep their values, so a case has to set each item
        // its expression reads.
        Put(c.values);
        rule.Check();
        EXPECT_EQ(rule.IsViolated(), *c.warning != 0) << c.expression;
        EXPECT_EQ(rule.GetWarningText().toStdString(), c.warning) << c.expression;
        // A rule that holds keeps no text: every device's rules are checked at each poll.
        EXPECT_EQ(rule.GetWarning()->Text.toStdString(), c.warning) << c.expression;
    }

    // Twenty factors make 1e6000. That is beyond a double, which ends near 1.8e308, and also
    // beyond an 80-bit extended number, which ends near 1.2e4932, so the overflow does not depend
    // on which of them holds the intermediate results.
    TNumericComparison& huge = MakeRule(QStringLiteral("c-A") + QStringLiteral(" * 1e300").repeated(20)
                                        + QStringLiteral(" > 0"));
    Put({{"c-A", 1}});
    huge.Check();
    EXPECT_TRUE(huge.GetWarningText().endsWith(QStringLiteral("Evaluation failed because : Floating point overflow.")));
}

TEST_F(NumericComparisonTest, BindsItsItemsAndNamesThemInTheWarning)
{
    // c-A stands on both sides. The warning and the set of affected objects keep it once, but the
    // list of variable names repeats it, in the order of the expression.
    TNumericComparison& rule = MakeRule(QStringLiteral("c-A - c-B > c-A"));
    // Named twice, still one rule.
    EXPECT_EQ(FItems.Scalar(QStringLiteral("c-A")).GetRule(), &rule);
    EXPECT_EQ(FItems.Scalar(QStringLiteral("c-B")).GetRule(), &rule);
    const auto& objects = rule.GetWarning()->GetObjects();
    ASSERT_EQ(objects.size(), 2U);
    EXPECT_EQ(std::get<TMibObject*>(objects[0]), &FItems.Scalar(QStringLiteral("c-A")));
    EXPECT_EQ(std::get<TMibObject*>(objects[1]), &FItems.Scalar(QStringLiteral("c-B")));
    TObjectSet affected;
    rule.AddAffectedObjects(affected);
    EXPECT_EQ(affected.Count(), 2);
    QStringList names;
    rule.AddVariableNames(names);
    EXPECT_EQ(names, QStringList({"v-c-A", "v-c-B", "v-c-A"}));
}

TEST_F(NumericComparisonTest, AConstantBesideATemperatureFollowsTheUsersScale)
{
    TNumericComparison& plain = MakeRule(QStringLiteral("c-T > 10"));
    TNumericComparison& nested = MakeRule(QStringLiteral("c-T - 10 > c-A"));
    TNumericComparison& other = MakeRule(QStringLiteral("c-R > 10"));
    // All three comparisons fail with these values, so each has a text to look at.
    Put({{"c-T", 5}, {"c-R", 5}, {"c-A", 7}});
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    FItems.Rc.CheckAllRules();
    // The constant is converted as a temperature difference: 10 times 1.8 is 18.0, with no 32
    // added. c-R has no unit and keeps its 10.
    EXPECT_EQ(plain.GetWarningText(), QStringLiteral("T must be greater than 18.0"));
    EXPECT_EQ(nested.GetWarningText(), QStringLiteral("( T - 18.0 ) must be greater than A"));
    EXPECT_EQ(other.GetWarningText(), QStringLiteral("R must be greater than 10"));
    GetTemperatureScale().SetScale(TTemperatureScale::kCelsius);
    FItems.Rc.CheckAllRules();
    EXPECT_EQ(plain.GetWarningText(), QStringLiteral("T must be greater than 10"));
}

TEST_F(NumericComparisonTest, ATableRowCountsOnlyWhileEnabledUnlessItFailsToEvaluate)
{
    TMibObjectSpec& column = FItems.AddItem(QStringLiteral("c-Cell"), QStringLiteral("1.2.1"), FItems.Integer(), true);
    TMibObjectSpec& enableColumn = FItems.AddItem(QStringLiteral("c-Row-Enable"), QStringLiteral("1.2.2"), FItems.Enable(), true);
    TMibObject cell(column, {2});
    TMibObject enable(enableColumn, {2});
    // The container does not own these two objects, which live on the stack; both are registered
    // before BindRow so that it can find the cells of row 2.
    FItems.Rc.RegisterMibObject(cell);
    FItems.Rc.RegisterMibObject(enable);

    TNumericComparisonSpec spec;
    spec.ParseExpression(QStringLiteral("c-Cell < c-A"));
    spec.ResolveObjectIds(FItems.Lookup());
    TNumericComparison rule(spec);
    rule.SetRow(&enable, &column, 2);
    rule.BindRow(FItems.Rc, 2);
    rule.CreateWarning();
    EXPECT_EQ(cell.GetRule(), &rule);
    // A scalar used in a table rule is found as such.
    EXPECT_EQ(FItems.Scalar(QStringLiteral("c-A")).GetRule(), &rule);
    const auto& objects = rule.GetWarning()->GetObjects();
    ASSERT_EQ(objects.size(), 4U);
    EXPECT_EQ(std::get<TMibObject*>(objects[0]), &enable);
    EXPECT_EQ(std::get<const TMibComponentSpec*>(objects[1]), &column);

    struct Case {
        std::optional<double> enable;
        std::optional<double> cell;
        bool violated;
    };
    // With c-A at 5, a cell of 9 violates only if the row is enabled, and an unset enable object
    // counts as not enabled. An unset cell violates even in a disabled row, because the comparison
    // cannot be evaluated.
    const Case cases[] = {
        {20, 9, true}, {20, 1, false}, {10, 9, false}, {std::nullopt, 9, false}, {10, std::nullopt, true},
    };
    FItems.Put(QStringLiteral("c-A"), 5);
    for (const Case& c : cases) {
        c.enable ? enable.SetIntegerValue(static_cast<std::int32_t>(*c.enable)) : enable.SetRawValue(nullptr, 0);
        c.cell ? cell.SetIntegerValue(static_cast<std::int32_t>(*c.cell)) : cell.SetRawValue(nullptr, 0);
        rule.Check();
        EXPECT_EQ(rule.IsViolated(), c.violated) << c.enable.value_or(-1) << " " << c.cell.value_or(-1);
    }
    QStringList names;
    rule.AddVariableNames(names);
    EXPECT_EQ(names, QStringList({"v-c-Row-Enable", "v-c-Cell", "v-c-A"}));
}

}  // namespace
}  // namespace ovd
