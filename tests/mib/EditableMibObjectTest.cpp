/*
 * Takes editable device items through their edit states and checks the values they show, their
 * error texts and what they write to the global list of pending changes. An edited object has
 * three values: the polled one, the old one the edit started from and the new one. A polled value
 * that moves away from the old one makes a conflict, and a broken rule makes the change invalid.
 * The fixture polls start values that satisfy the rules and empties the log, so each test sees
 * only its own effects. Polling does not run the rules; entering a value or CheckAllRules does.
 */
#include "mib/EditableTestSupport.h"

#include "mib/EditableMibObjectStates.h"
#include "mib/IRule.h"
#include "mib/MibClock.h"
#include "mib/MibTestItems.h"
#include "mib/Rc.h"
#include "mib/rules/RuleCreator.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using S = TEditableItemState;

// Records what the edit states write into the global list.
class TRecordingRegistry : public IPendingChangeRegistry {
public:
    // The registry is one global pointer, and the destructor sets it to null instead of restoring
    // an earlier one, so only one recorder can be in use at a time.
    TRecordingRegistry() { SetPendingChangeRegistry(this); }
    ~TRecordingRegistry() override { SetPendingChangeRegistry(nullptr); }
    void Add(TEditableMibObject& object) override { Log << "add " + object.GetVariableName(); }
    void Remove(TEditableMibObject& object) override { Log << "remove " + object.GetVariableName(); }
    void ItemChanged(TEditableMibObject& object) override { Log << "changed " + object.GetVariableName(); }
    void Forget(TEditableMibObject& /*object*/) override {}
    // What was written since the last call.
    QString Take() { return std::exchange(Log, {}).join(QStringLiteral(", ")); }

    QStringList Log;
};

// The configuration items of the Kemba file as editable objects, with the file's rules built over
// them. The tests edit LVD-Voltage ("the voltage", 2 decimals), which must be zero together with
// Alarm-Delay ("the delay"), and Float-Voltage (40.5 to 60 V) for refused values.
class EditableMibObjectTest : public ::testing::Test {
protected:
    EditableMibObjectTest()
        : FSpec(test::LoadKembaSpec()), FObjects(MakeObjects(*FSpec)), FVoltage(*FObjects[2]), FDelay(*FObjects[4])
    {
        for (const auto& object : FObjects) {
            object->SetRps(&FOwner);
            // CreateRules below gets only FRc and the specification, so the objects it puts the
            // rules over have to be registered first.
            FRc.RegisterMibObject(*object);
        }
        FRc.MibSpec = FSpec.get();
        TRuleCreator(FRc, *FSpec).CreateRules();
        // Raw values are hundredths for the items with 2 decimals: 5000 is 50.00 V. The start
        // values keep the rules: Float-Voltage 5000 is below Boost-Voltage 5600 and below
        // Site-Address 9000, and the voltage (5400) and the delay (10) are both not zero.
        test::Poll(Float(), 5000);
        test::Poll(*FObjects[1], 5600);
        test::Poll(FVoltage, 5400);
        test::Poll(FDelay, 10);
        test::Poll(*FObjects[5], 9000);
        FRc.CheckAllRules();
        FRegistry.Take();
    }

    // The clock is global, so a fixed time set by one test would otherwise carry over into the
    // next.
    ~EditableMibObjectTest() override { SetMibLocalClock({}); }

    static std::vector<std::unique_ptr<TEditableMibObject>> MakeObjects(TMibSpec& spec)
    {
        std::vector<std::unique_ptr<TEditableMibObject>> objects;
        // The order of the names fixes the indices the fixture uses: 0 is Float-Voltage, 2 the
        // voltage and 4 the delay. Insert new names at the end.
        for (const char* name : {"Float-Voltage", "Boost-Voltage", "LVD-Voltage", "LVD-Enable", "Alarm-Delay", "Site-Address"})
            objects.push_back(std::make_unique<TEditableMibObject>(spec.GetItemSpec(QStringLiteral("cs-") + name)));
        return objects;
    }

    TEditableMibObject& Float() { return *FObjects[0]; }

    // An edit as a page makes it.
    void Enter(TEditableMibObject& object, const char* text)
    {
        // BeginEdit opens the edit and has to come before the first new value. Further values can
        // then be entered without calling it again.
        object.BeginEdit();
        object.SetNewValueAsString(QString::fromLatin1(text));
    }

    // The order of these members matters. They are initialised from the top, so the specification
    // exists before the objects made from it, and the objects before the two references into the
    // vector. They are destroyed from the bottom, so the recorder is gone before the objects are.
    std::unique_ptr<TMibSpec> FSpec;
    std::vector<std::unique_ptr<TEditableMibObject>> FObjects;
    TEditableMibObject& FVoltage;
    TEditableMibObject& FDelay;
    TRc FRc;
    test::TTestOwner FOwner;
    TRecordingRegistry FRegistry;
};

TEST_F(EditableMibObjectTest, TheFileRulesAreBuiltOverTheEditableObjects)
{
    EXPECT_EQ(FRc.GetRuleCount(), 4);
    EXPECT_EQ(FVoltage.GetVariableName(), "v-cs-LVD-Voltage");
    EXPECT_EQ(FVoltage.GetState(), S::pcsNormal);
    EXPECT_TRUE(FVoltage.IsValid());
}

TEST_F(EditableMibObjectTest, AValueThatDiffersJoinsTheListAndShowsTheNewValueUntilEnteredBack)
{
    SetMibLocalClock([] { return 46000.5; });
    Enter(FVoltage, "55.5");
    EXPECT_EQ(FVoltage.GetState(), S::pcsPending);
    EXPECT_EQ(FRegistry.Take(), "add v-cs-LVD-Voltage");
    EXPECT_EQ(FVoltage.GetChangeTime(), 46000.5);
    EXPECT_EQ(FVoltage.GetValueAsString(), "55.50");
    EXPECT_EQ(FVoltage.GetIntegerValue(), 5550);
    EXPECT_FLOAT_EQ(FVoltage.GetRealValue(), 55.5f);
    EXPECT_EQ(FVoltage.GetPolledValueAsString(), "54.00");
    EXPECT_EQ(FVoltage.GetOldValueAsString(), "54.00");
    // Getters the state does not answer read the polled value.
    EXPECT_EQ(FVoltage.GetCardinalValue(), 5400u);
    EXPECT_EQ(*FVoltage.GetRawValue(), *FVoltage.GetPolledRawValue());

    // "54" is stored as 5400 and displays as "54.00", the same as the old value, so there is no
    // change left and the object leaves the list.
    FVoltage.SetNewValueAsString(QStringLiteral("54"));
    EXPECT_EQ(FVoltage.GetState(), S::pcsNormal);
    EXPECT_EQ(FRegistry.Take(), "remove v-cs-LVD-Voltage");
    EXPECT_EQ(FVoltage.GetValueAsString(), "54.00");
}

TEST_F(EditableMibObjectTest, TheSameDisplayTextStaysNormalAndStillEvaluatesTheRule)
{
    // A delay of 0 beside a voltage of 54.00 breaks the all-zero rule, but the poll does not
    // evaluate it, so the count stays 0 until a value is entered.
    test::Poll(FDelay, 0);
    EXPECT_EQ(FRc.GetWarningCount(), 0);
    Enter(FVoltage, "54.00");
    EXPECT_EQ(FVoltage.GetState(), S::pcsNormal);
    EXPECT_EQ(FRegistry.Take(), "");
    // The voltage's rules ran on the values as they stand: a PIN of 0 beside a voltage.
    EXPECT_EQ(FRc.GetWarningCount(), 1);
}

TEST_F(EditableMibObjectTest, ValuesThatDifferButDisplayAlikeCountAsEqual)
{
    test::TTestItem real(test::Primitive(TSysType::stReal, 4));
    real.WithDecimals(1);
    TEditableMibObject object(real.Spec());
    // With one decimal, 12.34 displays as "12.3". The entered 12.3 is a different number with the
    // same text, and the comparison goes by the text, so no change arises.
    object.SetRealValue(12.34f);
    object.BeginEdit();
    object.SetNewValueAsString(QStringLiteral("12.3"));
    EXPECT_EQ(object.GetState(), S::pcsNormal);
    EXPECT_EQ(FRegistry.Take(), "");
}

TEST_F(EditableMibObjectTest, AValueTheItemRefusesChangesNothing)
{
    Float().BeginEdit();
    // Float-Voltage accepts 40.5 to 60, so 70 is out of range, and "abc" is no number. The refusal
    // is an exception, raised before state, value or list are touched.
    for (const char* text : {"70", "abc"})
        EXPECT_ANY_THROW(Float().SetNewValueAsString(QString::fromLatin1(text))) << text;
    EXPECT_EQ(Float().GetState(), S::pcsNormal);
    Enter(Float(), "55");
    FRegistry.Take();
    EXPECT_ANY_THROW(Float().SetNewValueAsString(QStringLiteral("30")));
    EXPECT_EQ(Float().GetState(), S::pcsPending);
    EXPECT_EQ(Float().GetValueAsString(), "55.00");
    EXPECT_EQ(FRegistry.Take(), "");
}

TEST_F(EditableMibObjectTest, AViolatedRuleMakesTheChangeInvalidUntilTheRuleHoldsAgain)
{
    test::Poll(FVoltage, 0);
    test::Poll(FDelay, 0);
    FRc.CheckAllRules();
    // With voltage and delay both 0 the all-zero rule holds; a delay of 5 beside a voltage of 0
    // breaks it. The object first joins the list as a pending change and then turns invalid, hence
    // two log entries.
    Enter(FDelay, "5");
    EXPECT_EQ(FDelay.GetState(), S::pcsInvalid);
    EXPECT_EQ(FRegistry.Take(), "add v-cs-Alarm-Delay, changed v-cs-Alarm-Delay");
    EXPECT_FALSE(FDelay.CanDownload());
    EXPECT_FALSE(FDelay.CanRetry());
    EXPECT_TRUE(FDelay.GetErrorText().startsWith("The following items must all equal zero or all not equal zero"))
        << FDelay.GetErrorText().toStdString();

    // The device's voltage arrives; the element checks the rules after the poll.
    test::Poll(FVoltage, 5000);
    // The poll alone would leave the change invalid. This check finds 50.00 and 5, both not zero,
    // and moves it back to pending.
    FRc.CheckAllRules();
    EXPECT_EQ(FDelay.GetState(), S::pcsPending);
    EXPECT_EQ(FRegistry.Take(), "changed v-cs-Alarm-Delay");
    EXPECT_TRUE(FDelay.CanDownload());
    EXPECT_EQ(FDelay.GetErrorText(), "");
}

TEST_F(EditableMibObjectTest, OnlyRetryOrTheOldValueReturningEndsAConflict)
{
    Enter(FVoltage, "55");
    FRegistry.Take();
    // The edit started from 54.00 and the device now reports 56.00, so the new value 55.00 was
    // entered against a value that no longer holds.
    test::Poll(FVoltage, 5600);
    EXPECT_EQ(FVoltage.GetState(), S::pcsConflicting);
    EXPECT_EQ(FRegistry.Take(), "changed v-cs-LVD-Voltage");
    EXPECT_TRUE(FVoltage.CanRetry());
    EXPECT_FALSE(FVoltage.CanDownload());

    // Entering again lands in the conflict again while the device's value differs.
    FVoltage.SetNewValueAsString(QStringLiteral("57"));
    EXPECT_EQ(FVoltage.GetState(), S::pcsConflicting);

    // The device's value returns to the old one.
    test::Poll(FVoltage, 5400);
    EXPECT_EQ(FVoltage.GetState(), S::pcsPending);

    test::Poll(FVoltage, 5600);
    FRegistry.Take();
    // Retry takes the polled 56.00 as the new old value and keeps the entered 57.00, which removes
    // the difference that made the conflict.
    FVoltage.Retry();
    EXPECT_EQ(FVoltage.GetState(), S::pcsPending);
    EXPECT_EQ(FVoltage.GetOldValueAsString(), "56.00");
    EXPECT_EQ(FVoltage.GetValueAsString(), "57.00");
    EXPECT_EQ(FRegistry.Take(), "changed v-cs-LVD-Voltage");
}

TEST_F(EditableMibObjectTest, ARetriedConflictWithAViolatedRuleLandsInInvalid)
{
    test::Poll(FVoltage, 0);
    test::Poll(FDelay, 0);
    FRc.CheckAllRules();
    Enter(FDelay, "5");
    // The change was already invalid, but the conflict takes over: the old value is 0 and the
    // device now says 3. Retry settles only that. The delay of 5 still stands beside a voltage of
    // 0, so the rule has to be checked again and the change ends up invalid, not pending.
    test::Poll(FDelay, 3);
    ASSERT_EQ(FDelay.GetState(), S::pcsConflicting);
    FDelay.Retry();
    EXPECT_EQ(FDelay.GetState(), S::pcsInvalid);
}

TEST_F(EditableMibObjectTest, ASuccessCommitsTheNewValueAsThePolledOne)
{
    Enter(FVoltage, "55");
    FRegistry.Take();
    // The new value becomes the polled one at once, without waiting for the next poll. The second
    // half shows the same from the failed state.
    FVoltage.ChangeSucceeded();
    EXPECT_EQ(FVoltage.GetState(), S::pcsNormal);
    EXPECT_EQ(FVoltage.GetPolledValueAsString(), "55.00");
    EXPECT_EQ(FRegistry.Take(), "remove v-cs-LVD-Voltage");

    Enter(FVoltage, "56");
    FVoltage.ChangeFailed(QStringLiteral("No answer"));
    FRegistry.Take();
    FVoltage.ChangeSucceeded();
    EXPECT_EQ(FVoltage.GetState(), S::pcsNormal);
    EXPECT_EQ(FVoltage.GetPolledValueAsString(), "56.00");
    EXPECT_EQ(FRegistry.Take(), "remove v-cs-LVD-Voltage");
}

TEST_F(EditableMibObjectTest, AFailureKeepsItsReasonUntilTheNextStateChange)
{
    Enter(FVoltage, "55");
    FRegistry.Take();
    FVoltage.ChangeFailed(QStringLiteral("No answer"));
    EXPECT_EQ(FVoltage.GetState(), S::pcsFailed);
    EXPECT_EQ(FRegistry.Take(), "changed v-cs-LVD-Voltage");
    EXPECT_EQ(FVoltage.GetErrorText(), "No answer");
    // While the owner reports that it is sending, the stored reason is held back and the error
    // text is empty.
    FOwner.Sending = true;
    EXPECT_EQ(FVoltage.GetErrorText(), "");
    FOwner.Sending = false;

    // A further failure refreshes the views and the reason only.
    FVoltage.ChangeFailed(QStringLiteral("Locked"));
    EXPECT_EQ(FVoltage.GetState(), S::pcsFailed);
    EXPECT_EQ(FRegistry.Take(), "changed v-cs-LVD-Voltage");
    EXPECT_EQ(FVoltage.GetErrorText(), "Locked");

    FVoltage.SetNewValueAsString(QStringLiteral("56"));
    EXPECT_EQ(FVoltage.GetState(), S::pcsPending);
    EXPECT_EQ(FVoltage.GetErrorText(), "");
}

TEST_F(EditableMibObjectTest, AFailureInTheNormalStateOnlyStoresItsReason)
{
    // Without a change waiting there is no list entry to refresh, so nothing is logged. The next
    // edit clears the reason.
    FVoltage.ChangeFailed(QStringLiteral("No answer"));
    EXPECT_EQ(FVoltage.GetState(), S::pcsNormal);
    EXPECT_EQ(FVoltage.GetErrorText(), "No answer");
    EXPECT_EQ(FRegistry.Take(), "");
    Enter(FVoltage, "55");
    EXPECT_EQ(FVoltage.GetErrorText(), "");
}

TEST_F(EditableMibObjectTest, CancelLeavesTheListsFromEveryChangeState)
{
    const auto toConflicting = [this] { test::Poll(FVoltage, 5600); };
    const auto toFailed = [this] { FVoltage.ChangeFailed(QStringLiteral("x")); };
    for (const auto& move : std::initializer_list<std::function<void()>>{[] {}, toConflicting, toFailed}) {
        // Each round starts from 54.00 again, because the conflicting round leaves 56.00 as the
        // polled value. The rounds cancel from pending, conflicting and failed, in that order.
        test::Poll(FVoltage, 5400);
        Enter(FVoltage, "55");
        move();
        FRegistry.Take();
        FVoltage.CancelChange();
        EXPECT_EQ(FVoltage.GetState(), S::pcsNormal);
        EXPECT_EQ(FRegistry.Take(), "remove v-cs-LVD-Voltage");
    }
    // Nothing to cancel.
    FVoltage.CancelChange();
    EXPECT_EQ(FRegistry.Take(), "");
}

TEST_F(EditableMibObjectTest, TypedGettersFollowTheStateAndTheRestReadThePolledValue)
{
    test::TTestItem stamp(test::Primitive(TSysType::stInteger, 4, false));
    stamp.WithKind(TMibDisplayKind::dkJulianTime);
    TEditableMibObject object(stamp.Spec());
    object.SetIntegerValue(86400);
    object.BeginEdit();
    // The polled value is one day in seconds, the new one two days. GetIntegerValue answers with
    // the new 172800, while GetDateTimeValue still reads the polled 86400 and so gives the epoch
    // plus one day.
    object.SetNewIntegerValue(2 * 86400);
    ASSERT_EQ(object.GetState(), S::pcsPending);
    EXPECT_EQ(object.GetIntegerValue(), 2 * 86400);
    EXPECT_EQ(object.GetPolledIntegerValue(), 86400);
    EXPECT_EQ(object.GetDateTimeValue(), kUnixEpochDateTime + 1);
}

TEST_F(EditableMibObjectTest, AssignLeavesAllThreeValues)
{
    Enter(FVoltage, "55");
    test::TTestItem other(test::Primitive(TSysType::stInteger, 2, false));
    auto source = other.Object();
    source->SetIntegerValue(99);
    // Assigning from another item during an edit changes neither the values nor the instance name:
    // the source's 99 shows up nowhere.
    FVoltage.Assign(*source);
    EXPECT_EQ(FVoltage.GetPolledValueAsString(), "54.00");
    EXPECT_EQ(FVoltage.GetOldValueAsString(), "54.00");
    EXPECT_EQ(FVoltage.GetNewValueAsString(), "55.00");
    EXPECT_EQ(FVoltage.GetInstanceName(), FVoltage.GetSpec()->ObjectId + ".0");
}

// Polls, reads and rule checks leave an object that was never edited without its old and new
// values; an edit makes them for the object's own item or cell.
TEST_F(EditableMibObjectTest, OnlyAnEditMakesTheOldAndNewValues)
{
    for (const auto& object : FObjects) {
        object->GetValueAsString();
        object->GetErrorText();
        EXPECT_FALSE(object->HasEditValues()) << object->GetVariableName().toStdString();
    }
    Enter(FVoltage, "55");
    EXPECT_TRUE(FVoltage.HasEditValues());
    EXPECT_EQ(FVoltage.GetOldValueAsString(), "54.00");
    EXPECT_EQ(FVoltage.GetNewValueObject().GetInstanceName(), FVoltage.GetInstanceName());

    TMibSpec spec;
    test::TMibSpecBuilder(spec)
        .Type(test::Primitive(TSysType::stInteger, 2, false, "Word"))
        .Column("c-Cell", "1.3.6.1.4.1.32473.2.5.1.2", "Word", 20);
    // A cell's instance name is the column's identifier followed by its index, here ".3.17". The
    // old and new value objects have to carry the same name as the cell.
    TEditableMibObject cell(spec.GetColumnSpec(QStringLiteral("c-Cell")), {3, 17});
    test::Poll(cell, 5);
    EXPECT_FALSE(cell.HasEditValues());
    cell.BeginEdit();
    cell.SetNewIntegerValue(6);
    EXPECT_EQ(cell.GetState(), S::pcsPending);
    EXPECT_EQ(cell.GetOldIntegerValue(), 5);
    EXPECT_EQ(cell.GetOldValueObject().GetInstanceName(), "1.3.6.1.4.1.32473.2.5.1.2.3.17");
    EXPECT_EQ(cell.GetNewValueObject().GetInstanceName(), cell.GetInstanceName());
}

TEST_F(EditableMibObjectTest, TheVariableNameIsTheItemsUntilOneIsSet)
{
    EXPECT_EQ(FVoltage.GetVariableName(), "v-cs-LVD-Voltage");
    // An empty name counts as set and does not fall back to the item's own; Initialise brings that
    // back.
    FVoltage.SetVariableName(QString());
    EXPECT_EQ(FVoltage.GetVariableName(), QString());
    FVoltage.SetVariableName(QStringLiteral("LVD voltage"));
    EXPECT_EQ(FVoltage.GetVariableName(), "LVD voltage");
    FVoltage.Initialise();
    EXPECT_EQ(FVoltage.GetVariableName(), "v-cs-LVD-Voltage");
    // A name set back to the item's own after another one holds.
    FVoltage.SetVariableName(QStringLiteral("v-cs-LVD-Voltage"));
    FVoltage.SetVariableName(QStringLiteral("LVD voltage"));
    FVoltage.SetVariableName(QStringLiteral("v-cs-LVD-Voltage"));
    EXPECT_EQ(FVoltage.GetVariableName(), "v-cs-LVD-Voltage");
}

TEST_F(EditableMibObjectTest, AGroupChangeIsToldWhileAChangeWaits)
{
    FVoltage.SetGroupId(2);
    EXPECT_EQ(FRegistry.Take(), "");
    Enter(FVoltage, "55");
    FRegistry.Take();
    // The first call changes the group from 2 to 3 and is logged; the second sets the same group
    // and stays silent.
    FVoltage.SetGroupId(3);
    FVoltage.SetGroupId(3);
    EXPECT_EQ(FRegistry.Take(), "changed v-cs-LVD-Voltage");
    EXPECT_EQ(FVoltage.GetGroupId(), 3);
}

// The old and new values are the object's own: an object made where an edited one was (objects
// reuse the room of those gone) starts without them and edits its own.
TEST_F(EditableMibObjectTest, AnObjectMadeWhereAnEditedOneWasHasItsOwnValues)
{
    TMibObjectSpec& spec = FSpec->GetItemSpec(QStringLiteral("cs-Float-Voltage"));
    auto first = std::make_unique<TEditableMibObject>(spec);
    test::Poll(*first, 5400);
    first->BeginEdit();
    first->SetNewValueAsString(QStringLiteral("55"));
    ASSERT_TRUE(first->HasEditValues());
    const void* room = first.get();
    first.reset();
    auto second = std::make_unique<TEditableMibObject>(spec);
    // The allocator is free to place the object elsewhere, and then the test proves nothing and is
    // skipped. In the same room, edit values still kept under the old address would show up as the
    // first object's 55.00.
    if (second.get() != room)
        GTEST_SKIP() << "The object was not made in the room of the one before";
    EXPECT_FALSE(second->HasEditValues());
    test::Poll(*second, 5300);
    second->BeginEdit();
    second->SetNewValueAsString(QStringLiteral("56"));
    EXPECT_EQ(second->GetOldValueAsString(), "53.00");
    EXPECT_EQ(second->GetNewValueAsString(), "56.00");
}

// Objects of one device share their owner, device id and group; setting one on one object leaves
// the others as they were, and leaves the other objects alone.
TEST_F(EditableMibObjectTest, TheOwnerAndTheDeviceIdAreSetApart)
{
    test::TTestOwner pontal;
    FVoltage.SetRpsId(7);
    FDelay.SetRpsId(7);
    FVoltage.SetRps(&pontal);
    EXPECT_EQ(FVoltage.GetRps(), &pontal);
    EXPECT_EQ(FVoltage.GetRpsId(), 7);
    EXPECT_EQ(FDelay.GetRps(), &FOwner);
    EXPECT_EQ(FDelay.GetRpsId(), 7);
    FVoltage.SetRpsId(8);
    EXPECT_EQ(FVoltage.GetRps(), &pontal);
    EXPECT_EQ(FVoltage.GetRpsId(), 8);
    EXPECT_EQ(FDelay.GetRpsId(), 7);
    // The group rides with them, apart too; initialising forgets the group only.
    FVoltage.SetGroupId(4);
    FVoltage.SetRpsId(9);
    EXPECT_EQ(FVoltage.GetGroupId(), 4);
    EXPECT_EQ(FDelay.GetGroupId(), 0);
    FVoltage.Initialise();
    EXPECT_EQ(FVoltage.GetGroupId(), 0);
    EXPECT_EQ(FVoltage.GetRps(), &pontal);
    EXPECT_EQ(FVoltage.GetRpsId(), 9);
    // An object made later from the same specification item starts without owner, device id or
    // group, so these do not come from the specification.
    const TEditableMibObject fresh(FSpec->GetItemSpec(QStringLiteral("cs-Float-Voltage")));
    EXPECT_EQ(fresh.GetRps(), nullptr);
    EXPECT_EQ(fresh.GetRpsId(), 0);
    EXPECT_EQ(fresh.GetGroupId(), 0);
}

TEST_F(EditableMibObjectTest, StatesHaveTheirNamesAndOnlyAConflictCanBeRetried)
{
    struct TCase {
        const TEditableMibObjectState& State;
        S Value;
        const char* Name;
        bool CanRetry;
    };
    const TCase cases[] = {
        {GetEditableMibObjectState<TNormal>(), S::pcsNormal, "pcsNormal", false},
        {GetEditableMibObjectState<TPending>(), S::pcsPending, "pcsPending", false},
        {GetEditableMibObjectState<TInvalid>(), S::pcsInvalid, "pcsInvalid", false},
        {GetEditableMibObjectState<TConflicting>(), S::pcsConflicting, "pcsConflicting", true},
        {GetEditableMibObjectState<TFailed>(), S::pcsFailed, "pcsFailed", false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(c.State.GetState(), c.Value) << c.Name;
        EXPECT_EQ(EditableItemStateName(c.Value), c.Name);
        EXPECT_EQ(c.State.CanRetry(), c.CanRetry) << c.Name;
    }
    // One state object per type serves all callers, so anything that belongs to a single edit,
    // such as its values or failure reason, has to be kept outside the state.
    EXPECT_EQ(&GetEditableMibObjectState<TPending>(), &GetEditableMibObjectState<TPending>());
}

}  // namespace
}  // namespace ovd
