#pragma once
// The clock eggs hatch by: real UTC time in date-time ticks (100 ns units since 0001-01-01). A bot
// may move it forward to see an egg hatch without waiting hours; nothing else does.

#include <chrono>
#include <cstdint>

class EggClock {
public:
    EggClock() = delete;

    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    // Ticks of 1970-01-01T00:00:00Z.
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    static std::int64_t UtcNowTicks();
    static std::int64_t ToTicks(std::chrono::system_clock::time_point time);

    // Added to the system clock, for the current App; for bots and tests. None without an App.
    static void SetOffsetSeconds(std::int64_t seconds);
    static void AdvanceSeconds(std::int64_t seconds);
    static std::int64_t OffsetSeconds();
};
