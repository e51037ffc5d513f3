#include "engine/ui/canvas.h"

#include "engine/core/app.h"
#include "engine/core/object.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// The App's enabled canvases, kept by their OnEnable/OnDisable; held by handle, so a canvas that
// went without its OnDisable (an App torn down mid-frame) is dropped rather than followed.
struct CanvasList {
    std::vector<Ref<Canvas>> canvases;
    std::uint64_t serial = 0;
};
CanvasList& Canvases() { return App::Current().Local<CanvasList>(); }
}  // namespace

void Canvas::SetMatch(float widthToHeight) { _match = std::clamp(widthToHeight, 0.0f, 1.0f); }

float UiScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
    if (screen.x <= 0.0f || screen.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f) {
        return 1.0f;
    }
    // Blend in log space, so that a window twice as wide and half as tall at a match of 0.5
    // keeps the reference scale.
    const float w = std::log2(screen.x / reference.x);
    const float h = std::log2(screen.y / reference.y);
    return std::exp2(w + (h - w) * std::clamp(match, 0.0f, 1.0f));
}

float Canvas::ScaleFor(glm::vec2 screen) const { return UiScaleFor(screen, _reference, _match); }

float Canvas::Scale() const { return ScaleFor(glm::vec2(Screen::Size())); }

glm::vec2 Canvas::Size() const {
    const glm::vec2 screen(Screen::Size());
    return screen / ScaleFor(screen);
}

void Canvas::Enabled(std::vector<Canvas*>& out) {
    auto& registry = Canvases().canvases;
    std::erase_if(registry, [](const Ref<Canvas>& c) { return !c; });
    out.clear();
    for (const Ref<Canvas>& c : registry) {
        out.push_back(c.Get());
    }
    // The enable serial makes the order total, so a plain sort (which needs no buffer) is stable enough.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->_sortOrder != b->_sortOrder ? a->_sortOrder < b->_sortOrder : a->_enableSerial < b->_enableSerial;
    });
}

void Canvas::OnEnable() {
    CanvasList& list = Canvases();
    _enableSerial = ++list.serial;
    list.canvases.push_back(this);
}

void Canvas::OnDisable() {
    std::erase_if(Canvases().canvases, [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

}  // namespace engine
