// Every page of a registered release-3 Fyrna drawn to pictures where OVD_RENDER_DIR asks for them,
// and every choice on them showing what the device holds.

#include "FyrnaPagesWorld.h"
#include "app/pages/PageRender.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class FyrnaPagesRender : public FyrnaPagesWorld {};

TEST_F(FyrnaPagesRender, EveryPageOfTheTreeDraws)
{
    Online();
    const int drawn = RenderPageTree(*Node, QStringLiteral("Fyrna"));
    EXPECT_TRUE(PageRenderDir().isEmpty() || drawn > 10) << drawn;
}

// The interface files the README has copied declare the processes' enables bare numbers: each
// choice still names what the device holds.
TEST_F(FyrnaPagesRender, EveryChoiceOnEveryPageShowsWhatTheDeviceHolds)
{
    for (const auto& [config, realTime] : {std::pair{60, 39}, std::pair{203, 106}}) {
        SCOPED_TRACE(testing::Message() << config << "/" << realTime);
        TFyrna& rps = Online(config, realTime);
        for (int i = 0; i < rps.MibObjects.Count(); ++i) {
            TMibObject* obj = rps.MibObjects.GetMibObject(i);
            if (obj && obj->GetSpec() && obj->GetSpec()->GetSysType() == TSysType::stInteger)
                obj->SetIntegerValue(20);
        }
        int seen = 0;
        EXPECT_EQ(BlankChoices(*Node, seen), QStringList{});
        EXPECT_GT(seen, 0);
        Node.reset();
        StopListedDevices();
        ResetRpsList();
    }
}

}  // namespace
}  // namespace ovd::test
