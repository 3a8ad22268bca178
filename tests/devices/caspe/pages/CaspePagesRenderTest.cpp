// Every page of a registered Caspe drawn to pictures where OVD_RENDER_DIR asks for them.

#include "CaspePagesWorld.h"
#include "app/pages/PageRender.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class CaspePagesRender : public CaspePagesWorld {};

TEST_F(CaspePagesRender, EveryPageOfTheTreeDraws)
{
    TTestCaspe& rps = Online();
    ovd::TCaspeNode node(QStringLiteral("Plant"), rps, nullptr);
    node.CreateChildNodes();
    const int drawn = RenderPageTree(node, QStringLiteral("Caspe"));
    EXPECT_TRUE(PageRenderDir().isEmpty() || drawn == 2) << drawn;
}

}  // namespace
}  // namespace ovd::test
