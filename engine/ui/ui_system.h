#pragma once
// The UI subsystem. Each frame, in the input phase, it lays out every canvas and routes that
// frame's pointer events to the elements under them; in PreRender it lays out again and fills the
// renderer's UI draw list (pixels from the bottom-left, canvases by sort order, siblings in order).
//
// Install it after the InputSystem (it reads the events the input phase gathered) and next to a
// Renderer (it draws into Renderer::UiDrawList()). Without a renderer it lays out against
// Screen::Size() and draws nothing. Main thread only.
//
//   Node& canvas = scene.CreateNode("Canvas");
//   canvas.AddComponent<Canvas>();                        // 1080x1920 reference units
//   auto& panel = canvas.AddChild("Panel").AddComponent<UiRect>();
//   panel.Place({0.5f, 0.5f}, {800, 600});                // centred, 800x600 units
//   panel.GetNode().AddComponent<Image>().SetColor(Rgb(0xfff3e0));
//   auto& ok = panel.GetNode().AddChild("Ok").AddComponent<UiRect>();
//   ok.Place({0.5f, 0.0f}, {300, 120}, {0, 40});          // bottom centre, 40 units up
//   ok.GetNode().AddComponent<Image>().SetSprite(FontAtlas::Get().RoundedSprite());
//   _okClicked = ok.GetNode().AddComponent<Button>().OnClick.Add([this] { Close(); });

#include "engine/core/subsystem.h"
#include "engine/input/input_state.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Canvas;
class Component;
class DrawList;
class Graphic;
class Node;

class UiSystem final : public Subsystem {
public:
    UiSystem();
    ~UiSystem() override;

    void PollEvents(App& app) override;
    void PreRender(App& app) override;

    // The current App's UI system, or nullptr.
    static UiSystem* Current();

    // Lays out every canvas against the current screen now, without drawing; rectangles read after
    // it are up to date (tests, and builders that measure before the first frame).
    void Layout();
    // Lays out and appends every canvas's quads to `list` (the renderer's list in PreRender).
    void Draw(DrawList& list);

    // Sends one pointer event now, as the input phase does with the InputState's events. Pixels
    // from the top-left, as input reports them.
    void Dispatch(const PointerEvent& event);

    // The topmost raycast target under a screen point (pixels from the bottom-left), honouring
    // groups that do not block raycasts and masks; nullptr when none.
    Graphic* Raycast(glm::vec2 pixels);
    // Whether a pointer at these input pixels (top-left origin) is over the UI: gameplay taps
    // ignore presses that land on a button.
    bool IsOverUi(glm::vec2 inputPixels);

    // Screen pixels a pointer must move from where it went down before a drag begins. 0: any
    // movement begins one, which is what a swipe that counts every pixel needs.
    float DragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(float pixels) { _dragThreshold = pixels < 0.0f ? 0.0f : pixels; }
    // How far (screen pixels from the press) another element may drag the gesture and a release
    // over the pressed button still clicks it: a finger's wobble on a row of a list.
    float ClickSlop() const { return _clickSlop; }
    void SetClickSlop(float pixels) { _clickSlop = pixels < 0.0f ? 0.0f : pixels; }

    // Pointers currently down, for tests: the press, the drag target.
    bool IsDragging(int pointerId) const;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
    float _dragThreshold = 0.0f;
    float _clickSlop = 8.0f;
    std::uint64_t _inputFrame = 0;  // the InputState frame whose events were routed last
};

}  // namespace engine
