#include "core/KeptOnce.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovd {
namespace {

struct TKeptPair {
    int Left = 0;
    std::string Right;
    bool operator<(const TKeptPair& other) const
    {
        return Left != other.Left ? Left < other.Left : Right < other.Right;
    }
};

// Equal values share a number, the empty value is 0 and never kept, and a value read by its number
// stays where it is while thousands more (past the first block of numbers) are kept after it.
TEST(KeptNumbersTest, EqualValuesShareANumberThatReadsBackForTheProgramsLife)
{
    using TKept = TKeptNumbers<TKeptPair>;
    EXPECT_EQ(TKept::NumberOf({}), 0u);
    EXPECT_EQ(TKept::At(0).Left, 0);
    EXPECT_EQ(TKept::At(0).Right, "");

    const std::uint32_t first = TKept::NumberOf({1, "a"});
    EXPECT_NE(first, 0u);
    EXPECT_EQ(TKept::NumberOf({1, "a"}), first);
    EXPECT_NE(TKept::NumberOf({1, "b"}), first);
    EXPECT_NE(TKept::NumberOf({0, "a"}), first);
    const TKeptPair* kept = &TKept::At(first);

    std::vector<std::uint32_t> numbers;
    for (int i = 0; i < 3000; ++i)
        numbers.push_back(TKept::NumberOf({i + 2, std::to_string(i)}));
    for (int i = 0; i < 3000; ++i) {
        const TKeptPair& value = TKept::At(numbers[static_cast<size_t>(i)]);
        ASSERT_EQ(value.Left, i + 2);
        ASSERT_EQ(value.Right, std::to_string(i));
    }
    EXPECT_EQ(&TKept::At(first), kept);
    EXPECT_EQ(kept->Right, "a");
}

}  // namespace
}  // namespace ovd
