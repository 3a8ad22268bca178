// Every page of a registered Belko drawn to pictures where OVD_RENDER_DIR asks for them.

#include "BelkoPagesWorld.h"
#include "app/pages/PageRender.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class BelkoPagesRender : public BelkoPagesWorld {};

TEST_F(BelkoPagesRender, EveryPageOfTheTreeDraws)
{
    const int drawn = RenderPageTree(PlaceNode(Online()), QStringLiteral("Belko"));
    EXPECT_TRUE(PageRenderDir().isEmpty() || drawn > 5) << drawn;
}

}  // namespace
}  // namespace ovd::test
