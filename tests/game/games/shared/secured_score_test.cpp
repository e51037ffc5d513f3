// The score kept as Base64 of its little-endian bytes: known texts and round trips at the edges.
#include "game/games/shared/secured_score.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

namespace {

TEST(SecuredScoreTest, HoldsTheBase64OfItsLittleEndianBytesAndReadsItBack) {
    struct Case {
        std::int64_t value;
        std::string_view text;
    };
    const Case cases[] = {
        {0, "AAAAAAAAAAA="},
        {1, "AQAAAAAAAAA="},
        {258, "AgEAAAAAAAA="},
        {-1, "//////////8="},
        {std::numeric_limits<std::int64_t>::max(), "/////////38="},
        {std::numeric_limits<std::int64_t>::min(), "AAAAAAAAAIA="},
    };
    for (const Case& c : cases) {
        Games::SecuredScore score(c.value);
        EXPECT_EQ(score.EncryptedScore(), c.text) << c.value;
        EXPECT_EQ(score.Score(), c.value) << c.value;
    }
    Games::SecuredScore score(5);
    score.SetScore(score.Score() + 37);
    EXPECT_EQ(score.Score(), 42);
}

}  // namespace
