#pragma once
// The start-up scene until the start-up sequence lands: a title screen showing the three
// mini-games as little dioramas, and a way into the engine's gallery.

namespace engine {
class Scene;
}

namespace scenes {

void BuildStartupPlaceholder(engine::Scene& scene);

}  // namespace scenes
