/*
 * Feeds hand-made rule specifications to TRuleCreator and checks which rules come out, in what
 * order, and how they hang on the MIB objects they name. The fixture holds four scalars in a rule
 * container and an empty MIB specification; a test adds rule specifications to the latter, runs
 * CreateRules, then inspects the container and its objects. Objects and tables have to be in place
 * before CreateRules runs, because rules are tied to what can be found then. A recording subclass
 * overrides seven of the factory methods, so that the dispatch by class shows without any rule
 * being built.
 */
#include "mib/rules/CompareTestItems.h"

#include "mib/rules/AllZeroOrAllNonZero.h"
#include "mib/MibSpec.h"
#include "mib/MibTableType.h"
#include "mib/rules/NumericComparison.h"
#include "mib/rules/NumericComparisonSpec.h"
#include "mib/rules/OnlyEnableIfNonZero.h"
#include "mib/rules/OnlyEnableIfValueEquals.h"
#include "mib/rules/RuleCreator.h"
#include "mib/rules/RuleSpecs.h"

#include <gtest/gtest.h>

#include <functional>

namespace ovd {
namespace {

class RuleCreatorTest : public ::testing::Test {
protected:
    RuleCreatorTest()
    {
        FItems.AddItem(QStringLiteral("c-A"), QStringLiteral("1.1.1"), FItems.Integer());
        FItems.AddItem(QStringLiteral("c-B"), QStringLiteral("1.1.2"), FItems.Integer());
        FItems.AddItem(QStringLiteral("c-Enable"), QStringLiteral("1.1.3"), FItems.Enable());
        FItems.AddItem(QStringLiteral("c-Mode"), QStringLiteral("1.1.4"), FItems.Enable());
        // Set in the constructor's body, when FMibSpec exists: it is declared after FItems and so
        // is constructed after it.
        FItems.Rc.MibSpec = &FMibSpec;
    }

    // A Compare specification, resolved.
    std::unique_ptr<TNumericComparisonSpec> Compare(const char* expression)
    {
        // Parsing comes first, because resolving works on the names that the expression put into
        // the specification.
        auto spec = std::make_unique<TNumericComparisonSpec>();
        spec->ParseExpression(QString::fromLatin1(expression));
        spec->ResolveObjectIds(FItems.Lookup());
        return spec;
    }

    // The table and the enable column are not part of the expression. They are set by hand, and
    // before ResolveObjectIds, so that resolving already sees the column's name.
    std::unique_ptr<TNumericComparisonTableSpec> TableCompare(const char* expression, const char* table,
                                                              const char* enableColumn)
    {
        auto spec = std::make_unique<TNumericComparisonTableSpec>();
        spec->ParseExpression(QString::fromLatin1(expression));
        spec->TableName = QString::fromLatin1(table);
        spec->EnableColumn = QString::fromLatin1(enableColumn);
        spec->ResolveObjectIds(FItems.Lookup());
        return spec;
    }

    test::TCompareItems FItems;
    TIMibSpec FMibSpec;
};

TEST_F(RuleCreatorTest, MakesTheRulesOfEachKindInOrderAndJoinsThemOnSharedObjects)
{
    FMibSpec.AddRuleSpec(Compare("c-A < c-B"));
    // The specifications made directly in this test carry object ids instead of names, because
    // nobody calls ResolveObjectIds on them. The first argument is the enabling object and the
    // second the value it depends on.
    FMibSpec.AddRuleSpec(std::make_unique<TOnlyEnableIfNonZeroSpec>("1.1.3", "1.1.1"));
    // This entry and the next two make no rule here: seven entries go in and four rules come out.
    // The null entry has to be passed over without stopping the ones behind it.
    FMibSpec.AddRuleSpec(std::make_unique<TValidIPSpec>());
    FMibSpec.AddRuleSpec(std::make_unique<TExChannelSameTypeSpec>());
    FMibSpec.AddRuleSpec(nullptr);
    FMibSpec.AddRuleSpec(std::make_unique<TAllZeroOrAllNonZeroSpec>(QStringList{"1.1.1", "1.1.2"}));
    FMibSpec.AddRuleSpec(std::make_unique<TOnlyEnableIfValueEqualsSpec>("1.1.3", "Enabled", "1.1.4"));

    // The creator is a temporary and is gone after this statement; the rules live on in the
    // container.
    TRuleCreator(FItems.Rc, FMibSpec).CreateRules();
    TRc& rc = FItems.Rc;
    ASSERT_EQ(rc.GetRuleCount(), 4);
    EXPECT_NE(dynamic_cast<TNumericComparison*>(rc.GetRule(0)), nullptr);
    EXPECT_NE(dynamic_cast<TOnlyEnableIfNonZero*>(rc.GetRule(1)), nullptr);
    EXPECT_NE(dynamic_cast<TAllZeroOrAllNonZero*>(rc.GetRule(2)), nullptr);
    EXPECT_NE(dynamic_cast<TOnlyEnableIfValueEquals*>(rc.GetRule(3)), nullptr);
    for (int i = 0; i < rc.GetRuleCount(); ++i)
        EXPECT_EQ(rc.GetRule(i)->GetRuleContainer(), &rc);

    // Three of the four rules name c-A, so it carries a compound holding them in the order of
    // their creation. The value-equals rule names c-Enable and c-Mode and is therefore not among
    // them.
    const auto* shared = dynamic_cast<const TCompoundRule*>(FItems.Scalar(QStringLiteral("c-A")).GetRule());
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(shared->GetRuleCount(), 3);
    EXPECT_EQ(shared->GetRule(0), rc.GetRule(0));
    EXPECT_EQ(shared->GetRule(1), rc.GetRule(1));
    EXPECT_EQ(shared->GetRule(2), rc.GetRule(2));

    // a = 0 and b = 0 break the Compare rule and, with the feature enabled, the non-zero rule;
    // "Mode" holding 10 breaks the value-equals rule.
    int events = 0;
    // Attached after the rules were made, so the count covers just the value changes and the check
    // below.
    rc.OnChange = [&events] { ++events; };
    FItems.Put(QStringLiteral("c-A"), 0);
    FItems.Put(QStringLiteral("c-B"), 0);
    FItems.Put(QStringLiteral("c-Enable"), 20);
    FItems.Put(QStringLiteral("c-Mode"), 10);
    rc.CheckAllRules();
    // Three rules change their state in this check, yet the container reports one change for the
    // whole pass, and none for the values put before it.
    EXPECT_EQ(events, 1);
    // The comparison fails as 0 is not less than 0, and the non-zero and value-equals rules fail
    // too. The all-zero rule holds, since both of its values are 0, which leaves 3 of 4.
    EXPECT_EQ(rc.GetWarningCount(), 3);
    EXPECT_TRUE(shared->IsViolated());
    // The compound joins the texts of its violated members with a space, in rule order; the third
    // member holds and adds nothing. Object names appear without their "c-" prefix.
    EXPECT_EQ(shared->GetWarningText(), QStringLiteral("A must be less than B Enable cannot be enabled because "
                                                       "A equals 0."));
}

TEST_F(RuleCreatorTest, ATableCompareMakesOneRulePerRowWithAnEnableCell)
{
    auto* tableType = static_cast<TMibTableType*>(FMibSpec.AddType(std::make_unique<TMibTableType>(QStringLiteral("Row-Table"))));
    tableType->RowCount = 4;
    auto table = TMibObjectSpec::Create(QStringLiteral("c-Table"), QStringLiteral("1.2"));
    table->MibType = tableType;
    // The specification moves into FMibSpec, so the returned pointer is kept to recognise the
    // table in the warnings later.
    const TMibObjectSpec* tableSpec = FMibSpec.AddComponent(std::move(table));

    TMibObjectSpec& level = FItems.AddItem(QStringLiteral("c-Level"), QStringLiteral("1.2.1"), FItems.Integer(), true);
    TMibObjectSpec& rowEnable = FItems.AddItem(QStringLiteral("c-Row-Enable"), QStringLiteral("1.2.2"), FItems.Enable(), true);
    // Owns the cells. The container is handed references to them, so they have to stay alive while
    // it looks them up.
    std::vector<std::unique_ptr<TMibObject>> cells;
    for (int row = 1; row <= 4; ++row) {
        // The row number becomes the last part of the object id: row 2 of c-Level is found below
        // as 1.2.1.2.
        cells.push_back(std::make_unique<TMibObject>(level, QList<int>{row}));
        FItems.Rc.RegisterMibObject(*cells.back());
        // Row 3 has no enable cell.
        if (row != 3) {
            cells.push_back(std::make_unique<TMibObject>(rowEnable, QList<int>{row}));
            FItems.Rc.RegisterMibObject(*cells.back());
        }
    }
    FMibSpec.AddRuleSpec(TableCompare("c-Level <= c-A", "c-Table", "c-Row-Enable"));

    TRuleCreator(FItems.Rc, FMibSpec).CreateRules();
    TRc& rc = FItems.Rc;
    ASSERT_EQ(rc.GetRuleCount(), 3);
    // Rule index against table row: row 3 is skipped, so the rule at index 2 belongs to row 4.
    const int rows[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        auto* rule = dynamic_cast<TNumericComparison*>(rc.GetRule(i));
        ASSERT_NE(rule, nullptr);
        const QString row = QString::number(rows[i]);
        EXPECT_EQ(rule->GetRow(), rows[i]);
        EXPECT_EQ(rule->GetRowEnable(), rc.FindMibObject(QStringLiteral("1.2.2.") + row));
        EXPECT_EQ(rc.FindMibObject(QStringLiteral("1.2.1.") + row)->GetRule(), rule);
        // The enable cell carries the rule as well, not just the compared cell, so a row's rule
        // can be reached from both.
        EXPECT_EQ(rule->GetRowEnable()->GetRule(), rule);
        const auto& objects = rule->GetWarning()->GetObjects();
        // Asserted before objects[1] is read, as a shorter list would put that index out of range.
        // The table's specification stands second among the four.
        ASSERT_EQ(objects.size(), 4U);
        EXPECT_EQ(std::get<const TMibComponentSpec*>(objects[1]), tableSpec);
    }
    EXPECT_EQ(rc.FindMibObject(QStringLiteral("1.2.1.3"))->GetRule(), nullptr);
    // The scalar that every row compares with carries all three rules.
    const auto* scalar = dynamic_cast<const TCompoundRule*>(FItems.Scalar(QStringLiteral("c-A")).GetRule());
    ASSERT_NE(scalar, nullptr);
    EXPECT_EQ(scalar->GetRuleCount(), 3);
}

// Tells which factory each kind of specification reached.
class TRecordingCreator : public TRuleCreator {
public:
    using TRuleCreator::TRuleCreator;

    // None of these overrides calls its base method, so a run leaves nothing but the names in
    // Calls.
    void CreateChannelUserRules(const TChannelUserSpec& /*spec*/) override { Calls.append(QStringLiteral("ChannelUser")); }
    void CreateChannelDefRules(const TChannelDefSpec& /*spec*/) override { Calls.append(QStringLiteral("ChannelDef")); }
    void CreateOnlyEnableIfNonNullRule(const TOnlyEnableIfNonNullSpec& /*spec*/) override { Calls.append(QStringLiteral("NonNull")); }
    void CreateExChannelSingleUseRules(const TExChannelSingleUseSpec& /*spec*/) override { Calls.append(QStringLiteral("SingleUse")); }
    void CreateExChannelSameTypeRules(const TExChannelSameTypeSpec& /*spec*/) override { Calls.append(QStringLiteral("SameType")); }
    void CreateValidIPRules(const TValidIPSpec& /*spec*/) override { Calls.append(QStringLiteral("ValidIP")); }
    void CreateStaticIfFittedRule(const TStaticIfFittedSpec& /*spec*/) override { Calls.append(QStringLiteral("StaticIfFitted")); }

    QStringList Calls;
};

TEST_F(RuleCreatorTest, EachKindOfSpecificationReachesTheFirstFactoryThatServesItsClass)
{
    // Each case holds a function that makes its specification, because the array is const and a
    // unique_ptr in it could not be moved into the MIB specification.
    const struct {
        std::function<std::unique_ptr<TRuleSpec>()> spec;
        const char* factory;
    } cases[] = {
        {[] { return std::make_unique<TChannelUserSpec>(); }, "ChannelUser"},
        {[] { return std::make_unique<TChannelDefSpec>(); }, "ChannelDef"},
        {[] { return std::make_unique<TOnlyEnableIfNonNullSpec>(); }, "NonNull"},
        {[] { return std::make_unique<TValidIPSpec>(); }, "ValidIP"},
        {[] { return std::make_unique<TExChannelSingleUseSpec>(); }, "SingleUse"},
        // Derived from the single-use specification, which is tested first.
        {[] { return std::make_unique<TExChannelSameTypeSpec>(); }, "SingleUse"},
        {[] { return std::make_unique<TStaticIfFittedSpec>(); }, "StaticIfFitted"},
    };
    for (const auto& c : cases) {
        // New for each case, so that Calls can hold no entry from an earlier one. Comparing the
        // whole list also catches a specification that reaches two factories.
        TIMibSpec mibSpec;
        mibSpec.AddRuleSpec(c.spec());
        TRecordingCreator creator(FItems.Rc, mibSpec);
        creator.CreateRules();
        EXPECT_EQ(creator.Calls, QStringList{QString::fromLatin1(c.factory)}) << c.factory;
    }
}

TEST_F(RuleCreatorTest, AnUnknownTableMakesNoRule)
{
    // Both compared objects and the enable object exist; the table alone is absent from FMibSpec,
    // and that is enough to make no rule.
    FMibSpec.AddRuleSpec(TableCompare("c-A <= c-B", "c-Missing", "c-Enable"));
    TRuleCreator(FItems.Rc, FMibSpec).CreateRules();
    EXPECT_EQ(FItems.Rc.GetRuleCount(), 0);
}

}  // namespace
}  // namespace ovd
