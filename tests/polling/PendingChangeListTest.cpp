/*
 * Checks that an editable object sits in the global pending-change list and in its own device's
 * list exactly while its state is not normal. Edits, polls and command results drive the objects;
 * after these the tests look at both lists and at one shared log. Device repaints and view
 * notifications go into that same log, so their relative order can be compared as text. The global
 * list outlives each test body, so a test that registers a local view has to remove it before the
 * body ends.
 */
#include "core/TempConfigDir.h"
#include "mib/EditableTestSupport.h"

#include "polling/GlobalPendingChangeList.h"
#include "polling/PendingChangeView.h"
#include "polling/RpsPendingChangeList.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using S = TEditableItemState;

// One log for the devices and the views, so that the order between them shows.
class TLoggingOwner : public test::TTestOwner {
public:
    // The base class is initialised before List, so at this point TTestOwner receives the address
    // of a list that is not yet constructed and can do no more than keep it.
    TLoggingOwner(const char* name, QStringList& log) : TTestOwner(&List), FName(QString::fromLatin1(name)), FLog(log) {}
    void NotifyValuesChanged() override { FLog << "repaint " + FName; }

    TRpsPendingChangeList List;

private:
    QString FName;
    QStringList& FLog;
};

class TLoggingView : public IPendingChangeView {
public:
    TLoggingView(const char* name, QStringList& log) : FName(QString::fromLatin1(name)), FLog(log) {}
    void PendingChangeAdded(TEditableMibObject& change) override { Tell("added", change); }
    void PendingChangeChanged(TEditableMibObject& change) override { Tell("changed", change); }
    void PendingChangeRemoved(TEditableMibObject& change) override { Tell("removed", change); }

private:
    void Tell(const char* what, const TEditableMibObject& change)
    {
        // An entry reads like "a added cs-Float-Voltage". It names the component and not the
        // device, so FFloat and FOther give the same text.
        FLog << FName + ' ' + what + ' ' + change.GetSpec()->ComponentName;
    }

    QString FName;
    QStringList& FLog;
};

class PendingChangeListTest : public TempConfigDir {
protected:
    // FFloat and FOther share one item spec but belong to different devices, which shows that the
    // lists go by object and not by name.
    PendingChangeListTest()
        : FSpec(test::LoadKembaSpec()),
          FFloat(FSpec->GetItemSpec(QStringLiteral("cs-Float-Voltage"))),
          FBoost(FSpec->GetItemSpec(QStringLiteral("cs-Boost-Voltage"))),
          FOther(FSpec->GetItemSpec(QStringLiteral("cs-Float-Voltage")))
    {
        FFloat.SetRps(&FFirst);
        FBoost.SetRps(&FFirst);
        FOther.SetRps(&FSecond);
        // Gives each object a polled value to differ from. Raw 5000 corresponds to the entered
        // text "50", so entering "51" makes a change pending.
        for (TEditableMibObject* object : {&FFloat, &FBoost, &FOther})
            test::Poll(*object, 5000);
    }

    void SetUp() override
    {
        TempConfigDir::SetUp();
        WriteConfig("");
    }

    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so an object that a test left pending
        // still exists when the global list is freed.
        FreeGlobalPendingChangeList();
        TempConfigDir::TearDown();
    }

    static void Enter(TEditableMibObject& object, const char* text)
    {
        object.BeginEdit();
        object.SetNewValueAsString(QString::fromLatin1(text));
    }

    // Empties the log as it reads it, so each expectation covers just the events since the
    // previous call.
    QString TakeLog() { return std::exchange(FLog, {}).join(QStringLiteral(", ")); }

    // Every object is in the global list and its device's list exactly while it is not normal.
    void ExpectMembership()
    {
        TGlobalPendingChangeList& global = GetGlobalPendingChangeList();
        // Both directions are checked: a pending object must be in both lists, and a normal one in
        // neither. The global list is searched by address because two of the objects share a name.
        for (TEditableMibObject* object : {&FFloat, &FBoost, &FOther}) {
            const bool pending = object->GetState() != S::pcsNormal;
            bool inGlobal = false;
            for (int i = 0; i < global.GetCount(); ++i)
                inGlobal = inGlobal || &global.GetItem(i) == object;
            // The cast holds because the constructor gave all three objects a TLoggingOwner; an
            // object with another kind of owner must not be added to this loop.
            auto* owner = static_cast<TLoggingOwner*>(object->GetRps());
            EXPECT_EQ(inGlobal, pending) << object->GetSpec()->ComponentName.toStdString();
            EXPECT_EQ(owner->List.Contains(*object), pending) << object->GetSpec()->ComponentName.toStdString();
        }
    }

    // Declared before the owners, which keep references to it, so it is destroyed after them and
    // after the objects.
    QStringList FLog;
    std::unique_ptr<TMibSpec> FSpec;
    TLoggingOwner FFirst{"first", FLog};
    TLoggingOwner FSecond{"second", FLog};
    TEditableMibObject FFloat;
    TEditableMibObject FBoost;
    TEditableMibObject FOther;
};

TEST_F(PendingChangeListTest, AnObjectIsListedExactlyWhileItIsNotNormal)
{
    // The steps build on each other and their order matters. The last one enters "50" for FBoost,
    // its polled value, which makes it normal again without any command result.
    const std::function<void()> steps[] = {
        [this] { Enter(FFloat, "51"); },
        [this] { Enter(FOther, "52"); },
        [this] { test::Poll(FFloat, 5100); },
        [this] { FFloat.Retry(); },
        [this] { FOther.ChangeFailed(QStringLiteral("No answer")); },
        [this] { Enter(FBoost, "56"); },
        [this] { FFloat.ChangeSucceeded(); },
        [this] { FOther.ChangeSucceeded(); },
        [this] { Enter(FBoost, "50"); },
    };
    for (const auto& step : steps) {
        step();
        ExpectMembership();
    }
    EXPECT_EQ(GetGlobalPendingChangeList().GetCount(), 0);
}

TEST_F(PendingChangeListTest, ChangesAreListedInEntryOrder)
{
    // The entry order differs from the order of declaration. FFloat comes third in the global list
    // but second in its device's list, since FOther belongs to the other device.
    Enter(FBoost, "57");
    Enter(FOther, "52");
    Enter(FFloat, "51");
    TGlobalPendingChangeList& global = GetGlobalPendingChangeList();
    ASSERT_EQ(global.GetCount(), 3);
    EXPECT_EQ(&global.GetItem(0), &FBoost);
    EXPECT_EQ(&global.GetItem(1), &FOther);
    EXPECT_EQ(&global.GetItem(2), &FFloat);
    ASSERT_EQ(FFirst.List.GetCount(), 2);
    EXPECT_EQ(&FFirst.List.GetItem(0), &FBoost);
    EXPECT_EQ(&FFirst.List.GetItem(1), &FFloat);
    EXPECT_EQ(FSecond.List.GetCount(), 1);
}

TEST_F(PendingChangeListTest, ViewsAreToldInTheirOrderAndTheDeviceRepaintsBeforeAnyViewHearsOfARemoval)
{
    TLoggingView a("a", FLog);
    TLoggingView b("b", FLog);
    TGlobalPendingChangeList& global = GetGlobalPendingChangeList();
    global.AddView(a);
    global.AddView(b);

    Enter(FFloat, "51");
    EXPECT_EQ(TakeLog(), "a added cs-Float-Voltage, b added cs-Float-Voltage");
    FFloat.ChangeFailed(QStringLiteral("No answer"));
    EXPECT_EQ(TakeLog(), "a changed cs-Float-Voltage, b changed cs-Float-Voltage");
    FFloat.CancelChange();
    EXPECT_EQ(TakeLog(), "repaint first, a removed cs-Float-Voltage, b removed cs-Float-Voltage");

    global.RemoveView(a);
    Enter(FOther, "52");
    FOther.ChangeSucceeded();
    EXPECT_EQ(TakeLog(), "b added cs-Float-Voltage, repaint second, b removed cs-Float-Voltage");
    global.RemoveView(b);
}

TEST_F(PendingChangeListTest, AViewThatRegistersLateLearnsNothingOfExistingChanges)
{
    Enter(FFloat, "51");
    TLoggingView late("late", FLog);
    GetGlobalPendingChangeList().AddView(late);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(GetGlobalPendingChangeList().GetCount(), 1);
    GetGlobalPendingChangeList().RemoveView(late);
}

// A device list that goes while its objects stay (the pending-change element freed before the
// device's objects): its changes leave the global list, the views hear of it, and the objects are
// normal again, so that neither their later edits nor their end reach the freed list.
TEST_F(PendingChangeListTest, ADeviceListFreedTakesItsChangesOutOfTheGlobalList)
{
    // Held by pointer so that the list can be freed while its owner and the edited object live on.
    auto list = std::make_unique<TRpsPendingChangeList>();
    test::TTestOwner owner(list.get());
    TEditableMibObject gone(FSpec->GetItemSpec(QStringLiteral("cs-Boost-Voltage")));
    gone.SetRps(&owner);
    test::Poll(gone, 5000);
    TLoggingView view("view", FLog);
    GetGlobalPendingChangeList().AddView(view);
    Enter(FFloat, "51");
    // Entered between the two fixture objects, so its removal also shows that the entries around
    // it keep their order.
    Enter(gone, "57");
    Enter(FOther, "52");
    TakeLog();

    list.reset();

    EXPECT_EQ(TakeLog(), "view removed cs-Boost-Voltage");
    EXPECT_EQ(gone.GetState(), S::pcsNormal);
    TGlobalPendingChangeList& global = GetGlobalPendingChangeList();
    ASSERT_EQ(global.GetCount(), 2);
    EXPECT_EQ(&global.GetItem(0), &FFloat);
    EXPECT_EQ(&global.GetItem(1), &FOther);
    ExpectMembership();
    GetGlobalPendingChangeList().RemoveView(view);
}

TEST_F(PendingChangeListTest, RemovingAnObjectADeviceListLacksIsReportedAndChangesNothing)
{
    const QString faultFile = Dir() + QStringLiteral("/faults.RIP");
    SetFaultFileName(faultFile);
    Enter(FFloat, "51");
    // FBoost was never edited, so the list lacks it; the FFloat entry must survive the call.
    FFirst.List.Remove(FBoost);
    EXPECT_EQ(FFirst.List.GetCount(), 1);
    QFile file(faultFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("TRpsPendingChangeList.Remove, v-cs-Boost-Voltage is not in the list"));
}

}  // namespace
}  // namespace ovd
