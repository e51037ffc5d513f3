#pragma once
// The plain end of a StackJump game: a revive offer, then the score and its coins with a Collect
// button. TODO(issue 15): the shared end-of-game flow (PopupsHelper, the revive video and the
// rewards popup) replaces it.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

#include <cstdint>
#include <functional>

namespace engine {
class Button;
class Label;
class Node;
}  // namespace engine

namespace StackJump {

class ResultsPanel final : public engine::Component {
public:
    struct Parts {
        engine::Node* dim = nullptr;     // darkens the game behind either panel
        engine::Node* revive = nullptr;  // the offer, with its two buttons
        engine::Button* reviveButton = nullptr;
        engine::Button* declineButton = nullptr;
        engine::Node* results = nullptr;  // score, coins and Collect
        engine::Label* scoreText = nullptr;
        engine::Label* coinsText = nullptr;
        engine::Button* collectButton = nullptr;
    };

    explicit ResultsPanel(const Parts& parts);

    // The coins a score pays: max(10, score).
    static std::int32_t CoinsFor(std::int64_t score);

    void OfferRevive(std::function<void()> onRevive, std::function<void()> onDecline);
    void ShowResults(std::int64_t score, std::function<void(std::int32_t coins)> onCollect);
    void HideAll();

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Node> _dim;
    engine::Ref<engine::Node> _revive;
    engine::Ref<engine::Button> _reviveButton;
    engine::Ref<engine::Button> _declineButton;
    engine::Ref<engine::Node> _results;
    engine::Ref<engine::Label> _scoreText;
    engine::Ref<engine::Label> _coinsText;
    engine::Ref<engine::Button> _collectButton;
    std::function<void()> _onRevive;
    std::function<void()> _onDecline;
    std::function<void(std::int32_t)> _onCollect;
    std::int32_t _coins = 0;
    bool _paid = false;  // one payout per game, however often Collect is pressed
    engine::Subscription _clicks[3];
};

}  // namespace StackJump
