#pragma once
// The one shared random generator of the current App. Every draw in the game comes from here, so a
// single Seed() (the --seed flag) makes a whole run repeatable; a second App starts afresh.
//
// Until Seed() is called the generator is seeded from the operating system at its first use.
// Sequences after Seed(n) are the same on every machine and library version: the engine is the
// standard 64-bit Mersenne Twister and the mapping onto ranges is our own, not the standard
// library's distributions, whose output is left to each implementation.
//
// Integer and real draws are named apart (RangeInt, RangeFloat) because an overloaded Range(0, 1.5f)
// would be ambiguous and the two treat their upper bound differently. Main thread only.

#include <cstdint>

namespace engine {

class Random {
public:
    Random() = delete;

    // Restarts the sequence; the same seed gives the same draws.
    static void Seed(std::uint64_t seed);

    // An integer in [min, maxExclusive). An empty range ([a, a), or maxExclusive < min) gives min.
    static int RangeInt(int min, int maxExclusive);

    // A real number in [min, max], both ends included. With max < min the draw lies in [max, min].
    static float RangeFloat(float min, float max);

    // A real number in [0, 1], both ends included.
    static float Value();
};

}  // namespace engine
