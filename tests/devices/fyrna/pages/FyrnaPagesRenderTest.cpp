// Every page of a registered release-3 Fyrna drawn to pictures where OVD_RENDER_DIR asks for them.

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

}  // namespace
}  // namespace ovd::test
