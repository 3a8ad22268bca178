#include "devices/framework/ModelElement.h"
#include "devices/framework/RpsElementsOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace ovd {
namespace {

struct TMine : TModelElement {
    explicit TMine(char name) : Name(name) {}
    char Name;
    std::function<void()> Hook;
};

// Walks are cached between changes of the list: each change, also one made by a hook during a
// walk, is seen by the next walk and only by it.
TEST(RpsElementsOf, WalksTheElementsOfItsKindAsTheListStoodWhenTheWalkBegan)
{
    TMine a('a'), b('b'), c('c');
    TModelElement other;
    QList<TRpsElement*> elements{&a, &other, &b};
    TRpsElementsOf<TMine> mine;
    const auto walk = [&] {
        std::string heard;
        mine.ForEach(elements, [&](TMine& e) {
            heard += e.Name;
            if (e.Hook)
                std::exchange(e.Hook, nullptr)();
        });
        return heard;
    };
    EXPECT_EQ(walk(), "ab");
    EXPECT_EQ(walk(), "ab");
    elements.append(&c);
    EXPECT_EQ(walk(), "abc");
    a.Hook = [&] {
        elements.removeOne(&b);
        elements.prepend(&c);
        elements.removeLast();
    };
    EXPECT_EQ(walk(), "abc");
    EXPECT_EQ(walk(), "ca");
    elements.clear();
    EXPECT_EQ(walk(), "");
}

}  // namespace
}  // namespace ovd
