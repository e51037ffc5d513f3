#pragma once
// Time of the current App. Game time is scaled by the time scale (0 freezes updates' delta, fixed
// steps and game-time waits); real time is not. Headless apps run a virtual clock of exactly 1/60 s
// per frame. Inside FixedUpdate, DeltaTime is the fixed step.

#include <cstdint>

namespace engine {

class Time {
public:
    static constexpr double kFixedDeltaTime = 0.02;
    static constexpr double kMaxDeltaTime = 1.0 / 3.0;  // a stall longer than this is not caught up

    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime() { return static_cast<float>(kFixedDeltaTime); }
    // Game seconds since the app started (scaled).
    static double GameTime();
    // Real seconds since the app started (unscaled; virtual when headless).
    static double RealTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    // Frames begun so far: 1 during the first frame, 0 before it.
    static std::uint64_t FrameCount();
    // 0 or less: no cap. Only windowed apps sleep to reach it.
    static void SetTargetFrameRate(int fps);
    static int TargetFrameRate();
};

}  // namespace engine
