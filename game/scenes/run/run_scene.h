#pragma once

namespace engine {
class Scene;
}

namespace scenes {

// The Run mini-game: the runner, the generated track, the HUD, the tutorial and the results.
void BuildRunScene(engine::Scene& scene);

}  // namespace scenes
