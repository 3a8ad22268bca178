// Every page of a registered Abrin drawn to pictures where OVD_RENDER_DIR asks for them.

#include "AbrinPagesWorld.h"
#include "app/pages/PageRender.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class AbrinPagesRender : public AbrinPagesWorld {};

TEST_F(AbrinPagesRender, EveryPageOfTheTreeDraws)
{
    const int drawn = RenderPageTree(NodeOf(Online()), QStringLiteral("Abrin"));
    EXPECT_TRUE(PageRenderDir().isEmpty() || drawn > 5) << drawn;
}

}  // namespace
}  // namespace ovd::test
