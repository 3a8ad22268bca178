// A pending change whose object goes away with its device, or is let go by its element, leaves the
// global pending-change list and its device's list, and the open views hear of it: nothing keeps
// pointing at the freed object.

#include "devices/mini/MiniWorld.h"

#include "mib/EditableMibObject.h"
#include "polling/GlobalPendingChangeList.h"
#include "polling/PendingChangeView.h"

#include <functional>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Reads each change it is told of, as the pending-change page does.
class TReadingView : public IPendingChangeView {
public:
    void PendingChangeAdded(TEditableMibObject& change) override { Log << "added " + change.GetVariableName(); }
    void PendingChangeChanged(TEditableMibObject& change) override { Log << "changed " + change.GetVariableName(); }
    void PendingChangeRemoved(TEditableMibObject& change) override { Log << "removed " + change.GetVariableName(); }
    QStringList Log;
};

class PendingChangeLifetime : public MiniWorld {
protected:
    void SetUp() override
    {
        MiniWorld::SetUp();
        Enable(QStringLiteral("BK-1"));
        GetGlobalPendingChangeList().AddView(View);
    }
    void TearDown() override
    {
        GetGlobalPendingChangeList().RemoveView(View);
        MiniWorld::TearDown();
        FreeGlobalPendingChangeList();
    }

    // What the global list holds, read through its objects.
    static QStringList GlobalNames()
    {
        QStringList names;
        const TGlobalPendingChangeList& list = GetGlobalPendingChangeList();
        for (int i = 0; i < list.GetCount(); ++i)
            names << list.GetItem(i).GetVariableName();
        return names;
    }

    TReadingView View;
};

TEST_F(PendingChangeLifetime, AChangeWhoseObjectIsFreedLeavesEveryListAndTheViewsHearOfIt)
{
    const struct {
        const char* name;
        // Frees the edited object; answers the device list that must not keep it, if one is left.
        std::function<TRpsPendingChangeList*()> free;
    } cases[] = {
        {"the device is freed",
         [this]() -> TRpsPendingChangeList* {
             Rps.reset();
             return nullptr;
         }},
        {"its element lets it go while the device stays",
         [this] {
             Rps->Element().DestroyMibObjects();
             return Rps->GetPendingChangeList();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!Rps) {
            Rps = std::make_unique<TTestMini>(Services());
            Rps->Initialise();
            Enable(QStringLiteral("BK-1"));
        }
        auto* editable = dynamic_cast<TEditableMibObject*>(Rps->Element().Editable);
        ASSERT_NE(editable, nullptr);
        editable->BeginEdit();
        editable->SetNewValueAsString(QStringLiteral("55"));
        ASSERT_EQ(GlobalNames(), QStringList{"v-cid-Boost-Voltage"});
        ASSERT_EQ(Rps->GetPendingChangeList()->GetCount(), 1);
        View.Log.clear();

        TRpsPendingChangeList* deviceList = c.free();

        EXPECT_EQ(GlobalNames(), QStringList{});
        if (deviceList) {
            EXPECT_EQ(deviceList->GetCount(), 0);
        }
        EXPECT_EQ(View.Log, QStringList{"removed v-cid-Boost-Voltage"});
    }
}

}  // namespace
}  // namespace ovd::test
