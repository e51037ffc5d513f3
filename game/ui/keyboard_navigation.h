#pragma once
// The desktop's keys for menus: Escape presses the top popup's back button, or without a popup
// runs the host's back action (close the screen, or ask to quit); Enter presses the top popup's
// default button, or the host's default. Put one on the node of a scene's menus.
//
//   menus.AddComponent<UI::KeyboardNavigation>(UI::KeyboardNavigation::Actions{
//       .back = [] { ... }, .defaultButton = [] { return playButton; }});

#include "engine/core/component.h"

#include <functional>

namespace engine {
class Button;
}

namespace UI {

class KeyboardNavigation final : public engine::Component {
public:
    struct Actions {
        std::function<void()> back;                       // Escape with no popup open
        std::function<engine::Button*()> defaultButton;  // Enter with no popup open
    };

    KeyboardNavigation() = default;
    explicit KeyboardNavigation(Actions actions) : _actions(std::move(actions)) {}

    // What Escape and Enter do, for callers that take keys another way. True when something acted.
    bool Back();
    bool Confirm();

    void Update() override;

private:
    Actions _actions;
};

// Presses `button` as a click would, when it can be pressed; true when it was.
bool PressButton(engine::Button* button);

// The menus' back action: the screen above the main one goes (back navigation); on the main screen
// itself the game asks whether to quit. Does nothing outside the main scene.
void BackOutOfScreens();

}  // namespace UI
