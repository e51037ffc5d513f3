#pragma once
// The end of a FutureTwist run until the shared end-of-game flow takes its place: plain panels for
// "one more try?" (a revive), the results with the payout, and pause. The level hub calls only the
// operations below, which the shared flow offers under the same names.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/shared/types.h"

namespace engine {
class Button;
class Label;
class Node;
}  // namespace engine
namespace Games {
class IScoreCounter;
class IZoneCounter;
}  // namespace Games

namespace FutureTwist {

class EndOfGameStandIn final : public engine::Component {
public:
    // Builds the panels (hidden) under `parent`, a UI node stretched over the screen.
    static EndOfGameStandIn& Create(engine::Node& parent);

    void Initialise(EMiniGame game, const Games::IScoreCounter* score, const Games::IZoneCounter* zone);
    engine::Event<> OnReviveEvent;
    void ShowRestartPopup();
    void ShowRewardsPopup();
    void ShowPausePopup();

    // Coins the results pay: max(10, score).
    int Coins() const;
    bool ShowingRestart() const;
    bool ShowingRewards() const;

    void OnEnable() override;
    void OnDisable() override;

    struct Panels {
        engine::Node* restart = nullptr;
        engine::Button* revive = nullptr;
        engine::Button* decline = nullptr;
        engine::Node* rewards = nullptr;
        engine::Label* scored = nullptr;
        engine::Label* coins = nullptr;
        engine::Button* collect = nullptr;
        engine::Node* pause = nullptr;
        engine::Button* resume = nullptr;
    };
    explicit EndOfGameStandIn(const Panels& panels);

private:
    void Collect();

    engine::Ref<engine::Node> _restart, _rewards, _pause;
    engine::Ref<engine::Button> _revive, _decline, _collect, _resume;
    engine::Ref<engine::Label> _scored, _coins;
    EMiniGame _game = EMiniGame::None;
    const Games::IScoreCounter* _score = nullptr;  // the scene's keepers, which live as long as this
    const Games::IZoneCounter* _zone = nullptr;
    bool _collected = false;
    engine::Subscription _onRevive, _onDecline, _onCollect, _onResume;
};

}  // namespace FutureTwist
