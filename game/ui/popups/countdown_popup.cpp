/*
 * Draws a number in a ring and counts it down in a coroutine. Enabling the popup starts Count,
 * which sets the number, refreshes the label through ShowCount and sleeps a second between steps.
 * The label is built empty and gets its first text from that routine.
 */
#include "game/ui/popups/countdown_popup.h"

#include "game/shared/palette.h"
#include "game/ui/animations/ui_animator_controller.h"
#include "game/ui/animations/ui_scale_animation.h"

#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <string>

namespace UI::Popups {

namespace build = engine::build;

CountdownPopup::CountdownPopup(engine::Label& countdownText, int countdownMax)
    : _countdownMax(countdownMax), _countdownText(countdownText) {}

// A big number in a ring over a light dim, so the player sees where the game stands.
engine::Node& CountdownPopup::BuildTemplate(engine::Node& parent) {
    engine::Node& root = parent.AddChild(std::string(PopupKey));
    root.AddComponent<engine::UiRect>().Stretch();
    root.AddComponent<engine::Image>().SetColor(engine::Rgb(0x231d38, 0.25f));
    engine::Node& ring = root.AddChild("Ring");
    ring.AddComponent<engine::UiRect>().Place({0.5f, 0.5f}, {420.0f, 420.0f}, {0.0f, 120.0f});
    // A radius of half the width makes a circle: 210 for the 420 ring, and 186 for the face, which
    // is 396 - 24 = 372 wide and leaves a white band of 24.
    build::Rounded(ring, 210.0f, Palette::kWhite);
    build::Rounded(build::Box(ring, "Face", {24, 24, 396, 396}), 186.0f, Palette::kCoral);
    // Stretched so that it pops in about its middle (a box's pivot is its corner).
    engine::Node& number = ring.AddChild("Number");
    number.AddComponent<engine::UiRect>().Stretch({24.0f, 24.0f, 24.0f, 24.0f});
    engine::Label& text = build::Text(number, "", 250.0f, Palette::kWhite, engine::FontFace::Bold, engine::HAlign::Center);
    number.AddComponent<UIAnimationsTools::UiAnimatorController>(ConfigData::UiAnimationConfig::UiScaleAnimation::PopIn());
    root.AddComponent<CountdownPopup>(text);
    return root;
}

void CountdownPopup::OnEnable() { StartRoutine(Count()); }

void CountdownPopup::ShowCount() {
    // Without a label only the display is skipped; Count still runs to its end and raises the
    // event.
    if (!_countdownText) return;
    _countdownText->SetText(std::to_string(_countdown));
    // Each new number pops in.
    if (auto* pop = _countdownText->GetComponent<UIAnimationsTools::UiAnimatorController>()) pop->Play();
}

// From 3 it shows 3, 2, 1 and 0 at seconds 0, 1, 2 and 3, and finishes right after showing 0. A
// maximum of 0 or less finishes without waiting. The event is raised before Close, so its
// listeners run before the popup is closed.
engine::Routine CountdownPopup::Count() {
    _countdown = _countdownMax;
    ShowCount();
    while (_countdown > 0) {
        co_await engine::Wait::Seconds(1.0);
        --_countdown;
        ShowCount();
    }
    OnCountdownFinishedEvent.Raise();
    Close();
}

}  // namespace UI::Popups
