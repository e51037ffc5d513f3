/*
 * Puts a score card and a pause button over the backdrop and adds a component that plays through
 * the end-of-game flow. Its Update raises the score to a limit, halts and opens the restart popup;
 * the flow's revive event sets it going again towards a second limit, where the rewards popup
 * opens instead. The component also serves as the score and zone counter that the flow is given.
 */
#include "game/scenes/end_of_game_gallery.h"

#include "game/saves/user_data_manager.h"
#include "game/scenes/backdrop.h"
#include "game/shared/palette.h"
#include "game/ui/end_of_game_flow.h"
#include "game/ui/when_clicked.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <string>

namespace scenes {
namespace {

namespace build = engine::build;
namespace palette = UI::Palette;

// A game that plays itself: the score climbs in game time (so it stops under the pause popup and
// the video) until the character "dies".
class GalleryGame final : public engine::Component, public Games::IScoreCounter, public Games::IZoneCounter {
public:
    // At normal time scale the first death comes after 2 seconds (100 / 50) and the second after 3
    // more seconds of play (150 / 50).
    static constexpr double kPointsPerSecond = 50.0;
    static constexpr std::int64_t kFirstDeath = 100;
    static constexpr std::int64_t kSecondDeath = 250;

    explicit GalleryGame(engine::Label& scoreText) : _scoreText(scoreText) {}

    std::int64_t ScoreCount() const override { return static_cast<std::int64_t>(_score); }
    // Zones are 100 points wide and start at 1: a score of 99 is zone 1, 100 is zone 2 and 250 is
    // zone 3.
    int ZoneCount() const override { return 1 + static_cast<int>(_score / 100.0); }
    UI::Popups::EndOfGameFlow& Helper() { return _endOfGameFlow; }

    void Start() override {
        _endOfGameFlow.Initialise(PlayerSavesResource::UserDataManager::UserSelectedGame(), *this, *this);
        _onRevive = _endOfGameFlow.OnReviveEvent.Add([this] {
            _revived = true;
            _playing = true;
        });
    }

    void Update() override {
        if (_playing) {
            _score += kPointsPerSecond * engine::Time::DeltaTime();
            const std::int64_t deathAt = _revived ? kSecondDeath : kFirstDeath;
            if (ScoreCount() >= deathAt) {
                // A frame can step past the limit, say from 99 to 104; the score is set back so
                // that it stands at exactly 100 and play resumes from there.
                _score = static_cast<double>(deathAt);
                // Cleared before the popup call, so a death is reported once and a revive raised
                // inside that call would not be undone.
                _playing = false;
                if (_revived) {
                    _endOfGameFlow.ShowRewardsPopup();
                } else {
                    _endOfGameFlow.ShowRestartPopup();
                }
            }
        }
        if (_scoreText) _scoreText->SetText(std::to_string(ScoreCount()));
    }

private:
    UI::Popups::EndOfGameFlow _endOfGameFlow;
    // Declared after the flow, so it is destroyed before it; its callback holds `this`.
    engine::Subscription _onRevive;
    engine::Ref<engine::Label> _scoreText;
    double _score = 0.0;
    bool _playing = true;
    bool _revived = false;  // set by OnReviveEvent: the next death ends the game
};

}  // namespace

void BuildEndOfGameGallery(engine::Scene& scene) {
    engine::Node& safe = BuildBackdrop(scene);
    engine::Node& hud = safe.AddChild("Hud");
    hud.AddComponent<engine::UiRect>().Stretch();
    engine::Node& scoreCard = hud.AddChild("Score");
    scoreCard.AddComponent<engine::UiRect>().Place({0.5f, 1.0f}, {400.0f, 180.0f}, {0.0f, -40.0f});
    build::Rounded(scoreCard, 56.0f, palette::kCard);
    engine::Label& score = build::Text(build::Box(scoreCard, "Text", {20, 10, 380, 170}), "0", 110.0f, palette::kInk,
                                       engine::FontFace::Bold, engine::HAlign::Center);
    engine::Node& corner = hud.AddChild("Corner");
    corner.AddComponent<engine::UiRect>().Place({1.0f, 1.0f}, {160.0f, 160.0f}, {-40.0f, -50.0f});
    engine::Button& pause = build::PushButton(corner, "Pause", "II", {0, 0, 160, 160}, palette::kSky, palette::kWhite);
    auto& game = scene.CreateNode("GalleryGame").AddComponent<GalleryGame>(score);
    // The button and the game sit on separate nodes, so the click holds a Ref and tests it before
    // use.
    UI::WhenClicked(pause, [ref = engine::Ref<GalleryGame>(game)] {
        if (ref) ref->Helper().ShowPausePopup();
    });
}

}  // namespace scenes
