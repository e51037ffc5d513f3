#pragma once
// The pause menu: the score so far, and resume, replay and exit to the menu. Once its show
// animation ends the game freezes (time scale 0) and the music drops to 60 % of its own level;
// when the popup goes, both come back exactly as they were, once, however it goes. A game that
// asks for it (SetResumeCount) gets a count-in after Resume: the window gives way to 3, 2, 1, one
// a second of real time with the game still frozen, and play goes on after the last.

#include "game/ui/popups/base_popup.h"

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <string_view>

namespace engine {
class Button;
class Label;
class Node;
}  // namespace engine

namespace UI::UIAnimationsTools {
class UiAnimatorController;
}

namespace UI::Popups {

class PausePopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "PausePopup";
    static constexpr float kMusicFactor = 0.6f;

    struct Parts {
        engine::Label& scoreText;
        UIAnimationsTools::UiAnimatorController& animatorController;
        engine::Button& exitButton;
        engine::Button& replayButton;
        engine::Button& resumeButton;
        engine::Node* window = nullptr;     // hidden during the count-in
        engine::Node* countRing = nullptr;  // shown during the count-in
        engine::Label* countText = nullptr;
    };
    explicit PausePopup(const Parts& parts);

    static engine::Node& BuildTemplate(engine::Node& parent);

    engine::Event<> OnExitToMenuButtonPressedEvent;
    engine::Event<> OnReplayButtonPressedEvent;
    engine::Event<> OnResumeButtonPressedEvent;
    // Raised when the game freezes, after the show animation (the score may have moved meanwhile).
    engine::Event<> OnPausedEvent;

    void SetScore(int score);
    // Seconds to count after Resume before play goes on (0, the default: at once).
    void SetResumeCount(int seconds) { _resumeCount = seconds; }
    // The number on show during the count-in; 0 when none runs.
    int CountShown() const { return _countShown; }
    void OnExitToMenuButtonPressed();
    void OnReplayButtonPressed();
    void OnResumeButtonPressed();

    // True from the end of the show animation until the popup goes.
    bool Paused() const { return _paused; }
    engine::Button* ExitButton() const { return _exitButton.Get(); }
    engine::Button* ReplayButton() const { return _replayButton.Get(); }
    engine::Button* ResumeButton() const { return _resumeButton.Get(); }
    // Escape and Enter both go back to the game, as Resume does.
    engine::Button* BackButton() const override { return _resumeButton.Get(); }
    engine::Button* DefaultButton() const override { return _resumeButton.Get(); }

    float musicVolume = 1.0f;  // the music's own factor before the pause

    // Restores the game at once, not when the popup is gone at the frame's end.
    void Close() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Press(const engine::Event<>& event);
    engine::Routine PauseAfterShow();
    engine::Routine CountIn();
    void Pause();
    void Restore();

    engine::Ref<engine::Label> _scoreText;
    engine::Ref<UIAnimationsTools::UiAnimatorController> _animatorController;
    engine::Ref<engine::Button> _exitButton;
    engine::Ref<engine::Button> _replayButton;
    engine::Ref<engine::Button> _resumeButton;
    engine::Ref<engine::Node> _window;
    engine::Ref<engine::Node> _countRing;
    engine::Ref<engine::Label> _countText;
    int _resumeCount = 0;
    int _countShown = 0;  // set by the count-in, 0 before it
    engine::Subscription _exitClicked;
    engine::Subscription _replayClicked;
    engine::Subscription _resumeClicked;
    bool _paused = false;   // set by Pause, cleared by Restore: what was lowered is raised once
    bool _pressed = false;  // set by the first button
};

}  // namespace UI::Popups
