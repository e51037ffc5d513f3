#pragma once
// The sky, the ground and the three mini-games as little turning dioramas: what the start-up and
// main screens stand on until the menus bring their own. Also their canvas.

#include "engine/render/color.h"

namespace engine {
class Node;
class Scene;
}

namespace scenes {

inline constexpr engine::Color kInk = engine::Rgb(0x3a3357);
inline constexpr engine::Color kMuted = engine::Rgb(0x6e6690);
inline constexpr engine::Color kCoral = engine::Rgb(0xff7a6e);
inline constexpr engine::Color kCard = engine::Rgb(0xffffff, 0.93f);
inline constexpr engine::Color kSkyTop = engine::Rgb(0x8fd3ff);
inline constexpr engine::Color kSkyBottom = engine::Rgb(0xffeaf3);

// Returns the canvas's safe area ("Canvas/Safe"), where the screen's cards go.
engine::Node& BuildBackdrop(engine::Scene& scene);

}  // namespace scenes
