/*
 * Builds and runs the three panels that close or halt a round: an offer to revive, the rewards,
 * and the pause. Create makes the panels hidden and hands their nodes to the component, which
 * shows them on request and listens to their buttons while enabled. Declining the revive leads to
 * the rewards, and collecting there reports the game, pays the coins and loads the main scene.
 * Initialise supplies the counters the figures are read from; without them score and zone count as
 * zero.
 */
#include "game/games/futuretwist/end_of_game_stand_in.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "game/games/shared/score_counters.h"
#include "game/localisation/localization_manager.h"
#include "game/saves/user_data_manager.h"
#include "game/services/analytics_manager.h"
#include "game/ui/ui_palette.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace FutureTwist {

namespace {
namespace build = engine::build;
namespace Palette = UI::Palette;
using Localisation::LocalizationManager;

// A dimmed screen with a card in the middle; the dim takes every tap.
engine::Node& Panel(engine::Node& parent, std::string name, glm::vec2 size, engine::Node*& card) {
    // The root is returned for showing and hiding, while the card comes back through the reference
    // for the caller to fill. The panel starts hidden.
    engine::Node& root = parent.AddChild(std::move(name));
    root.AddComponent<engine::UiRect>().Stretch();
    root.AddComponent<engine::Image>().SetColor(Palette::kBackdrop);
    card = &root.AddChild("Card");
    card->AddComponent<engine::UiRect>().Place({0.5f, 0.5f}, size);
    build::Rounded(*card, 48.0f, Palette::kPanel);
    root.SetActive(false);
    return root;
}

// A box gives two corners inside the card: x from 40 to 780 on a card 820 wide leaves a margin of
// 40 on either side.
engine::Label& Title(engine::Node& card, std::string text, glm::vec4 box, float size = 58.0f) {
    return build::Text(build::Box(card, "Title", box), std::move(text), size, Palette::kInk, engine::FontFace::Bold,
                       engine::HAlign::Center);
}
}  // namespace

EndOfGameStandIn& EndOfGameStandIn::Create(engine::Node& parent) {
    engine::Node& holder = parent.AddChild("EndOfGame");
    holder.AddComponent<engine::UiRect>().Stretch();
    Panels p;
    // One pointer serves all three panels in turn, so each card must be filled before the next
    // Panel call moves it on.
    engine::Node* card = nullptr;

    p.restart = &Panel(holder, "RestartPanel", {820, 520}, card);
    Title(*card, LocalizationManager::GetPhrase(EPhrase::OneMoreTry), {40, 380, 780, 470});
    build::Text(build::Box(*card, "Body", {60, 280, 760, 360}), LocalizationManager::GetPhrase(EPhrase::RevivePopupBodyText),
                36.0f, Palette::kMuted, engine::FontFace::Regular, engine::HAlign::Center);
    p.revive = &build::PushButton(*card, "Revive", LocalizationManager::GetPhrase(EPhrase::Yeah), {60, 60, 390, 200},
                                  Palette::kMint, Palette::kWhite);
    p.decline = &build::PushButton(*card, "Decline", LocalizationManager::GetPhrase(EPhrase::NoWay), {430, 60, 760, 200},
                                   Palette::kCoral, Palette::kWhite);

    p.rewards = &Panel(holder, "RewardsPanel", {820, 620}, card);
    Title(*card, LocalizationManager::GetPhrase(EPhrase::RewardPopupTitle), {40, 490, 780, 580});
    // Empty until ShowRewardsPopup writes the score, as is the coin amount below.
    p.scored = &build::Text(build::Box(*card, "Scored", {60, 390, 760, 470}), "", 44.0f, Palette::kInk, engine::FontFace::Regular,
                            engine::HAlign::Center);
    engine::Node& coinChip = build::Box(*card, "Coins", {210, 260, 610, 360});
    build::Rounded(coinChip, 40.0f, Palette::kSun);
    p.coins = &build::Text(build::Box(coinChip, "Amount", {20, 10, 380, 90}), "", 46.0f, engine::Rgb(0x8a5a00),
                           engine::FontFace::Bold, engine::HAlign::Center);
    p.collect = &build::PushButton(*card, "Collect", LocalizationManager::GetPhrase(EPhrase::Collect), {210, 60, 610, 200},
                                   Palette::kCoral, Palette::kWhite);

    p.pause = &Panel(holder, "PausePanel", {700, 420}, card);
    Title(*card, LocalizationManager::GetPhrase(EPhrase::PauseTitle), {40, 290, 660, 380});
    p.resume = &build::PushButton(*card, "Resume", LocalizationManager::GetPhrase(EPhrase::TapToContinue), {120, 60, 580, 200},
                                  Palette::kSky, Palette::kWhite);
    // The component is added last because it copies these pointers, and OnEnable uses the buttons
    // without testing them.
    return holder.AddComponent<EndOfGameStandIn>(p);
}

EndOfGameStandIn::EndOfGameStandIn(const Panels& p)
    : _restart(p.restart),
      _rewards(p.rewards),
      _pause(p.pause),
      _revive(p.revive),
      _decline(p.decline),
      _collect(p.collect),
      _resume(p.resume),
      _scored(p.scored),
      _coins(p.coins) {}

// The counters are borrowed, not owned, and are read when a popup opens or the reward is
// collected, so they must live as long as this object. Either may be null.
void EndOfGameStandIn::Initialise(EMiniGame game, const Games::IScoreCounter* score, const Games::IZoneCounter* zone) {
    _game = game;
    _score = score;
    _zone = zone;
}

void EndOfGameStandIn::OnEnable() {
    // The revive stands for a fully watched video until rewarded videos reach this game.
    _onRevive = _revive->OnClick.Add([this] {
        // Hidden before the event is raised, so listeners already find ShowingRestart false.
        _restart->SetActive(false);
        OnReviveEvent.Raise();
    });
    _onDecline = _decline->OnClick.Add([this] { ShowRewardsPopup(); });
    _onCollect = _collect->OnClick.Add([this] { Collect(); });
    _onResume = _resume->OnClick.Add([this] {
        _pause->SetActive(false);
        // Sets normal speed outright and does not bring back a scale that was in force before the
        // pause.
        engine::Time::SetTimeScale(1.0f);
    });
}

// The handlers hold this object, so they are dropped while it is disabled and OnEnable adds a
// fresh set.
void EndOfGameStandIn::OnDisable() {
    _onRevive.Reset();
    _onDecline.Reset();
    _onCollect.Reset();
    _onResume.Reset();
}

// A score of 0 or 7 pays 10 coins and 250 pays 250. The upper bound of one billion keeps the
// result within an int.
int EndOfGameStandIn::Coins() const {
    const std::int64_t score = _score ? _score->ScoreCount() : 0;
    return static_cast<int>(std::clamp<std::int64_t>(score, 10, 1'000'000'000));
}

// Reads the panel's own flag, so it can be true while a parent is hidden.
bool EndOfGameStandIn::ShowingRestart() const { return _restart && _restart->ActiveSelf(); }
bool EndOfGameStandIn::ShowingRewards() const { return _rewards && _rewards->ActiveSelf(); }

void EndOfGameStandIn::ShowRestartPopup() { _restart->SetActive(true); }

// Also reached from the decline button, hence hiding the restart panel. Both texts are written
// before the panel appears. The score is shown as it is and the coins after the minimum, so a
// score of 3 reads 3 with +10 beneath it.
void EndOfGameStandIn::ShowRewardsPopup() {
    _restart->SetActive(false);
    _scored->SetText(fmt::format("{} {}", LocalizationManager::GetPhrase(EPhrase::YouScored), _score ? _score->ScoreCount() : 0));
    _coins->SetText(fmt::format("+{}", Coins()));
    _rewards->SetActive(true);
}

void EndOfGameStandIn::ShowPausePopup() {
    _pause->SetActive(true);
    // Stays at zero until the resume button is pressed; hiding the panel in another way would
    // leave the game halted.
    engine::Time::SetTimeScale(0.0f);
}

void EndOfGameStandIn::Collect() {
    if (_collected) {
        return;  // one payout, however often the button is pressed before the scene goes
    }
    // Set before anything is paid and never cleared, so one instance pays once.
    _collected = true;
    // Worked out as in the popup, so the payout matches the amount shown as long as the score has
    // not changed. The report below takes the score itself, without the minimum.
    const int coins = Coins();
    AnalyticsManager::MiniGameComplete(std::string(ToString(_game)), static_cast<int>(_score ? _score->ScoreCount() : 0),
                                       _zone ? _zone->ZoneCount() : 0);
    PlayerSavesResource::UserDataManager::AddCoin(coins);
    // Comes last, once the report and the coins have been handed over.
    engine::Scenes::Load("MainScene");
}

}  // namespace FutureTwist
