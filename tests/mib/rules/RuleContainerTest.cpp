/*
 * Checks the container that lists the warnings of violated rules and finds objects by instance
 * name, along with the compound rule and the sorted object set. The container tests set a flag on
 * a test rule, call Check and count what follows: listed warnings, change events and notifications
 * of objects. A rule reports to the container given by SetRuleContainer, whether or not that
 * container also owns it.
 */
#include "mib/rules/RuleTestObjects.h"

#include "mib/Rc.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::Primitive;
using test::TCountingObject;
using test::TFlagRule;
using test::TTestItem;

class RuleContainer : public ::testing::Test {
protected:
    void SetUp() override
    {
        FRc.OnChange = [this] { ++FEvents; };
    }

    TFlagRule& AddFlagRule(std::initializer_list<TWarningObject> objects = {})
    {
        auto rule = std::make_unique<TFlagRule>(objects);
        rule->SetRuleContainer(&FRc);
        // The reference is taken before the move, which empties the pointer; the container then
        // keeps the rule alive for the test.
        auto& result = *rule;
        FRc.AddRule(std::move(rule));
        return result;
    }

    TTestItem FItem{Primitive(TSysType::stInteger, 4)};
    TRc FRc;
    int FEvents = 0;
};

TEST_F(RuleContainer, ActivatingAgainRefreshesTheListedTextAndFiresAgain)
{
    TCountingObject object(FItem.Spec());
    TFlagRule& rule = AddFlagRule({&object});
    rule.Violated = true;
    rule.Text = QStringLiteral("first");
    rule.Check();
    rule.Text = QStringLiteral("second");
    // A second check of a violated rule replaces the listed text without adding an entry, yet
    // counts as a change for the handler and for the object.
    rule.Check();
    ASSERT_EQ(FRc.GetWarningCount(), 1);
    EXPECT_EQ(FRc.GetWarningText(0), QStringLiteral("second"));
    EXPECT_EQ(FRc.GetWarning(0), rule.GetWarning());
    EXPECT_EQ(FEvents, 2);
    EXPECT_EQ(object.Notifications, 2);
    EXPECT_TRUE(rule.IsViolated());
    EXPECT_EQ(rule.GetWarningText(), QStringLiteral("second"));

    rule.Violated = false;
    rule.Check();
    EXPECT_EQ(FRc.GetWarningCount(), 0);
    EXPECT_EQ(FEvents, 3);
    EXPECT_EQ(object.Notifications, 3);
    EXPECT_EQ(rule.GetWarningText(), QString());
}

TEST_F(RuleContainer, DeactivatingAnInactiveWarningDoesNothing)
{
    TCountingObject object(FItem.Spec());
    TFlagRule& rule = AddFlagRule({&object});
    rule.Check();
    EXPECT_EQ(FEvents, 0);
    EXPECT_EQ(object.Notifications, 0);
    EXPECT_FALSE(rule.IsViolated());
}

TEST_F(RuleContainer, OnlyTheMibObjectsOfAWarningAreNotified)
{
    TCountingObject object(FItem.Spec());
    // The object is given twice but kept and notified once. The specification is kept as well,
    // though it is no object that could be notified.
    TFlagRule& rule = AddFlagRule({&FItem.Spec(), &object, &object});
    rule.Violated = true;
    rule.Check();
    EXPECT_EQ(object.Notifications, 1);
    EXPECT_EQ(rule.GetWarning()->GetObjects().size(), 2U);
}

TEST_F(RuleContainer, CheckAllRulesFiresOnceForManyChanges)
{
    for (int i = 0; i < 5; ++i)
        AddFlagRule().Violated = true;
    // The five changes are gathered into one event. The second run fires again although nothing
    // new is violated, because active warnings are refreshed.
    FRc.CheckAllRules();
    EXPECT_EQ(FRc.GetWarningCount(), 5);
    EXPECT_EQ(FEvents, 1);
    ASSERT_TRUE(FRc.OnChange);
    FRc.CheckAllRules();
    EXPECT_EQ(FEvents, 2);
}

TEST_F(RuleContainer, ARuleGoneWithAnActiveWarningIsNoLongerListed)
{
    // This rule is not handed over to the container, which lists its warning all the same;
    // destroying the rule has to take the warning off the list.
    auto rule = std::make_unique<TFlagRule>();
    rule->SetRuleContainer(&FRc);
    rule->Violated = true;
    rule->Check();
    ASSERT_EQ(FRc.GetWarningCount(), 1);
    rule.reset();
    EXPECT_EQ(FRc.GetWarningCount(), 0);
}

TEST_F(RuleContainer, FindsObjectsByInstanceNameAndRefusesADuplicate)
{
    FRc.AddMibObject(FItem.Object());
    TMibObject cell(FItem.Spec(), {3});
    FRc.RegisterMibObject(cell);
    EXPECT_EQ(FRc.FindMibObject(test::kTestObjectId + QStringLiteral(".3")), &cell);
    ASSERT_NE(FRc.FindMibObject(test::kTestObjectId + QStringLiteral(".0")), nullptr);
    EXPECT_EQ(FRc.FindMibObject(QStringLiteral("1.2")), nullptr);
    try {
        FRc.AddMibObject(FItem.Object());
        FAIL() << "duplicate accepted";
    } catch (const ERuleContainerError& e) {
        EXPECT_EQ(e.Text(), QStringLiteral("Duplicate MIB object instance name : 1.3.6.1.4.1.32473.2.1.5.0."));
    }

    // Kept in the order of the names' texts, whatever the order of registration; only the object
    // registered under a name leaves by it.
    TMibObject tenth(FItem.Spec(), {10});
    TMibObject second(FItem.Spec(), {2});
    FRc.RegisterMibObject(tenth);
    FRc.RegisterMibObject(second);
    QStringList names;
    for (const TMibObject* obj : FRc.GetMibObjects())
        names << obj->GetInstanceName().mid(test::kTestObjectId.size());
    // Text order puts .10 before .2, since the character 1 sorts before 2.
    EXPECT_EQ(names, QStringList({".0", ".10", ".2", ".3"}));
    // This one shares the name of tenth but was not registered, so its removal must leave tenth in
    // place.
    TMibObject stranger(FItem.Spec(), {10});
    FRc.UnregisterMibObject(stranger);
    EXPECT_EQ(FRc.FindMibObject(test::kTestObjectId + QStringLiteral(".10")), &tenth);
    FRc.UnregisterMibObject(tenth);
    FRc.UnregisterMibObject(cell);
    EXPECT_EQ(FRc.FindMibObject(test::kTestObjectId + QStringLiteral(".10")), nullptr);
    EXPECT_EQ(FRc.FindMibObject(test::kTestObjectId + QStringLiteral(".2")), &second);
    EXPECT_EQ(FRc.GetMibObjects().size(), 2U);
}

TEST(CompoundRule, JoinsTheTextsOfItsViolatedMembers)
{
    TFlagRule first;
    TFlagRule second;
    TFlagRule third;
    first.Text = QStringLiteral("A is wrong.");
    second.Text = QStringLiteral("B is wrong.");
    third.Text = QStringLiteral("C is wrong.");
    first.Violated = third.Violated = true;
    TCompoundRule compound;
    for (TIRule* rule : {&first, &second, &third})
        compound.AddRule(rule);
    EXPECT_FALSE(compound.IsViolated());
    // Checking the compound is enough to bring in its members, which are not checked on their own
    // here. Only the texts of violated ones are joined, with a blank between them.
    compound.Check();
    EXPECT_TRUE(compound.IsViolated());
    EXPECT_EQ(compound.GetWarningText(), QStringLiteral("A is wrong. C is wrong."));
}

TEST(ObjectSet, KeepsDistinctObjectsInOrderAndGrowsInSteps)
{
    std::vector<TMibObject> objects(100);
    TObjectSet set;
    // The set is ordered by address, which rises with the index in the vector, and Add returns the
    // position: object 5 goes to 0, object 2 goes before it, and adding 5 again gives its new
    // position 1. For an absent object Find sets the place where it would go.
    EXPECT_EQ(set.Add(&objects[5]), 0);
    EXPECT_EQ(set.Add(&objects[2]), 0);
    EXPECT_EQ(set.Add(&objects[5]), 1);
    EXPECT_EQ(set.Count(), 2);
    int index = -1;
    EXPECT_FALSE(set.Find(&objects[3], index));
    EXPECT_EQ(index, 1);

    set.Clear();
    EXPECT_EQ(set.Capacity(), 0);
    std::vector<int> capacities;
    for (TMibObject& object : objects) {
        set.Add(&object);
        if (capacities.empty() || capacities.back() != set.Capacity())
            capacities.push_back(set.Capacity());
    }
    // Capacity grows by 4 up to 12, by 16 up to 76, and then by a quarter rounded down: 76 + 19 is
    // 95, and 95 + 23 is 118, enough for the 100 objects.
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
    for (int i = 0; i < set.Count(); ++i)
        EXPECT_EQ(set.Get(i), &objects[static_cast<size_t>(i)]);
}

}  // namespace
}  // namespace ovd
