/*
 * Shows a points gain as text that rises and fades, then switches off. Show places and starts it,
 * the Float routine moves it each frame, and Lift pushes it higher through _lift, which Float adds
 * to its own rise.
 */
#include "game/utils/floating_text.h"

#include "engine/core/node.h"
#include "engine/core/time.h"

#include <fmt/format.h>

namespace Utils {

void FloatingText::Awake() {
    // A run already started by Show must keep its text visible.
    if (_text && !_float) {
        _text->SetEnabled(false);
    }
}

void FloatingText::Show(const glm::vec3& position, long long points) {
    GetNode().SetLocalPosition(position);
    _text->SetText(fmt::format("+{}", points));
    // Stopped first, or two routines would set the same colour and height and the earlier would
    // switch the text off midway.
    StopRoutine(_float);
    _float = {};
    _lift = 0.0f;
    _textTransform->SetLocalPosition(glm::vec3(0.0f));
    _float = StartRoutine(Float());
}

float FloatingText::Height() const { return GetNode().LocalPosition().y + _textTransform->LocalPosition().y; }

// The digits' height and a little air.
float FloatingText::LineHeight() const { return _text ? 0.9f * _text->FontSize() : 0.0f; }

void FloatingText::Lift(float units) {
    _lift += units;
    const glm::vec3 at = _textTransform->LocalPosition();
    // Moved at once as well as stored, so Height is right before Float next sets the position from
    // _lift.
    _textTransform->SetLocalPosition({at.x, at.y + units, at.z});
}

engine::Routine FloatingText::Float() {
    _text->SetEnabled(true);
    _text->SetColor(_color);
    _textTransform->SetLocalPosition(glm::vec3(0.0f));
    float i = 0.0f;
    while (true) {
        co_await engine::Wait::NextFrame();
        // Adds this frame's share of the run: with _animationTime 0.5, a first frame of 0.1 s
        // gives i = 0.2, so 80% of the alpha and 20% of kRise. A time of 0 or less ends the run on
        // this frame.
        i += _animationTime > 0.0f ? engine::Time::DeltaTime() / _animationTime : 1.0f;
        if (i >= 1.0f) {
            break;
        }
        _text->SetColor(engine::Color(_color.r, _color.g, _color.b, _color.a * (1.0f - i)));
        _textTransform->SetLocalPosition({0.0f, _lift + kRise * i, 0.0f});
    }
    _text->SetEnabled(false);
    _float = {};
}

}  // namespace Utils
