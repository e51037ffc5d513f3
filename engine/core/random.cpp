#include "engine/core/random.h"

#include "engine/core/app.h"

#include <algorithm>
#include <random>

namespace engine {
namespace {

// The current App's generator, seeded from the operating system when it is made.
struct SharedGenerator {
    std::mt19937_64 engine = [] {
        std::random_device device;
        const std::uint64_t high = device();
        return std::mt19937_64((high << 32) ^ device());
    }();
};

std::mt19937_64& Generator() { return App::Current().Local<SharedGenerator>().engine; }

// A uniform draw in [0, span) without modulo bias: rejects the few values above the largest
// multiple of span.
std::uint64_t Below(std::uint64_t span) {
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t draw = Generator()();
    while (draw >= limit) {
        draw = Generator()();
    }
    return draw % span;
}

}  // namespace

void Random::Seed(std::uint64_t seed) { Generator().seed(seed); }

int Random::RangeInt(int min, int maxExclusive) {
    if (maxExclusive <= min) {
        return min;
    }
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(Below(span)));
}

float Random::Value() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches both 0 and 1.
    constexpr std::uint64_t steps = (std::uint64_t{1} << 24) - 1;
    return static_cast<float>(Below(steps + 1)) / static_cast<float>(steps);
}

float Random::RangeFloat(float min, float max) {
    const float draw = min + (max - min) * Value();
    // Rounding in the line above may land a hair outside the range.
    return std::clamp(draw, std::min(min, max), std::max(min, max));
}

}  // namespace engine
