#pragma once
// The mini-games' tutorial hint, one look for all three games: a white card with the hint and a
// "tap to continue" line, at the top or the bottom of the safe area so that it never covers what it
// describes (each game picks the side away from its character and hazards). Behind the card a
// full-screen catcher takes every press while the hint shows: a press anywhere, Space or Enter
// dismisses it (OnDismissEvent) and nothing reaches the game beneath, so the dismissing tap is not
// also a move. A hint cannot be dismissed in its first moments, so a tap already on its way when it
// appears does not skip it unread.
//
//   UI::HintCard& hint = UI::BuildHintCard(safe, {.side = UI::HintSide::Top, .margin = 300.0f});
//   _onDismiss = hint.OnDismissEvent.Add([&tutorial] { tutorial.TutorialObjectiveComplete(); });
//   hint.Show(LocalizationManager::GetPhrase(EPhrase::RunTutorial2));

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/pointer.h"

#include <string>
#include <string_view>

namespace engine {
class Label;
class Node;
}  // namespace engine

namespace UI {

enum class HintSide { Top, Bottom };

struct HintCardDef {
    HintSide side = HintSide::Top;
    float margin = 260.0f;  // UI units from that edge of the safe area to the card's near edge
    // The same in a window wider than tall, where the card fits beside a corner's HUD; negative: `margin`.
    float wideMargin = -1.0f;
    float width = 940.0f;
    float height = 300.0f;
    float fontSize = 54.0f;    // the hint's; the continue line's is fixed
    float armSeconds = 0.15f;  // real time after showing before a press dismisses
};

class HintCard final : public engine::Component, public engine::PointerDownHandler {
public:
    struct Parts {
        engine::Node& card;
        engine::Label& text;
        engine::Label& continueText;
    };
    HintCard(const HintCardDef& def, const Parts& parts);

    engine::Event<> OnDismissEvent;

    // Shows the hint (activating the catcher); the continue line follows the device in hand.
    void Show(std::string_view text);
    void Hide();
    bool Shown() const;

    engine::Node& Card() const { return *_card; }
    engine::Label& Text() const { return *_text; }
    engine::Label& ContinueText() const { return *_continueText; }

    void OnEnable() override;
    void Update() override;
    void OnPointerDown(const engine::PointerData& data) override;

private:
    void Dismiss();

    HintCardDef _def;
    engine::Ref<engine::Node> _card;
    engine::Ref<engine::Label> _text;
    engine::Ref<engine::Label> _continueText;
    double _shownAt = 0.0;  // real time of the last showing, set when the catcher is enabled
};

// The catcher "Hint" (stretched over `safe`, hidden) with its card; the card's side and margin as given.
HintCard& BuildHintCard(engine::Node& safe, const HintCardDef& def = {});

}  // namespace UI
