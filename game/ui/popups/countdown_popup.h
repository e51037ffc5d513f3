#pragma once
// The count before a revived game goes on: shows `_countdownMax`, then one less each second of game
// time; at 0 it raises OnCountdownFinishedEvent and closes. Paused with the game.

#include "game/ui/popups/base_popup.h"

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <string_view>

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace UI::Popups {

class CountdownPopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "CountdownPopup";

    explicit CountdownPopup(engine::Label& countdownText, int countdownMax = 3);

    static engine::Node& BuildTemplate(engine::Node& parent);

    engine::Event<> OnCountdownFinishedEvent;

    int Countdown() const { return _countdown; }
    engine::Label* CountdownText() const { return _countdownText.Get(); }

    void OnEnable() override;

private:
    engine::Routine Count();
    void ShowCount();

    int _countdownMax;
    engine::Ref<engine::Label> _countdownText;
    int _countdown = 0;  // set when shown, lowered each second
};

}  // namespace UI::Popups
