#include "core/TempConfigDir.h"
#include "mib/EditableTestSupport.h"

#include "devices/framework/EditableItemRc.h"
#include "mib/IRule.h"
#include "mib/MibObjectList.h"
#include "mib/rules/AllZeroOrAllNonZero.h"
#include "mib/rules/NumericComparison.h"
#include "mib/rules/NumericComparisonSpec.h"
#include "mib/rules/OnlyEnableIfNonZero.h"
#include "mib/rules/RuleSpecs.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace ovd {
namespace {

const QString kRoot = QStringLiteral("1.3.6.1.4.1.32473.2.17");

// The Kemba file's rules (enable LVD-Voltage/LVD-Enable, all-zero LVD-Voltage/Alarm-Delay,
// Float-Voltage < Boost-Voltage, Float-Voltage < Site-Address), a table comparison over the three
// rows of Shunt, and kinds of rule that never apply to edited values. The tests choose which
// objects are editable.
class EditableItemRcTest : public TempConfigDir {
protected:
    EditableItemRcTest() : FSpec(test::LoadKembaSpec())
    {
        auto table = std::make_unique<TNumericComparisonTableSpec>();
        table->ParseExpression(QStringLiteral("Shunt-Limit <= Shunt-Rating"));
        table->TableName = QStringLiteral("cr-Shunt");
        table->EnableColumn = QStringLiteral("Shunt-Enable");
        table->ResolveObjectIds([this](const QString& name) -> TMibComponentSpec* {
            for (int i = 0; i < FSpec->GetMibTableColumnCount(); ++i)
                if (StripRulePrefix(FSpec->GetMibTableColumn(i)->ComponentName) == name)
                    return FSpec->GetMibTableColumn(i);
            return nullptr;
        });
        FSpec->AddRuleSpec(std::move(table));
        // An item the specification lacks, and rules that make nothing here.
        FSpec->AddRuleSpec(std::make_unique<TOnlyEnableIfNonZeroSpec>(kRoot + ".1.5", kRoot + ".1.99"));
        FSpec->AddRuleSpec(std::make_unique<TValidIPSpec>());
        FSpec->AddRuleSpec(std::make_unique<TStaticIfFittedSpec>());
        FSpec->AddRuleSpec(std::make_unique<TChannelUserSpec>());
    }

    void SetUp() override
    {
        TempConfigDir::SetUp();
        WriteConfig("");
    }

    TEditableMibObject& Editable(const char* item)
    {
        FEditables.push_back(std::make_unique<TEditableMibObject>(FSpec->GetItemSpec(QStringLiteral("cs-") + item)));
        FList.Add(FEditables.back().get());
        return *FEditables.back();
    }

    TEditableMibObject& EditableCell(const char* column, int row)
    {
        FEditables.push_back(std::make_unique<TEditableMibObject>(
            FSpec->GetColumnSpec(QStringLiteral("csh-") + column), QList<int>{row}));
        FList.Add(FEditables.back().get());
        return *FEditables.back();
    }

    // The element's part: the missing objects join the editable list (here owned by the test).
    QStringList Adopt(std::vector<std::unique_ptr<TMibObject>> missing)
    {
        QStringList names;
        for (auto& object : missing) {
            names << object->GetSpec()->ComponentName + '.' + object->GetInstanceName().section('.', -1);
            FList.Add(object.get());
            FAdopted.push_back(std::move(object));
        }
        return names;
    }

    TMibObject* Adopted(const char* componentName) const
    {
        for (const auto& object : FAdopted)
            if (object->GetSpec()->ComponentName == QLatin1String(componentName))
                return object.get();
        return nullptr;
    }

    template <class T>
    int CountRules(const TRc& rc) const
    {
        int count = 0;
        for (int i = 0; i < rc.GetRuleCount(); ++i)
            count += dynamic_cast<const T*>(rc.GetRule(i)) != nullptr;
        return count;
    }

    std::unique_ptr<TMibSpec> FSpec;
    TMibObjectList FList;
    std::vector<std::unique_ptr<TEditableMibObject>> FEditables;
    std::vector<std::unique_ptr<TMibObject>> FAdopted;
};

TEST_F(EditableItemRcTest, RulesWithAnEditableObjectGetTheirMissingObjectsAndRules)
{
    Editable("Float-Voltage");
    Editable("LVD-Enable");
    EditableCell("Shunt-Rating", 1);
    EditableCell("Shunt-Limit", 1);
    EditableCell("Shunt-Enable", 1);
    EditableCell("Shunt-Limit", 2);
    TEditableItemRc rc(TMonitorType::Kemba, FList, *FSpec);

    // The enable rule makes LVD-Voltage, which the all-zero rule then counts as there.
    EXPECT_EQ(Adopt(rc.CollectMissingRuleObjects()),
              QStringList({"cs-LVD-Voltage.0", "cs-Alarm-Delay.0", "cs-Boost-Voltage.0", "cs-Site-Address.0",
                           "csh-Shunt-Rating.2", "csh-Shunt-Enable.2"}));
    EXPECT_EQ(rc.GetRuleCount(), 0);
    EXPECT_EQ(rc.FindMibObject(kRoot + ".1.2.0"), nullptr);

    rc.BuildRules();
    EXPECT_EQ(CountRules<TOnlyEnableIfNonZero>(rc), 1);
    EXPECT_EQ(CountRules<TAllZeroOrAllNonZero>(rc), 1);
    // Two scalar comparisons and one per complete row: rows 1 and 2, not 3.
    EXPECT_EQ(CountRules<TNumericComparison>(rc), 4);
    EXPECT_EQ(rc.GetRuleCount(), 6);
    QList<int> rows;
    for (int i = 0; i < rc.GetRuleCount(); ++i)
        if (const auto* compare = dynamic_cast<const TNumericComparison*>(rc.GetRule(i)); compare && compare->GetRow())
            rows << compare->GetRow();
    EXPECT_EQ(rows, QList<int>({1, 2}));
    EXPECT_NE(rc.FindMibObject(kRoot + ".2.6.2"), nullptr);
    EXPECT_EQ(rc.FindMibObject(kRoot + ".2.6.3"), nullptr);
}

TEST_F(EditableItemRcTest, RulesWithoutAnEditableObjectGetNothing)
{
    Editable("Site-Address");
    TEditableItemRc rc(TMonitorType::Kemba, FList, *FSpec);
    // Site-Address only takes part in a comparison with Float-Voltage; the groups of LVD and the
    // table stay untouched.
    EXPECT_EQ(Adopt(rc.CollectMissingRuleObjects()), QStringList({"cs-Float-Voltage.0"}));
    rc.BuildRules();
    EXPECT_EQ(rc.GetRuleCount(), 1);
    EXPECT_EQ(CountRules<TNumericComparison>(rc), 1);
}

TEST_F(EditableItemRcTest, AnIdTheSpecificationLacksYieldsNoObjectAndNoRule)
{
    // LVD-Enable is the enabled side of the file's rule and of the rule whose value is unknown.
    Editable("LVD-Enable");
    TEditableItemRc rc(TMonitorType::Kemba, FList, *FSpec);
    EXPECT_EQ(Adopt(rc.CollectMissingRuleObjects()), QStringList({"cs-LVD-Voltage.0", "cs-Alarm-Delay.0"}));
    rc.BuildRules();
    EXPECT_EQ(CountRules<TOnlyEnableIfNonZero>(rc), 1);
    EXPECT_EQ(rc.GetRuleCount(), 2);
}

TEST_F(EditableItemRcTest, ATableObjectRegistersItsEditableCells)
{
    EditableCell("Shunt-Limit", 3);
    EditableCell("Shunt-Rating", 3);
    // The table item itself, as an element may list it.
    auto table = std::make_unique<TMibObject>(FSpec->GetItemSpec(QStringLiteral("cr-Shunt")));
    FList.Add(table.get());
    TEditableItemRc rc(TMonitorType::Kemba, FList, *FSpec);
    EXPECT_EQ(Adopt(rc.CollectMissingRuleObjects()), QStringList({"csh-Shunt-Enable.3"}));
    rc.BuildRules();
    // The value columns, row by row; the table's comparison over row 3.
    const auto& cells = rc.GetTableCells(QStringLiteral("cr-Shunt"));
    QStringList names;
    for (const TMibObject* cell : cells)
        names << cell->GetSpec()->ComponentName + '.' + cell->GetInstanceName().section('.', -1);
    EXPECT_EQ(names, QStringList({"csh-Shunt-Rating.3", "csh-Shunt-Limit.3", "csh-Shunt-Enable.3"}));
    EXPECT_EQ(rc.GetRuleCount(), 1);
}

TEST_F(EditableItemRcTest, EditedValuesAreValidatedAndTheRulesLeaveWithTheContainer)
{
    TEditableMibObject& floating = Editable("Float-Voltage");
    auto rc = std::make_unique<TEditableItemRc>(TMonitorType::Kemba, FList, *FSpec);
    Adopt(rc->CollectMissingRuleObjects());
    rc->BuildRules();

    // The created objects receive polled values like any other.
    test::Poll(floating, 5000);
    test::Poll(*Adopted("cs-Boost-Voltage"), 5600);
    test::Poll(*Adopted("cs-Site-Address"), 9000);
    rc->CheckAllRules();
    EXPECT_EQ(rc->GetWarningCount(), 0);

    floating.BeginEdit();
    floating.SetNewValueAsString(QStringLiteral("57"));
    EXPECT_EQ(floating.GetState(), TEditableItemState::pcsInvalid);
    EXPECT_FALSE(floating.CanDownload());
    EXPECT_FALSE(floating.GetErrorText().isEmpty());
    floating.SetNewValueAsString(QStringLiteral("55"));
    EXPECT_EQ(floating.GetState(), TEditableItemState::pcsPending);

    floating.CancelChange();
    rc.reset();
    EXPECT_EQ(floating.GetRule(), nullptr);
    EXPECT_EQ(Adopted("cs-Boost-Voltage")->GetRule(), nullptr);
}

TEST_F(EditableItemRcTest, TwoObjectsOfOneNameAreRefused)
{
    Editable("Float-Voltage");
    auto twin = std::make_unique<TEditableMibObject>(FSpec->GetItemSpec(QStringLiteral("cs-Float-Voltage")));
    FList.Add(twin.get(), true);
    TEditableItemRc rc(TMonitorType::Kemba, FList, *FSpec);
    EXPECT_THROW(rc.BuildRules(), ERuleContainerError);
}

// A data item that a second command carries is a second item of the same instance name: it
// registers beside the first, which alone takes the rules, as their lookup finds the first name.
TEST_F(EditableItemRcTest, ADataItemOfTwoCommandsRegistersUnderBothNamesAndTheFirstTakesTheRules)
{
    const TMibObjectSpec& own = FSpec->GetItemSpec(QStringLiteral("cs-Float-Voltage"));
    auto second = TMibObjectSpec::Create(QStringLiteral("cz-Float-Voltage"), own.ObjectId);
    second->MibType = own.MibType;
    second->TypeName = own.TypeName;
    second->DataId = own.DataId + 1;
    second->Position = 2;
    TMibObjectSpec& secondSpec = *FSpec->AddComponent(std::move(second));
    TEditableMibObject& floating = Editable("Float-Voltage");
    Editable("Boost-Voltage");
    TEditableMibObject other(secondSpec);
    FList.Add(&other);
    ASSERT_EQ(other.GetInstanceName(), floating.GetInstanceName());

    TEditableItemRc rc(TMonitorType::Kemba, FList, *FSpec);
    EXPECT_NO_THROW(rc.BuildRules());
    EXPECT_EQ(rc.FindMibObject(floating.GetInstanceName()), &floating);
    EXPECT_NE(floating.GetRule(), nullptr);
    EXPECT_EQ(other.GetRule(), nullptr);
    FList.Release(&other);
}

}  // namespace
}  // namespace ovd
