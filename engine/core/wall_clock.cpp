#include "engine/core/wall_clock.h"

#include "engine/core/app.h"
#include "engine/core/time.h"

#include <cmath>

namespace engine {

std::chrono::system_clock::time_point WallClock::Now() {
    const App* app = App::TryCurrent();
    if (app == nullptr || !app->Options().wallClockStartMs) {
        return std::chrono::system_clock::now();
    }
    const auto elapsed = std::chrono::milliseconds(static_cast<std::int64_t>(std::floor(Time::RealTime() * 1000.0)));
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(*app->Options().wallClockStartMs) + elapsed);
}

std::int64_t WallClock::UnixMillisNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Now().time_since_epoch()).count();
}

}  // namespace engine
