/*
 * Checks three rules that judge values against each other: two let an enable object be on only if
 * another value is non-zero or equals a given text, the third wants a group to be all zero or all
 * non-zero. The cases build new objects from the fixture's specifications, put values in or leave
 * them unset, run Check and then read the violation, the warning text or the notifications.
 */
#include "mib/rules/RuleTestObjects.h"

#include "mib/rules/AllZeroOrAllNonZero.h"
#include "mib/rules/OnlyEnableIfNonZero.h"
#include "mib/rules/OnlyEnableIfValueEquals.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace ovd {
namespace {

using test::Enumeration;
using test::Primitive;
using test::PutValue;
using test::TCountingObject;
using test::TTestItem;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A value to put into an object; none leaves it unset.
using TSetting = std::optional<double>;

class EnableRules : public ::testing::Test {
protected:
    // Enabled is 20 and Disabled 10, so a rule that took 1 or just a non-zero number for enabled
    // would fail here. The names appear in the warnings without their leading c and with blanks
    // for hyphens.
    TTestItem FEnable{Enumeration({{"Disabled", 10}, {"Enabled", 20}}), QStringLiteral("c-Boost-Enable")};
    TTestItem FInteger{Primitive(TSysType::stInteger, 2), QStringLiteral("c-Boost-Time")};
    TTestItem FReal{Primitive(TSysType::stReal, 4), QStringLiteral("c-Boost-Voltage")};
    TTestItem FText{Primitive(TSysType::stString, 8), QStringLiteral("c-Boost-Name")};
    TTestItem FMode{Enumeration({{"ovsd-Enabled", 1}, {"ovsd-Off", 2}}), QStringLiteral("c-Boost-Mode")};
};

TEST_F(EnableRules, OnlyEnableIfNonZero)
{
    struct Case {
        TSetting enable;
        TTestItem* value;
        TSetting held;
        bool violated;
    };
    // An unset integer counts as zero and breaks the rule, while an unset text does not. NaN
    // counts as non-zero. The rule is idle when the enable object is unset, Disabled, or holds 21,
    // which has no label.
    const Case cases[] = {
        {20, &FInteger, std::nullopt, true},
        {20, &FInteger, 0, true},
        {20, &FInteger, 3, false},
        {20, &FReal, 0, true},
        {20, &FReal, 0.5, false},
        {20, &FReal, kNaN, false},
        {20, &FText, std::nullopt, false},
        {std::nullopt, &FInteger, 0, false},
        {10, &FInteger, std::nullopt, false},
        {21, &FReal, 0, false},
    };
    for (const Case& c : cases) {
        TCountingObject enable(FEnable.Spec());
        TCountingObject value(c.value->Spec());
        PutValue(enable, c.enable);
        PutValue(value, c.held);
        TOnlyEnableIfNonZero rule(&enable, &value);
        rule.Check();
        const auto name = c.value->Spec().ComponentName;
        EXPECT_EQ(rule.IsViolated(), c.violated) << name.toStdString() << " " << c.held.value_or(-1);
        // Both objects of a broken rule are notified once; a rule that holds notifies neither.
        EXPECT_EQ(value.Notifications, c.violated ? 1 : 0);
        EXPECT_EQ(enable.Notifications, c.violated ? 1 : 0);
    }
    TMibObject enable(FEnable.Spec());
    TMibObject value(FReal.Spec());
    enable.SetIntegerValue(20);
    TOnlyEnableIfNonZero rule(&enable, &value);
    rule.Check();
    EXPECT_EQ(rule.GetWarningText(), QStringLiteral("Boost Enable cannot be enabled because Boost Voltage equals 0."));
}

TEST_F(EnableRules, OnlyEnableIfValueEquals)
{
    struct Case {
        TSetting enable;
        TTestItem* value;
        TSetting held;
        const char* equals;
        bool violated;
    };
    // Labels of an enumeration are compared with regard to case, so OVSD-ENABLED does not match.
    // An unset value counts as unequal, but a real value is not compared: 5 against 6 still
    // passes.
    const Case cases[] = {
        {20, &FMode, 1, "ovsd-Enabled", false},
        {20, &FMode, 1, "OVSD-ENABLED", true},
        {20, &FMode, 2, "ovsd-Enabled", true},
        {20, &FMode, std::nullopt, "ovsd-Enabled", true},
        {20, &FInteger, 5, "5", false},
        {20, &FInteger, 5, "6", true},
        {20, &FInteger, std::nullopt, "5", true},
        // An EQUALS that is no integer is never met.
        {20, &FInteger, 5, "five", true},
        {20, &FInteger, 5, "5.0", true},
        {20, &FReal, 5, "6", false},
        {10, &FInteger, 5, "6", false},
        {std::nullopt, &FMode, 2, "ovsd-Enabled", false},
    };
    for (const Case& c : cases) {
        TMibObject enable(FEnable.Spec());
        TMibObject value(c.value->Spec());
        PutValue(enable, c.enable);
        PutValue(value, c.held);
        TOnlyEnableIfValueEquals rule(&enable, QString::fromLatin1(c.equals), &value);
        // Text such as five must end in a violation, not in an exception from the conversion.
        EXPECT_NO_THROW(rule.Check()) << c.equals;
        EXPECT_EQ(rule.IsViolated(), c.violated) << c.value->Spec().ComponentName.toStdString() << " " << c.equals;
    }
    TMibObject enable(FEnable.Spec());
    TMibObject value(FMode.Spec());
    enable.SetIntegerValue(20);
    TOnlyEnableIfValueEquals rule(&enable, QStringLiteral("Enabled"), &value);
    rule.Check();
    EXPECT_EQ(rule.GetWarningText(), QStringLiteral("Boost Enable can only be enabled if Boost Mode equals Enabled."));
}

TEST_F(EnableRules, AllZeroOrAllNonZero)
{
    struct Case {
        std::vector<TSetting> values;
        bool violated;
    };
    // Unset counts as non-zero in this rule, the reverse of an unset integer in
    // OnlyEnableIfNonZero: zero beside unset is a violation, two unset values are not. An empty
    // group holds.
    const Case cases[] = {
        {{0, 0, 5}, true},
        {{0, 0, 0}, false},
        {{1, 2, 3}, false},
        {{0, std::nullopt}, true},
        {{std::nullopt, std::nullopt}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        // The rule is given plain pointers, so the objects are allocated one by one: their
        // addresses stay valid while the vector grows.
        std::vector<std::unique_ptr<TCountingObject>> objects;
        TAllZeroOrAllNonZero rule;
        for (const TSetting& setting : c.values) {
            objects.push_back(std::make_unique<TCountingObject>(FInteger.Spec()));
            PutValue(*objects.back(), setting);
            rule.AddObject(objects.back().get());
        }
        rule.CreateWarning();
        rule.Check();
        EXPECT_EQ(rule.IsViolated(), c.violated) << c.values.size();
        for (const auto& object : objects)
            EXPECT_EQ(object->Notifications, c.violated ? 1 : 0);
    }

    TMibObject time(FInteger.Spec());
    TMibObject voltage(FReal.Spec());
    TMibObject name(FText.Spec());
    // Zero beside a NaN and an unset text breaks the rule. Once this integer becomes 1 further
    // down, the rule holds, which shows that neither of the other two counted as zero.
    time.SetIntegerValue(0);
    voltage.SetRealValue(kNaN);
    TAllZeroOrAllNonZero rule;
    for (TMibObject* object : {&time, &voltage, &name})
        rule.AddObject(object);
    rule.CreateWarning();
    EXPECT_EQ(rule.GetObject(2), &name);
    // An index past the end gives null, not an exception.
    EXPECT_EQ(rule.GetObject(3), nullptr);
    rule.Check();
    EXPECT_EQ(rule.GetWarningText(), QStringLiteral("The following items must all equal zero or all not equal zero, "
                                                    "Boost Time, Boost Voltage, Boost Name"));
    time.SetIntegerValue(1);
    rule.Check();
    EXPECT_FALSE(rule.IsViolated());
}

}  // namespace
}  // namespace ovd
