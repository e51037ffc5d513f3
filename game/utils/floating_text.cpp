#include "game/utils/floating_text.h"

#include "engine/core/node.h"
#include "engine/core/time.h"

#include <fmt/format.h>

namespace Utils {

void FloatingText::Awake() {
    if (_text && !_float) {
        _text->SetEnabled(false);
    }
}

void FloatingText::Show(const glm::vec3& position, long long points) {
    GetNode().SetLocalPosition(position);
    _text->SetText(fmt::format("+{}", points));
    StopRoutine(_float);
    _float = {};
    _float = StartRoutine(Float());
}

engine::Routine FloatingText::Float() {
    _text->SetEnabled(true);
    _text->SetColor(_color);
    _textTransform->SetLocalPosition(glm::vec3(0.0f));
    float i = 0.0f;
    while (true) {
        co_await engine::Wait::NextFrame();
        i += _animationTime > 0.0f ? engine::Time::DeltaTime() / _animationTime : 1.0f;
        if (i >= 1.0f) {
            break;
        }
        _text->SetColor(engine::Color(_color.r, _color.g, _color.b, _color.a * (1.0f - i)));
        _textTransform->SetLocalPosition({0.0f, kRise * i, 0.0f});
    }
    _text->SetEnabled(false);
    _float = {};
}

}  // namespace Utils
