#pragma once
// The StackJump scene: the pedestal and the tower, the character, the block and pickup templates of
// the three zone looks, the backdrop's colours, the tutorial's volume and hints, the HUD and the
// plain end panels.

#include <string_view>

namespace engine {
class Scene;
}

namespace scenes {

inline constexpr std::string_view kPickupTemplate = "StackJump/PointsPickup";

void BuildStackJumpScene(engine::Scene& scene);

}  // namespace scenes
