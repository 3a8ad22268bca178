/*
 * Checks how editable real-time pairs carry a request to an output and decide when the device has
 * taken it. A test enters a request, lets the pair put it into the output object, then plays the
 * device by setting the polled objects or the pair's copy, and asks whether the request may be
 * set, is set or is processed. The pairs work on the fixture's own objects, so a value changed
 * there shows in the next answer.
 */
#include "mib/MibTestItems.h"

#include "mib/EditableMibObject.h"
#include "mib/EditableRealTimeObject.h"
#include "mib/MibObjectList.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <limits>

namespace ovd {
namespace {

// An output pair's objects: the requested output (editable), the output as polled, a mode and a
// state, each of its own item so that lists tell them apart.
class RealTimeOutputPairTest : public ::testing::Test {
protected:
    // Integer and Boolean objects start at known values, so the first comparisons do not depend on
    // what a new object holds. The two real objects get their values in the analogue test.
    RealTimeOutputPairTest()
        : FRequestItem(test::Primitive(TSysType::stInteger, 4), QStringLiteral("c-Request")),
          FOutputItem(test::Primitive(TSysType::stInteger, 4), QStringLiteral("r-Output")),
          FModeItem(test::Primitive(TSysType::stInteger, 4), QStringLiteral("r-Mode")),
          FStateItem(test::Primitive(TSysType::stBoolean, 1), QStringLiteral("r-State")),
          FRealRequestItem(test::Primitive(TSysType::stReal, 4), QStringLiteral("c-Level")),
          FRealOutputItem(test::Primitive(TSysType::stReal, 4), QStringLiteral("r-Level")),
          FRequest(FRequestItem.Spec()),
          FOutput(FOutputItem.Spec()),
          FMode(FModeItem.Spec()),
          FState(FStateItem.Spec()),
          FRealRequest(FRealRequestItem.Spec()),
          FRealOutput(FRealOutputItem.Spec())
    {
        FRequest.SetIntegerValue(0);
        FOutput.SetIntegerValue(0);
        FMode.SetIntegerValue(0);
        FState.SetBooleanValue(false);
    }

    // Sorted, so that expectations do not depend on the order in which a pair adds its objects.
    // The names come from the specification, so a copy appears under the name of its original.
    static QStringList Names(const TMibObjectList& list)
    {
        QStringList names;
        for (int i = 0; i < list.Count(); ++i)
            names << list.GetMibObject(i)->GetSpec()->ComponentName;
        names.sort();
        return names;
    }

    // A request as a page enters it.
    static void Request(TEditableMibObject& object, int value)
    {
        object.BeginEdit();
        object.SetNewIntegerValue(value);
    }

    // Items come before the objects because each object is built from its item's specification,
    // and members are initialised in declaration order.
    test::TTestItem FRequestItem, FOutputItem, FModeItem, FStateItem, FRealRequestItem, FRealOutputItem;
    TEditableMibObject FRequest;
    TMibObject FOutput;
    TMibObject FMode;
    TMibObject FState;
    TEditableMibObject FRealRequest;
    TMibObject FRealOutput;
};

TEST_F(RealTimeOutputPairTest, TheBasePairWritesTheRequestAndConfirmsItByACopy)
{
    TGelvoDigOutEditableRealtimeObject pair(FRequest, FOutput);
    Request(FRequest, 3);
    TMibObjectList old, written, check, process;
    pair.AddOldValueObjects(old);
    EXPECT_EQ(Names(old), QStringList({"c-Request", "r-Output"}));
    // This call also puts the request into the output object, which goes from 0 to 3.
    pair.AddNewValueObjects(written);
    EXPECT_EQ(Names(written), QStringList({"r-Output"}));
    EXPECT_EQ(FOutput.GetIntegerValue(), 3);

    EXPECT_TRUE(pair.CanSet());
    EXPECT_FALSE(pair.IsSet());
    pair.AddSetCheckObjects(check);
    ASSERT_EQ(check.Count(), 1);
    TMibObject* copy = check.GetMibObject(0);
    EXPECT_EQ(copy, pair.GetCopy());
    // The copy starts as the polled request; the device's reply then arrives in it.
    EXPECT_EQ(copy->GetIntegerValue(), 0);
    EXPECT_FALSE(pair.IsSet());
    copy->SetIntegerValue(3);
    EXPECT_TRUE(pair.IsProcessed());
    // A later use refreshes the copy from the request.
    copy->SetIntegerValue(9);
    // The same copy object is used again, with its 9 overwritten by 3.
    pair.AddProcessObjects(process);
    EXPECT_EQ(process.GetMibObject(0), copy);
    EXPECT_EQ(copy->GetIntegerValue(), 3);
}

TEST_F(RealTimeOutputPairTest, DigitalOutputsMaySetOnlyWhileTheDeviceReportsItsIdleValue)
{
    TFyrnaDigOutEditableRealtimeObject fyrna(FRequest, FOutput);
    TBelkoExtDigOutEditableRealTimeObject belko(FRequest, FOutput);
    struct TCase {
        TEditableRealTimeObject& Pair;
        int Polled;
        bool Expected;
    };
    Request(FRequest, 1);
    // Both pairs get the same two polled values with opposite results: 152 admits the request for
    // fyrna, 35 for belko. IsSet has to agree with CanSet in each case.
    const TCase cases[] = {{fyrna, 152, true}, {fyrna, 35, false}, {belko, 35, true}, {belko, 152, false}};
    for (const TCase& c : cases) {
        FOutput.SetIntegerValue(c.Polled);
        EXPECT_EQ(c.Pair.CanSet(), c.Expected) << c.Polled;
        EXPECT_EQ(c.Pair.IsSet(), c.Expected) << c.Polled;
    }
    // A conflicting request may not be set.
    FRequest.SetRawValue("\x07\0\0\0", 4);
    // The four bytes just polled differ from the requested 1, which creates the conflict. The
    // output then gets 152, the value that allowed setting above, so the refusal comes from the
    // conflict.
    ASSERT_TRUE(FRequest.CanRetry());
    FOutput.SetIntegerValue(152);
    EXPECT_FALSE(fyrna.CanSet());
}

TEST_F(RealTimeOutputPairTest, AnAnalogueOutputConfirmsWithinHalfAUnit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TFyrnaExtAnaOutEditableRealtimeObject pair(FRealRequest, FRealOutput);
    FRealRequest.SetRealValue(10.0f);
    FRealRequest.BeginEdit();
    FRealRequest.SetNewValueAsString(QStringLiteral("12.3"));
    // The pair may set while the output is NaN; once 12.3 has been written over it, CanSet turns
    // false.
    FRealOutput.SetRealValue(nan);
    EXPECT_TRUE(pair.CanSet());
    TMibObjectList written, process;
    pair.AddNewValueObjects(written);
    EXPECT_FLOAT_EQ(FRealOutput.GetRealValue(), 12.3f);
    EXPECT_FALSE(pair.IsSet());
    EXPECT_FALSE(pair.CanSet());

    pair.AddProcessObjects(process);
    TMibObject& copy = *pair.GetCopy();
    struct TCase {
        float Read;
        bool Confirmed;
    };
    // Measured from the request 12.3, the reads 12.6, 12.9 and 11.9 are off by 0.3, 0.6 and 0.4,
    // so of these only 12.9 falls outside the half unit. A NaN read must not confirm either.
    for (const TCase& c : {TCase{12.6f, true}, TCase{12.9f, false}, TCase{nan, false}, TCase{11.9f, true}}) {
        copy.SetRealValue(c.Read);
        EXPECT_EQ(pair.IsProcessed(), c.Confirmed) << c.Read;
    }
    // A later use takes the request again as a real.
    pair.AddProcessObjects(process);
    EXPECT_FLOAT_EQ(copy.GetRealValue(), 12.3f);
}

TEST_F(RealTimeOutputPairTest, AnInternalBelkoOutputFollowsItsStateObject)
{
    TBelkoIntDigOutEditableRealTimeObject pair(FRequest, FOutput, FState);
    FRequest.SetIntegerValue(31);
    Request(FRequest, 30);
    TMibObjectList old, process;
    pair.AddOldValueObjects(old);
    EXPECT_EQ(Names(old), QStringList({"r-Output", "r-State"}));

    // The state overwrites the polled request without the edit states hearing of it.
    FState.SetBooleanValue(true);
    FOutput.SetIntegerValue(35);
    // By the time CanSet returns, the True state has turned the polled request from 31 into 30.
    // That equals the requested 30, yet the edit stays pending.
    EXPECT_TRUE(pair.CanSet());
    EXPECT_EQ(FRequest.GetPolledIntegerValue(), 30);
    EXPECT_EQ(FRequest.GetState(), TEditableItemState::pcsPending);

    pair.AddProcessObjects(process);
    EXPECT_EQ(Names(process), QStringList({"r-State"}));
    // Request 30 is confirmed by a True state, not by a False one.
    EXPECT_TRUE(pair.IsProcessed());
    pair.GetCopy()->SetBooleanValue(false);
    EXPECT_FALSE(pair.IsProcessed());
    FState.SetBooleanValue(false);
    pair.AddProcessObjects(process);
    EXPECT_FALSE(pair.GetCopy()->GetBooleanValue());
}

TEST_F(RealTimeOutputPairTest, KembaCombinesOutputAndMode)
{
    struct TCase {
        int Output;
        int Mode;
        int Combined;
    };
    // In these rows mode 0 gives 5 with output 0 and otherwise 0, while mode 1 gives 6 with output
    // 2 and 1 with output 0. Modes 3 and 4 pass through unchanged; modes 5 and 7 give 0.
    const TCase cases[] = {
        {0, 0, 5}, {2, 1, 6}, {0, 1, 1}, {2, 0, 0}, {1, 0, 0}, {0, 3, 3}, {2, 3, 3}, {1, 4, 4}, {0, 7, 0}, {2, 5, 0},
    };
    TKembaDigOutEditableRealtimeObject pair(FRequest, FOutput, FMode);
    for (const TCase& c : cases) {
        FOutput.SetIntegerValue(c.Output);
        FMode.SetIntegerValue(c.Mode);
        EXPECT_EQ(pair.GetCombinedState(), c.Combined) << c.Output << "/" << c.Mode;
        pair.UpdateEditableValue();
        EXPECT_EQ(FRequest.GetPolledIntegerValue(), c.Combined);
    }
}

TEST_F(RealTimeOutputPairTest, KembaWritesTheOutputOfEachRequestAndKnowsWhenItIsTaken)
{
    struct TCase {
        int Requested;
        int Written;
        bool CanSet;
    };
    // Requests 5, 6 and 7 write 0, 2 and 1. Request 3 is refused and leaves the output at its
    // starting 9, a value that none of the others writes.
    const TCase cases[] = {{5, 0, true}, {6, 2, true}, {7, 1, true}, {3, 9, false}};
    for (const TCase& c : cases) {
        TKembaDigOutEditableRealtimeObject pair(FRequest, FOutput, FMode);
        // The cases share FRequest, so the previous edit is dropped before the next one begins.
        FRequest.CancelChange();
        FOutput.SetIntegerValue(9);
        FMode.SetIntegerValue(4);
        Request(FRequest, c.Requested);
        EXPECT_EQ(pair.CanSet(), c.CanSet) << c.Requested;
        EXPECT_EQ(FRequest.GetPolledIntegerValue(), 4) << "combined state";
        TMibObjectList written, process;
        pair.AddNewValueObjects(written);
        EXPECT_EQ(FOutput.GetIntegerValue(), c.Written) << c.Requested;
        pair.AddProcessObjects(process);
        EXPECT_EQ(Names(process), QStringList({"r-Mode", "r-Output"}));
    }

    TKembaDigOutEditableRealtimeObject pair(FRequest, FOutput, FMode);
    struct TSetCase {
        int Requested;
        int Mode;
        int CopiedOutput;
        bool Set;
    };
    // Requests 5 and 6 go by the mode: 5 is set in mode 0 even with a copied output of 2, though
    // it writes 0. Request 7 depends on the copied output too, so in mode 3 a 1 passes and a 2
    // fails. Request 4 is not set even in mode 4.
    const TSetCase setCases[] = {
        {5, 0, 2, true}, {5, 1, 2, false}, {6, 1, 0, true}, {6, 0, 0, false}, {7, 3, 1, true}, {7, 3, 2, false}, {4, 4, 1, false},
    };
    for (const TSetCase& c : setCases) {
        FRequest.CancelChange();
        Request(FRequest, c.Requested);
        TMibObjectList process;
        FOutput.SetIntegerValue(c.CopiedOutput);
        pair.AddProcessObjects(process);
        // Changed only after the objects are collected, so IsSet has to follow FMode as it stands
        // at the call.
        FMode.SetIntegerValue(c.Mode);
        // The output copy is made once and then read from the device.
        process.GetMibObject(1)->SetIntegerValue(c.CopiedOutput);
        EXPECT_EQ(pair.IsSet(), c.Set) << c.Requested << "/" << c.Mode << "/" << c.CopiedOutput;
    }

    // Processing takes the copied output and shows the combined state as the request.
    FMode.SetIntegerValue(1);
    FOutput.SetIntegerValue(0);
    TMibObjectList process;
    pair.AddProcessObjects(process);
    process.GetMibObject(1)->SetIntegerValue(2);
    // The copied 2 goes back into FOutput and combines with mode 1 to 6, which replaces the 4
    // requested last. The earlier output 0 would have given 1.
    EXPECT_TRUE(pair.IsProcessed());
    EXPECT_EQ(FOutput.GetIntegerValue(), 2);
    EXPECT_EQ(FRequest.GetNewIntegerValue(), 6);
}

}  // namespace
}  // namespace ovd
