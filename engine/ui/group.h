#pragma once
// A group of UI elements seen as one: its alpha multiplies down the tree, and it can make everything
// below it non-interactable (buttons and sliders refuse presses and look disabled) or transparent to
// the pointer (raycasts pass through to what lies beneath). An invisible group (alpha 0) still
// blocks the pointer unless told not to.

#include "engine/ui/ui_part.h"

namespace engine {

class Group final : public UiPart {
public:
    Group() : UiPart(Kind::Group) {}

    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha) { _alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha); }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { _blocksRaycasts = on; }

    // True when this node and every enabled group above it are interactable.
    static bool TreeInteractable(const Node& node);

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
};

}  // namespace engine
