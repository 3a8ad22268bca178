// The Lisko active alarm callback over the project's interface file (a table of 8 entries), the
// polling steps driven by the test: the tick boxes and their captions, the table read once per
// binding, the table written whole from the ticks by the pending-change element, the refused
// tick beyond the table's size, the defaults command and the device's display state.

#include "devices/lisko/LiskoWorld.h"

#include "devices/lisko/LiskoCallBack.h"
#include "devices/lisko/LiskoCommands.h"
#include "devices/lisko/LiskoPendingChangeElement.h"
#include "devices/lisko/LiskoSystem.h"
#include "polling/RpsPendingChangeCommand.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Feeds one device's callback element with polled table codes, page edits and queued commands,
// then checks the ticks, the table written and the states shown. Input goes in through the table
// cells and the polled objects; results come back from the tick boxes or from the copies a set
// command carries. A tick stays a pending edit until the command that writes it completes, so the
// tests poll first, then tick, then build or send the command. The constant is the expected cell
// count and the length of each written table.
constexpr int kCallbackEntries = 8;

class LiskoCallBackElement : public LiskoWorld {
protected:
    void SetUp() override
    {
        LiskoWorld::SetUp();
        Enable(QStringLiteral("LK-1"));
    }
    TLiskoCallBack& CallBack() { return *Rps->CallBack; }
    TOvdCommandQueue& CommandQueue() { return Manager().Coordinator->Machine->Queue; }
    TLiskoPoxyCallbackTableItemMibObject& Box(int code)
    {
        // Boxes are numbered from 1 without gaps while alarm codes have gaps, so a code has to be
        // searched for: code 15 is box 12.
        for (int i = 1; i <= TLiskoCallBack::kAlarmCheckCount; ++i) {
            if (CallBack().GetAlarmCheckObject(i)->AlarmCode == code)
                return *CallBack().GetAlarmCheckObject(i);
        }
        // The method returns a reference and has no null to give, so a code without a box ends the
        // test here.
        throw std::runtime_error("no such tick box");
    }
    // The first data poll, the device's table holding these codes.
    void ReadTable(const std::vector<int>& codes)
    {
        // Cells past the given codes keep what they hold. The first poll empties TableCells, so a
        // second call with codes in the same binding would throw from at().
        for (size_t i = 0; i < codes.size(); ++i)
            CallBack().TableCells.at(i)->SetIntegerValue(codes[i]);
        // The poll turns the cells into ticks, so the codes must be in place before it runs.
        DataPoll();
    }
    std::vector<int> Ticked()
    {
        std::vector<int> codes;
        // The codes come out in box order, which is ascending, so expected lists must be ascending
        // too.
        for (int i = 1; i <= TLiskoCallBack::kAlarmCheckCount; ++i) {
            if (CallBack().GetAlarmCheckObject(i)->GetBooleanValue())
                codes.push_back(CallBack().GetAlarmCheckObject(i)->AlarmCode);
        }
        return codes;
    }
    // The values written, by cell index.
    static std::vector<int> Written(const TCLiskoSetObjects& command)
    {
        // -1 marks a cell that no copy addressed, which keeps it apart from the 0 written to an
        // unused entry.
        std::vector<int> values(command.Copies.size(), -1);
        // The last part of the instance name is the cell's index counted from 1, so a name ending
        // in .3 fills values[2]. An index outside the table throws from at().
        for (const auto& cell : command.Copies)
            values.at(cell->GetInstanceName().section(QLatin1Char('.'), -1).toInt() - 1) = cell->GetIntegerValue();
        return values;
    }
    std::vector<int> WrittenNow()
    {
        // The command is built from the ticks of the moment and dropped without being run, so the
        // edits stay pending and a test can call this again after further ticks.
        std::unique_ptr<TOvdCommand> command = Rps->CreateSetAlarmTableCommand();
        auto* set = dynamic_cast<TCLiskoSetObjects*>(command.get());
        // Another kind of command, or none, gives an empty list, so the comparison fails instead
        // of the test crashing.
        return set ? Written(*set) : std::vector<int>{};
    }
    // As a page edits it.
    void Tick(int code, bool ticked)
    {
        Box(code).BeginEdit();
        Box(code).SetNewIntegerValue(ticked ? 1 : 0);
    }
};

// SetUp has already bound the device but no data poll has run, so the cells exist and no box is
// ticked yet.
TEST_F(LiskoCallBackElement, BindingMakesTheTableCellsAndSeventeenTickBoxesInAlarmOrder)
{
    EXPECT_EQ(CallBack().GetTableSize(), kCallbackEntries);
    ASSERT_EQ(CallBack().TableCells.size(), static_cast<size_t>(kCallbackEntries));
    for (const auto& cell : CallBack().TableCells)
        EXPECT_TRUE(Polled(kPollConfig1, cell.get()));
    // Never read from the device.
    EXPECT_FALSE(Polled(kPollConfig1, CallBack().NumOfAlarmEntries.get()));
    EXPECT_TRUE(Polled(kPollConfig1, CallBack().EnableObject));
    EXPECT_TRUE(Polled(kPollConfig1, CallBack().PhoneNumber.get()));
    std::vector<int> codes;
    for (int i = 1; i <= TLiskoCallBack::kAlarmCheckCount; ++i) {
        TLiskoPoxyCallbackTableItemMibObject* box = CallBack().GetAlarmCheckObject(i);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->GetBooleanValue());
        codes.push_back(box->AlarmCode);
    }
    EXPECT_EQ(codes, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 17, 21, 22, 23, 24}));
    // Ordinals just outside 1 to 17 give null rather than an exception.
    EXPECT_EQ(CallBack().GetAlarmCheckObject(0), nullptr);
    EXPECT_EQ(CallBack().GetAlarmCheckObject(18), nullptr);
    TLiskoPoxyCallbackTableItemMibObject& mains = Box(15);
    EXPECT_EQ(mains.AlarmName, "Mains Fail");
    EXPECT_EQ(mains.GetVariableCaption(), "Callback on a Mains Fail alarm");
    EXPECT_EQ(mains.OwnSpec().TypeName, TLiskoPoxyCallbackTableItemMibObject::kTypeName);
    EXPECT_EQ(mains.OwnSpec().DataId, 1);
    EXPECT_TRUE(Rps->IsCallbackTableItem(mains));
    EXPECT_FALSE(Rps->IsCallbackTableItem(*CallBack().PhoneNumber));
}

TEST_F(LiskoCallBackElement, TheTableIsReadOncePerBindingIntoTicks)
{
    // 99 is no alarm that can call.
    ReadTable({15, 17, 99});
    // Code 99 has no box and is dropped without an error, and the two known codes still tick
    // theirs.
    EXPECT_EQ(Ticked(), (std::vector<int>{15, 17}));
    EXPECT_TRUE(CallBack().AlarmTableRead);
    // The cells are released once their values have become ticks, which is why a later poll has
    // nothing to overwrite them with.
    EXPECT_TRUE(CallBack().TableCells.empty());
    // Later polls leave the ticks alone.
    DataPoll();
    EXPECT_EQ(Ticked(), (std::vector<int>{15, 17}));
    // A new binding starts over: the cells are made again, the ticks are cleared and the table may
    // be read once more.
    Rps->ReloadMibObjects();
    EXPECT_FALSE(CallBack().AlarmTableRead);
    EXPECT_EQ(CallBack().TableCells.size(), static_cast<size_t>(kCallbackEntries));
    EXPECT_EQ(Ticked(), std::vector<int>{});
}

TEST_F(LiskoCallBackElement, TheTableIsWrittenWholeFromTheTicksInAlarmOrder)
{
    ReadTable({});
    // Ticked out of order on purpose: 23, 3, 15 must come out as 3, 15, 23, so the order follows
    // the boxes and not the edits.
    for (int code : {23, 3, 15})
        Tick(code, true);
    std::unique_ptr<TOvdCommand> command = Rps->CreateSetAlarmTableCommand();
    auto* set = dynamic_cast<TCLiskoSetObjects*>(command.get());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Copies.size(), static_cast<size_t>(kCallbackEntries));
    EXPECT_EQ(set->Copies.front()->GetSpec()->ComponentName, "cae-Alarm");
    // Three codes and five zeros fill the eight cells; the zeros clear whatever entries the device
    // held there before.
    EXPECT_EQ(Written(*set), (std::vector<int>{3, 15, 23, 0, 0, 0, 0, 0}));
    // An untick pending counts as unticked.
    Tick(15, false);
    // With 15 gone, 23 moves up to the second cell and no gap is left.
    EXPECT_EQ(WrittenNow(),
              (std::vector<int>{3, 23, 0, 0, 0, 0, 0, 0}));
}

TEST_F(LiskoCallBackElement, ATickBeyondTheTablesSizeIsRefusedAsItIsMade)
{
    ReadTable({3, 4, 5, 6});
    // Four polled ticks and four pending ones make eight, so the table is full before the next
    // tick.
    for (int code : {7, 8, 9, 10})
        Tick(code, true);
    try {
        Tick(11, true);
        FAIL() << "a ninth tick taken";
    } catch (const EMibObjectValueError& e) {
        EXPECT_EQ(e.Text(), "The controller calls back on at most 8 alarms.");
    }
    // The refusal also undoes the edit that Tick had begun: the box is back to normal and only the
    // four accepted ticks are still pending.
    EXPECT_FALSE(Box(11).GetBooleanValue());
    EXPECT_EQ(Box(11).GetState(), TEditableItemState::pcsNormal);
    EXPECT_EQ(Rps->GetPendingChangeList()->GetCount(), 4);
    // Another tick fits once one is taken away.
    Tick(3, false);
    Tick(11, true);
    EXPECT_EQ(WrittenNow(),
              (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(LiskoCallBackElement, ThePendingChangeElementWritesTheTicksAsOneTable)
{
    ReadTable({15});
    Tick(17, true);
    CallBack().PhoneNumber->BeginEdit();
    CallBack().PhoneNumber->SetNewValueAsString(QStringLiteral("5550199"));
    // One send splits the edits into two downloads, the ticks going out as the table and the phone
    // number with the main settings.
    Rps->SendPendingChanges();
    auto& downloads = Rps->PendingChanges->Downloads;
    EXPECT_TRUE(downloads[TLiskoPendingChangeElement::lpCallback].Active);
    EXPECT_TRUE(downloads[TLiskoPendingChangeElement::lpMain].Active);
    std::unique_ptr<TOvdCommand> table = CommandQueue().PopFirstOfKind(skConnectNow);
    auto* set = dynamic_cast<TCLiskoSetObjects*>(table.get());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->SessionKind, skConnectNow);
    EXPECT_EQ(Written(*set), (std::vector<int>{15, 17, 0, 0, 0, 0, 0, 0}));
    // Completion turns the pending tick into the polled value for box 17. The phone number's edit
    // belongs to the other download, so one change is still pending.
    set->CommandComplete();
    EXPECT_EQ(Box(17).GetState(), TEditableItemState::pcsNormal);
    EXPECT_TRUE(Box(17).GetPolledBooleanValue());
    EXPECT_EQ(Rps->GetPendingChangeList()->GetCount(), 1);
}

TEST_F(LiskoCallBackElement, EnabledStatesAndTheDisplayStateInRuleOrder)
{
    ReadTable({});
    struct TEnableCase {
        int Value;
        bool Enabled;
    };
    // Only 1 and 2 count as enabled; 0, 3 and 255 do not.
    for (const TEnableCase& c : {TEnableCase{0, false}, TEnableCase{1, true}, TEnableCase{2, true}, TEnableCase{3, false},
                                 TEnableCase{255, false}}) {
        CallBack().EnableObject->SetIntegerValue(c.Value);
        EXPECT_EQ(CallBack().IsEnabled(), c.Enabled) << c.Value;
        EXPECT_FALSE(CallBack().IsActive());
    }
    struct TStateCase {
        const char* Model;
        bool Defaulting;
        int Enable;
        int Expected;
    };
    // Setting defaults comes before the enable value: with Enable at 1, the first two rows show 12
    // or 17 according to the model. Otherwise the enable value decides, 2 showing 2 and 0 showing
    // 1.
    const TStateCase cases[] = {
        {.Model = "Lisko 29", .Defaulting = true, .Enable = 1, .Expected = 12},
        {.Model = "Lisko 27", .Defaulting = true, .Enable = 1, .Expected = 17},
        {.Model = "Lisko 25", .Defaulting = false, .Enable = 2, .Expected = 2},
        {.Model = "Lisko 31", .Defaulting = false, .Enable = 0, .Expected = 1},
    };
    for (const TStateCase& c : cases) {
        Rps->System->Model->SetStringValue(QLatin1String(c.Model));
        CallBack().SettingDefaults = c.Defaulting;
        CallBack().EnableObject->SetIntegerValue(c.Enable);
        EXPECT_EQ(Rps->GetCallbackState(), c.Expected) << c.Model;
    }
}

TEST_F(LiskoCallBackElement, TheDefaultsCommandWritesTheFilesDefaultAndEndsEitherWay)
{
    ReadTable({});
    CallBack().SetDefaultCallbackParameters();
    EXPECT_TRUE(CallBack().IsSettingDefaults());
    std::unique_ptr<TOvdCommand> command = CommandQueue().PopFirstOfKind(skConnectNow);
    auto* set = dynamic_cast<TCLiskoSetCommand*>(command.get());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->ValueObject->GetSpec()->ComponentName, "cd-Default-Modem-Callback-Parameters");
    EXPECT_EQ(set->ValueObject->GetIntegerValue(), 1);
    EXPECT_EQ(set->ReadBack.Count(), 0);
    // A failure must clear the flag as well, or the element would go on showing that defaults are
    // being set.
    set->CommandFailed(QString());
    EXPECT_FALSE(CallBack().IsSettingDefaults());
    CallBack().SetDefaultCallbackParameters();
    // The second command has not ended here; disabling polling clears the flag by itself.
    CallBack().PollingDisabled();
    EXPECT_FALSE(CallBack().IsSettingDefaults());
}

}  // namespace
}  // namespace ovd::test
