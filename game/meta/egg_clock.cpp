#include "game/meta/egg_clock.h"
#include "engine/core/wall_clock.h"

std::int64_t EggClock::ToTicks(std::chrono::system_clock::time_point time) {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    return kUnixEpochTicks + sinceEpoch * 10;
}

std::int64_t EggClock::UtcNowTicks() { return ToTicks(engine::WallClock::Now()) + _offsetSeconds * kTicksPerSecond; }
