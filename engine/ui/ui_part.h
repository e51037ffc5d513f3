#pragma once
// What the UI's layout pass knows about one element, and the base of every UI component.
//
// Layout walks each canvas's tree once per pass, parents before children. For each active node it
// runs its components' PreLayout (they may change the node's rectangle: safe area, list sizes),
// places the rectangle inside the parent's, runs PostLayout (they may place children: lists, and
// pick looks: buttons), draws the node's graphics, then visits the children in sibling order, then
// runs AfterChildren. A frame runs one pass, or a second when an AfterChildren asks for it.

#include "engine/core/component.h"
#include "engine/render/color.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>

namespace engine {

class DrawList;
class TextureBase;

// A laid-out rectangle. Local coordinates are UI units relative to the rectangle's pivot.
struct RectState {
    glm::mat4 toScreen{1.0f};  // local -> screen pixels (bottom-left origin)
    glm::vec2 size{0.0f};      // UI units
    glm::vec2 pivot{0.5f};
    float uiScale = 1.0f;      // pixels per UI unit of the canvas
    bool valid = false;        // laid out at least once

    glm::vec2 LocalMin() const { return -pivot * size; }
    glm::vec2 LocalMax() const { return (glm::vec2(1.0f) - pivot) * size; }
    glm::vec2 ToScreen(glm::vec2 local) const;
    // Corners in screen pixels: bottom-left, bottom-right, top-right, top-left.
    std::array<glm::vec2, 4> ScreenCorners() const;
    // The point in local units under a screen point; nullopt-free: a degenerate rect maps to 0.
    glm::vec2 ToLocal(glm::vec2 screen) const;
    bool Contains(glm::vec2 screen) const;
    // 0..1 across the rectangle (not clamped).
    glm::vec2 ToNormalized(glm::vec2 screen) const;
};

// No clip: width below zero, as the draw list reads it.
constexpr glm::ivec4 kNoClip{0, 0, -1, -1};
glm::ivec4 IntersectClip(const glm::ivec4& a, const glm::ivec4& b);
// The rectangle's screen bounding box in whole pixels, as a clip.
glm::ivec4 ClipBounds(const RectState& r);

struct UiContext {
    RectState rect;
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    glm::ivec4 clip = kNoClip;
};

struct DrawContext {
    DrawList* list = nullptr;
    const TextureBase* white = nullptr;  // the shared atlas, sampled at its white texel
    glm::vec4 whiteUv{0.0f};
};

class UiPart : public Component {
public:
    enum class Kind : std::uint8_t { Rect, Graphic, Group, Mask, Other };
    static constexpr std::uint8_t kFamily = 1;
    explicit UiPart(Kind kind) : _kind(kind) { SetFamily(kFamily); }
    Kind PartKind() const { return _kind; }

protected:
    friend class UiLayouter;
    virtual void PreLayout(const UiContext& /*parent*/) {}
    virtual void PostLayout(const UiContext& /*self*/) {}
    // After the node's children were laid out. True asks for the pass to be run again this frame
    // (what this part read from its children changed); rare, so a steady UI costs one pass.
    virtual bool AfterChildren(const UiContext& /*self*/) { return false; }

private:
    Kind _kind;
};

// Packs a colour scaled by an alpha into the vertex byte order.
std::uint32_t PackUiColor(const Color& c, float alpha);

}  // namespace engine
