/*
 * Forwards static calls to the TimeState of whichever app is current at the moment of the call,
 * and keeps nothing itself.
 */
#include "engine/core/time.h"

#include "engine/core/app_internal.h"

namespace engine {
namespace {
TimeState& State() { return AppInternals::Current().time; }
}  // namespace

float Time::DeltaTime() {
    const TimeState& t = State();
    // A fixed step gets 0.02 even when the time scale is not 1.
    return t.inFixedStep ? static_cast<float>(kFixedDeltaTime) : t.deltaTime;
}
float Time::UnscaledDeltaTime() { return State().unscaledDeltaTime; }
double Time::GameTime() { return State().gameTime; }
double Time::RealTime() { return State().realTime; }
float Time::TimeScale() { return State().timeScale; }
// A negative scale is stored as 0, so -1 freezes game time.
void Time::SetTimeScale(float scale) { State().timeScale = scale < 0 ? 0 : scale; }
std::uint64_t Time::FrameCount() { return State().frameCount; }
void Time::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
int Time::TargetFrameRate() { return State().targetFrameRate; }

}  // namespace engine
