#pragma once
// The small "x2" indicator shown while the score doubler runs; it flashes out as the doubling ends.
// TODO(issue 15): the shared X2Popup of the end-of-game flow takes its place.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Graphic;
}

namespace StackJump {

class X2Badge final : public engine::Component {
public:
    explicit X2Badge(engine::Graphic& graphics, float animDuration = 1.0f, float animSpeed = 1.0f);

    float AnimDuration() const { return _animDuration; }
    bool IsShown() const;
    bool IsClosing() const { return _closing; }

    void Show();
    // Flashes for AnimDuration seconds of game time, then hides.
    void CloseAnim();
    void Close();

    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Graphic> _graphics;
    float _animDuration;
    float _animSpeed;
    bool _closing = false;     // set by CloseAnim, cleared by Show and Close
    double _closeStart = 0.0;  // game time the flash began
};

}  // namespace StackJump
