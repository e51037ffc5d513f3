/*
 * Turns the system clock into date-time ticks and adds an offset in seconds kept with the App, so
 * that moving the clock in one App leaves the others alone.
 */
#include "game/meta/egg_clock.h"
#include "engine/core/wall_clock.h"

#include "engine/core/app.h"

namespace {
struct ClockOffset {
    std::int64_t seconds = 0;
};
}  // namespace

void EggClock::SetOffsetSeconds(std::int64_t seconds) { engine::App::Current().Local<ClockOffset>().seconds = seconds; }
void EggClock::AdvanceSeconds(std::int64_t seconds) { engine::App::Current().Local<ClockOffset>().seconds += seconds; }

std::int64_t EggClock::OffsetSeconds() {
    const engine::App* app = engine::App::TryCurrent();
    const ClockOffset* offset = app ? app->FindLocal<ClockOffset>() : nullptr;
    return offset ? offset->seconds : 0;
}

std::int64_t EggClock::ToTicks(std::chrono::system_clock::time_point time) {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    // A microsecond is 10 ticks: one second past the epoch is 1,000,000 microseconds, which adds
    // 10,000,000 ticks.
    return kUnixEpochTicks + sinceEpoch * 10;
}

std::int64_t EggClock::UtcNowTicks() { return ToTicks(engine::WallClock::Now()) + OffsetSeconds() * kTicksPerSecond; }
