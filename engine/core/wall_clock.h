#pragma once
// The calendar time that game code stores (save time stamps, egg hatching, notification dates).
// Normally the system clock; an App made with AppOptions::wallClockStartMs reads that instant plus
// its virtual real time instead, so a recorded game and its replay save the same stamps.

#include <chrono>
#include <cstdint>

namespace engine {

class WallClock {
public:
    WallClock() = delete;
    static std::chrono::system_clock::time_point Now();
    static std::int64_t UnixMillisNow();
};

}  // namespace engine
