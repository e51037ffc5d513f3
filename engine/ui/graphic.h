#pragma once
// Something the UI draws on its node's rectangle, with a color (tint) multiplied by the alpha of
// the groups above it. Graphics are what the pointer hits: a raycast target takes the pointer's
// events for its node and the nodes above it.

#include "engine/ui/ui_part.h"

namespace engine {

class Graphic : public UiPart {
public:
    const Color& GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool on) { _raycastTarget = on; }

    // The rectangle it was last drawn on.
    const RectState& State() const { return _state; }

    // A color the owner of its look multiplies in (a button's pressed or disabled tint).
    const Color& StateTint() const { return _stateTint; }
    void SetStateTint(const Color& c) { _stateTint = c; }

protected:
    explicit Graphic(bool raycastTarget) : UiPart(Kind::Graphic), _raycastTarget(raycastTarget) {}
    friend class UiLayouter;
    // Appends its quads; `ctx.rect` is the node's rectangle and `alpha` the groups' product.
    virtual void Fill(const DrawContext& draw, const UiContext& ctx) = 0;
    // The color to draw with: own color, state tint and the groups' alpha.
    std::uint32_t DrawColor(const UiContext& ctx) const;
    // One quad of the local rectangle [min, max] with `uv` (u0, v0 top, u1, v1 bottom).
    static void AddLocalQuad(const DrawContext& draw, const UiContext& ctx, glm::vec2 min, glm::vec2 max,
                             const glm::vec4& uv, std::uint32_t color, const TextureBase* texture);

private:
    Color _color{1.0f};
    Color _stateTint{1.0f};
    bool _raycastTarget;
    RectState _state;
};

}  // namespace engine
