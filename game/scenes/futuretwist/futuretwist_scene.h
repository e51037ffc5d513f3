#pragma once
// The FutureTwist scene: the track's templates and pools, the hand-placed tutorial track, the
// runner and its camera, the scenery, the HUD and the tutorial's messages.

namespace engine {
class Scene;
}

namespace scenes {

void BuildFutureTwistScene(engine::Scene& scene);

// Node paths the bots and tests reach.
inline constexpr const char* kTwistTapArea = "Canvas/TapArea";
inline constexpr const char* kTwistContinue = "Canvas/Safe/Hint/Card/Continue";
inline constexpr const char* kTwistTapPrompt = "Canvas/TapPrompt";

}  // namespace scenes
