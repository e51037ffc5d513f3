/*
 * Shows a graphic at full opacity and, on CloseAnim, flashes it until Update calls Close. Both the
 * flash and its length follow game time, so a time scale of 0 would be expected to hold them.
 */
#include "game/games/stackjump/x2_badge.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/graphic.h"

#include <cmath>

namespace StackJump {

X2Badge::X2Badge(engine::Graphic& graphics, float animDuration, float animSpeed)
    : _graphics(graphics), _animDuration(animDuration), _animSpeed(animSpeed) {}

bool X2Badge::IsShown() const { return GetNode().ActiveSelf(); }

void X2Badge::Awake() { GetNode().SetActive(false); }

void X2Badge::Show() {
    _closing = false;
    engine::Color color = _graphics->GetColor();
    // A flash can leave the alpha anywhere between 0 and 1, so each showing begins by making it
    // opaque again.
    color.a = 1.0f;
    _graphics->SetColor(color);
    GetNode().SetActive(true);
}

void X2Badge::CloseAnim() {
    _closing = true;
    // Calling this during a flash restarts its full duration.
    _closeStart = engine::Time::GameTime();
}

void X2Badge::Close() {
    _closing = false;
    GetNode().SetActive(false);
}

void X2Badge::Update() {
    if (!_closing) {
        return;
    }
    const double elapsed = engine::Time::GameTime() - _closeStart;
    if (elapsed >= _animDuration) {
        Close();
        return;
    }
    // A triangle wave: 0 to 1 and back over every 2 units of game time x speed.
    const double phase = std::fmod(engine::Time::GameTime() * _animSpeed, 2.0);
    engine::Color color = _graphics->GetColor();
    // Phase 0.25 gives alpha 0.25 and phase 1.5 gives 0.5. The phase comes from game time itself,
    // not from the start of the flash, so the first alpha can be any point of the wave.
    color.a = static_cast<float>(phase < 1.0 ? phase : 2.0 - phase);
    _graphics->SetColor(color);
}

}  // namespace StackJump
