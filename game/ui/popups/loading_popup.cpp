/*
 * Builds and runs a full-screen cover whose image moves between its authored color and the same
 * color at alpha 0. Awake takes both colors, so it has to run before a fade starts. Show and Hide
 * go through StartFade, which keeps one Fade routine at a time, and Update draws the dots from the
 * image's current alpha.
 */
#include "game/ui/popups/loading_popup.h"

#include "game/shared/palette.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <glm/common.hpp>

#include <algorithm>
#include <utility>

namespace UI::Popups {

LoadingPopup::LoadingPopup(engine::Image& bgImage, engine::Label& dots, float animDuration)
    : _bgImage(bgImage), _dots(dots), _animDuration(animDuration) {}

engine::Node& LoadingPopup::BuildTemplate(engine::Node& parent) {
    engine::Node& root = parent.AddChild(std::string(PopupKey));
    root.AddComponent<engine::UiRect>().Stretch();
    auto& bg = root.AddComponent<engine::Image>();
    // Awake reads this color back as the shown end of the fades, so its alpha decides how much
    // Show covers.
    bg.SetColor(Palette::kLilac);
    engine::Node& dots = root.AddChild("Dots");
    dots.AddComponent<engine::UiRect>().Place({0.5f, 0.5f}, {600.0f, 200.0f});
    engine::Label& label = engine::build::Text(dots, "", 160.0f, Palette::kWhite, engine::FontFace::Bold, engine::HAlign::Center);
    root.AddComponent<LoadingPopup>(bg, label);
    return root;
}

void LoadingPopup::Awake() {
    if (!_bgImage) return;
    _defColor = _bgImage->GetColor();
    _clearColor = _defColor;
    _clearColor.a = 0.0f;
    _bgImage->SetColor(_clearColor);  // nothing shows until Show fades it in
}

void LoadingPopup::Show(std::function<void()> onComplete) { StartFade(_clearColor, _defColor, std::move(onComplete)); }

void LoadingPopup::Hide(std::function<void()> onComplete) { StartFade(_defColor, _clearColor, std::move(onComplete)); }

void LoadingPopup::HideWhenLoaded(std::string sceneName, int buildIndex) {
    _sceneLoaded =
        engine::Scenes::Loaded().Add([this, sceneName = std::move(sceneName), buildIndex](const std::string& name, int index) {
            // Either match is enough: waiting for "MainScene" or 1, a load of ("Other", 1) passes,
            // while ("Other", 4) is ignored and the wait goes on.
            if (name != sceneName && index != buildIndex) return;
            _sceneLoaded.Reset();
            Hide([this] { Close(); });
        });
}

void LoadingPopup::StartFade(engine::Color from, engine::Color to, std::function<void()> onComplete) {
    // Two fades would both write the image's color. A fade stopped here never reaches its
    // onComplete.
    if (_fade) StopRoutine(_fade);
    _fade = StartRoutine(Fade(from, to, std::move(onComplete)));
}

engine::Routine LoadingPopup::Fade(engine::Color from, engine::Color to, std::function<void()> onComplete) {
    // With a duration of 1 and frames of 0.4 s, k runs 0.4, 0.8, 1: the clamp makes the last color
    // exactly `to`. A duration of 0 gives k = 1 on the first pass.
    for (float t = 0.0f; t <= _animDuration;) {
        t += engine::Time::UnscaledDeltaTime();
        const float k = _animDuration > 0.0f ? std::min(1.0f, t / _animDuration) : 1.0f;
        if (_bgImage) _bgImage->SetColor(glm::mix(from, to, k));
        co_await engine::Wait::NextFrame();
    }
    if (onComplete) onComplete();
}

// Three dots that fill up in turn, as bright as the cover is opaque.
void LoadingPopup::Update() {
    _clock += engine::Time::UnscaledDeltaTime();
    if (!_dots || !_bgImage) return;
    static constexpr std::string_view kDots[] = {"\u2022", "\u2022 \u2022", "\u2022 \u2022 \u2022"};
    // Each step lasts a third of a second: at 0.5 s the index is int(1.5) % 3 = 1, two dots.
    _dots->SetText(std::string(kDots[static_cast<int>(_clock * 3.0f) % 3]));
    engine::Color c = Palette::kWhite;
    // A cover authored at alpha 0.8 and now at 0.4 gives dots at 0.5; the test avoids dividing by
    // zero.
    c.a = _defColor.a > 0.0f ? _bgImage->GetColor().a / _defColor.a : 0.0f;
    _dots->SetColor(c);
}

}  // namespace UI::Popups
