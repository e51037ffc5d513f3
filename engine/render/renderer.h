#pragma once
// The renderer subsystem and the screen it draws to. Two kinds: the GL renderer (a window, or an
// offscreen surface with SDL_VIDEODRIVER=offscreen) and the null renderer for headless runs, which
// draws nothing but keeps a virtual screen so that UI layout and hit-testing behave the same.
//
// The UI hands its draw list to the renderer each frame (in PreRender); Render draws every camera,
// then that list, then presents.

#include "engine/core/subsystem.h"
#include "engine/render/draw_list.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>

namespace engine {

struct FrameStats {
    std::uint32_t drawCalls = 0;      // all GL draw calls of the frame
    std::uint32_t meshBatches = 0;    // instanced mesh draws
    std::uint32_t uiCommands = 0;     // 2D draws
    std::uint32_t meshInstances = 0;
    std::uint32_t uiQuads = 0;
};

class Renderer : public Subsystem {
public:
    // Drawable size in pixels.
    virtual glm::ivec2 ScreenSize() const = 0;
    virtual bool DrawsPixels() const = 0;
    // The UI's draw list for this frame; filled by the UI in PreRender.
    DrawList& UiDrawList() { return _ui; }
    const FrameStats& LastFrameStats() const { return _stats; }

    // Screen pixels kept clear of notches and rounded corners (x, y from top-left, width, height).
    // The whole screen unless overridden (tests, or the "safeArea" setting through the app glue).
    glm::vec4 SafeArea() const;
    void SetSafeAreaOverride(std::optional<glm::vec4> area) { _safeArea = area; }

protected:
    DrawList _ui;
    FrameStats _stats;
    std::optional<glm::vec4> _safeArea;
};

// Headless: a virtual screen of a set size, nothing drawn.
class NullRenderer final : public Renderer {
public:
    explicit NullRenderer(glm::ivec2 size = {540, 960}) : _size(size) {}
    glm::ivec2 ScreenSize() const override { return _size; }
    bool DrawsPixels() const override { return false; }
    void SetScreenSize(glm::ivec2 size) { _size = size; }
    void Render(App& app) override;

private:
    glm::ivec2 _size;
};

// The current App's screen: its renderer's, or a 540x960 virtual screen when there is none.
class Screen {
public:
    static Renderer* CurrentRenderer();
    static glm::ivec2 Size();
    static glm::vec4 SafeArea();
};

}  // namespace engine
