/*
 * Builds a badge and blinks its alpha before it goes away. CloseAnim starts the Flash routine,
 * which ends in Close; that goes on to BasePopup::Close or, once Hide has run, back to Hide.
 * Reopen passes through Hide too, so the badge returns in its resting colour with no flash
 * running.
 */
#include "game/ui/popups/x2_popup.h"

#include "game/shared/palette.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <cmath>
#include <string>

namespace UI::Popups {

namespace build = engine::build;

X2Popup::X2Popup(engine::Graphic& graphics, float animDuration, float animSpeed)
    : _graphics(graphics), _animDuration(animDuration), _animSpeed(animSpeed), _restColor(graphics.GetColor()) {}

engine::Node& X2Popup::BuildTemplate(engine::Node& parent) {
    engine::Node& root = parent.AddChild(std::string(PopupKey));
    root.AddComponent<engine::UiRect>().Place({0.0f, 1.0f}, {200.0f, 130.0f}, {140.0f, -130.0f});
    engine::Image& face = build::Rounded(root, 85.0f, Palette::kSun);
    face.SetRaycastTarget(false);  // the game's taps go through
    engine::Node& text = root.AddChild("Text");
    text.AddComponent<engine::UiRect>().Stretch();
    build::Text(text, "x2", 80.0f, Palette::kInk, engine::FontFace::Bold, engine::HAlign::Center);
    root.AddComponent<X2Popup>(face, 1.0f, 6.0f);  // a quick flash: three blinks in its last second
    return root;
}

float X2Popup::TriangleWave(double t) {
    // The phase runs from 0 to 2 and its second half is mirrored: 0.5 gives 0.5, 1.5 gives 0.5
    // again, and 3 gives 1.
    const double phase = std::fmod(std::fabs(t), 2.0);
    return static_cast<float>(phase <= 1.0 ? phase : 2.0 - phase);
}

void X2Popup::CloseAnim() {
    // A second call during the flash neither restarts nor lengthens it; Hide clears the flag.
    if (_closing) return;
    _closing = true;
    StartRoutine(Flash());
}

void X2Popup::Close() {
    if (_kept) {
        Hide();
    } else {
        BasePopup::Close();
    }
}

void X2Popup::Hide() {
    _kept = true;
    // A flash left running would write its alpha over the restored colour and later close a badge
    // that had been reopened.
    StopAllRoutines();
    _closing = false;
    if (_graphics) _graphics->SetColor(_restColor);
    GetNode().SetActive(false);
}

void X2Popup::Reopen() {
    Hide();
    engine::Node& node = GetNode();
    if (node.Parent() != nullptr) node.SetSiblingIndex(node.Parent()->ChildCount() - 1);  // above the other popups
    node.SetActive(true);
}

bool X2Popup::IsShown() const { return GetNode().ActiveSelf(); }

engine::Routine X2Popup::Flash() {
    const double start = engine::Time::GameTime();
    const engine::Color color = _graphics ? _graphics->GetColor() : engine::Color{};
    while (engine::Time::GameTime() - start < _animDuration) {
        if (_graphics) {
            engine::Color c = color;
            // The wave follows the game clock itself, not the time since `start`, so the first
            // alpha can be anything from 0 to 1: at speed 6, time 10.25 gives 61.5, hence 0.5.
            c.a = TriangleWave(engine::Time::GameTime() * _animSpeed);
            _graphics->SetColor(c);
        }
        co_await engine::Wait::NextFrame();
    }
    Close();
}

}  // namespace UI::Popups
