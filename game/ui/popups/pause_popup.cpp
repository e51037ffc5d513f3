/*
 * Builds the pause window and holds the game frozen while it is up. Enabling the popup starts
 * PauseAfterShow, which replays the show animation and calls Pause at its end. A button goes
 * through Press, which raises that button's event and closes, or, for Resume with a count set,
 * through CountIn, which does the same after the count. Close and OnDisable both lead to Restore,
 * and the `_paused` flag makes it undo a Pause once.
 */
#include "game/ui/popups/pause_popup.h"

#include "game/audio/music_manager.h"
#include "game/audio/sound_manager.h"
#include "game/shared/palette.h"
#include "game/ui/animations/ui_animator_controller.h"
#include "game/ui/animations/ui_scale_animation.h"
#include "game/ui/popups/end_of_game_look.h"
#include "game/ui/popups/popup_frame.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <string>

namespace UI::Popups {

namespace build = engine::build;
using engine::FontFace;
using engine::HAlign;

namespace {

// A round icon button with its caption under it.
engine::Button& IconButton(engine::Node& panel, std::string name, std::string icon, glm::vec4 box, const engine::Color& face) {
    engine::Button& button = WithClickSound(build::PushButton(panel, std::move(name), "", box, face, Palette::kWhite));
    // The icon's box is in the button's own coordinates and stops 10 short of its top: a 220 by
    // 220 button gets a box of 220 by 210.
    build::Text(build::Box(button.GetNode(), "Icon", {0, 0, box.z - box.x, box.w - box.y - 10}), std::move(icon), 110.0f,
                Palette::kWhite, FontFace::Bold, HAlign::Center);
    return button;
}

}  // namespace

PausePopup::PausePopup(const Parts& parts)
    : _scoreText(parts.scoreText),
      _animatorController(parts.animatorController),
      _exitButton(parts.exitButton),
      _replayButton(parts.replayButton),
      _resumeButton(parts.resumeButton),
      _window(parts.window),
      _countRing(parts.countRing),
      _countText(parts.countText) {}

engine::Node& PausePopup::BuildTemplate(engine::Node& parent) {
    const PopupFrame frame = BuildPopupFrame(parent, std::string(PopupKey), {880.0f, 860.0f});
    engine::Node& panel = frame.panel;
    PhraseText(panel, "Title", {50, 720, 830, 820}, EPhrase::PauseTitle, "Paused", 80.0f, Palette::kInk);
    build::Rounded(build::Box(panel, "Accent", {390, 690, 490, 702}), 6.0f, Palette::kCoral);
    engine::Node& well = build::Box(panel, "ScoreWell", {190, 420, 690, 640});
    build::Rounded(well, 48.0f, Palette::kWell);
    PhraseText(well, "Caption", {20, 140, 480, 200}, EPhrase::PauseScore, "Score", 40.0f, Palette::kMuted, FontFace::Regular);
    engine::Label& score =
        build::Text(build::Box(well, "Score", {20, 20, 480, 140}), "0", 100.0f, Palette::kInk, FontFace::Bold, HAlign::Center);
    // Three buttons of 220 with gaps of 40 between them run from 70 to 810, which leaves 70 free
    // on each side of the 880 panel.
    engine::Button& exit = IconButton(panel, "Exit", "\u2302", {70, 130, 290, 350}, Palette::kLilac);
    engine::Button& replay = IconButton(panel, "Replay", "\u21bb", {330, 130, 550, 350}, Palette::kSky);
    engine::Button& resume = IconButton(panel, "Resume", "\u25b6", {590, 130, 810, 350}, Palette::kMint);
    // BuildPopupFrame gives this child its name and its animator; a change to either there has to
    // be matched here.
    engine::Node* window = frame.root.Find("Window");
    auto* animator = window->GetComponent<UIAnimationsTools::UiAnimatorController>();
    // The count-in wears the revive countdown's look, smaller and high up: the player watches the
    // character and what comes at it while the count runs.
    engine::Node& ring = frame.root.AddChild("Count");
    // The ring hangs from the root, not from the window, so it can show while CountIn hides the
    // window.
    ring.AddComponent<engine::UiRect>().Place({0.5f, 1.0f}, {260.0f, 260.0f}, {0.0f, -270.0f});
    build::Rounded(ring, 130.0f, Palette::kWhite);
    // An inset of 16 leaves 228 of the ring's 260, and a radius of half that, 114, keeps the face
    // a circle inside the white rim.
    build::Rounded(build::Box(ring, "Face", {16, 16, 244, 244}), 114.0f, Palette::kCoral);
    engine::Node& number = build::Box(ring, "Number", {16, 16, 244, 244});
    engine::Label& count = build::Text(number, "", 160.0f, Palette::kWhite, FontFace::Bold, HAlign::Center);
    // CountIn replays this animator for each number.
    number.AddComponent<UIAnimationsTools::UiAnimatorController>(ConfigData::UiAnimationConfig::UiScaleAnimation::PopIn());
    ring.SetActive(false);
    frame.root.AddComponent<PausePopup>(Parts{.scoreText = score,
                                              .animatorController = *animator,
                                              .exitButton = exit,
                                              .replayButton = replay,
                                              .resumeButton = resume,
                                              .window = window,
                                              .countRing = &ring,
                                              .countText = &count});
    return frame.root;
}

void PausePopup::Awake() {
    if (_exitButton) _exitClicked = _exitButton->OnClick.Add([this] { OnExitToMenuButtonPressed(); });
    if (_replayButton) _replayClicked = _replayButton->OnClick.Add([this] { OnReplayButtonPressed(); });
    if (_resumeButton) _resumeClicked = _resumeButton->OnClick.Add([this] { OnResumeButtonPressed(); });
}

void PausePopup::SetScore(int score) {
    if (_scoreText) _scoreText->SetText(std::to_string(score));
}

void PausePopup::OnEnable() { StartRoutine(PauseAfterShow()); }

// The window's animator starts its own show as it is enabled, which would cut short a play asked
// for before it: replay the show a frame later, from its start, and pause when it ends.
engine::Routine PausePopup::PauseAfterShow() {
    co_await engine::Wait::NextFrame();
    // With no animator there is no end of show to wait for, so the game pauses now.
    if (!_animatorController) {
        Pause();
        co_return;
    }
    // The callback holds a Ref instead of a bare `this`, because the popup may be gone by the time
    // the animation ends.
    _animatorController->Play([popup = engine::Ref<PausePopup>(this)] {
        if (popup) popup->Pause();
    });
}

// Covers a popup that goes without Close. After a Close, `_paused` is already clear and this does
// nothing.
void PausePopup::OnDisable() { Restore(); }

void PausePopup::Close() {
    Restore();
    BasePopup::Close();
}

void PausePopup::Pause() {
    // A second run would take the lowered volume for the music's own: 0.8 becomes 0.48, which
    // would be saved and lowered again to 0.288. A popup that is no longer alive must not freeze
    // the game.
    if (_paused || !IsAlive()) return;
    _paused = true;
    engine::Time::SetTimeScale(0.0f);
    if (Audio::MusicManager* music = Audio::SoundManager::Music()) {
        musicVolume = music->OwnVolume();
        music->ChangeVolume(kMusicFactor * musicVolume);
    }
    // Raised last, so listeners find Paused() true and the time scale at 0.
    OnPausedEvent.Raise();
}

void PausePopup::Restore() {
    // A popup closed before its show animation ended has changed nothing, so time scale and volume
    // are left alone.
    if (!_paused) return;
    _paused = false;
    engine::Time::SetTimeScale(1.0f);
    if (Audio::MusicManager* music = Audio::SoundManager::Music()) music->ChangeVolume(musicVolume);
}

void PausePopup::Press(const engine::Event<>& event) {
    // The first press wins and the flag is never cleared, so one popup gives one answer. The event
    // goes out before Close, while a paused game is still frozen.
    if (_pressed) return;
    _pressed = true;
    event.Raise();
    Close();
}

void PausePopup::OnExitToMenuButtonPressed() { Press(OnExitToMenuButtonPressedEvent); }
void PausePopup::OnReplayButtonPressed() { Press(OnReplayButtonPressedEvent); }
void PausePopup::OnResumeButtonPressed() {
    // Resume goes straight through when no count is set, when the game has not frozen yet (a press
    // during the show animation), or when there is nothing to show the count on.
    if (_resumeCount <= 0 || !_paused || !_countRing || !_countText) {
        Press(OnResumeButtonPressedEvent);
        return;
    }
    if (_pressed) return;
    // Set here because the count does not go through Press; it also makes further presses during
    // the count do nothing.
    _pressed = true;
    StartRoutine(CountIn());
}

// Real time: the game stays frozen until the count ends.
engine::Routine PausePopup::CountIn() {
    if (_window) _window->SetActive(false);
    // High up in a portrait window, beside the middle in a landscape one: clear of the character.
    if (auto* rect = _countRing->GetComponent<engine::UiRect>()) {
        const glm::ivec2 screen = engine::Screen::Size();
        // Chosen once, as the count starts: 1920 by 1080 puts the ring 560 left of the middle and
        // 80 up, while 1080 by 1920, or a square, puts it 270 below the top edge.
        if (screen.x > screen.y) {
            rect->Place({0.5f, 0.5f}, rect->SizeDelta(), {-560.0f, 80.0f});
        } else {
            rect->Place({0.5f, 1.0f}, rect->SizeDelta(), {0.0f, -270.0f});
        }
    }
    _countRing->SetActive(true);
    // The member is the loop variable, so CountShown() follows the count. From 3 it shows 3, 2, 1
    // for a second each and ends at 0.
    for (_countShown = _resumeCount; _countShown > 0; --_countShown) {
        _countText->SetText(std::to_string(_countShown));
        if (auto* pop = _countText->GetComponent<UIAnimationsTools::UiAnimatorController>()) pop->Play();
        // The time scale is 0 here, so a wait in scaled time would never end.
        co_await engine::Wait::RealSeconds(1.0);
    }
    // Raised directly: `_pressed` is already set, so Press would return without raising it.
    OnResumeButtonPressedEvent.Raise();
    Close();
}

}  // namespace UI::Popups
