/*
 * Answers screen queries through the current App's renderer, with fixed 540 x 960 values when
 * there is no App or renderer, and finishes headless frames without drawing.
 */
#include "engine/render/renderer.h"

#include "engine/core/app.h"

namespace engine {

glm::vec4 Renderer::SafeArea() const {
    if (_safeArea) {
        return *_safeArea;
    }
    const glm::ivec2 size = ScreenSize();
    return {0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)};
}

void NullRenderer::Render(App& /*app*/) {
    // Counted before the list is cleared; replacing the whole struct also resets the other
    // counters to zero.
    _stats = FrameStats{.uiQuads = static_cast<std::uint32_t>(_ui.QuadCount())};
    _ui.Clear();
}

Renderer* Screen::CurrentRenderer() {
    App* app = App::TryCurrent();
    return app ? app->GetSubsystem<Renderer>() : nullptr;
}

glm::ivec2 Screen::Size() {
    const Renderer* r = CurrentRenderer();
    return r ? r->ScreenSize() : glm::ivec2(540, 960);
}

glm::vec4 Screen::SafeArea() {
    const Renderer* r = CurrentRenderer();
    return r ? r->SafeArea() : glm::vec4(0.0f, 0.0f, 540.0f, 960.0f);
}

}  // namespace engine
