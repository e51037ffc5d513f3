/*
 * Builds the HUD of the Run game and connects it to the game's objects, in two calls. BuildRunHud
 * creates the canvas, the tap area and the widgets, and returns pointers to them in a RunHud.
 * WireRunScene takes that HUD together with the player, score, life and tutorial objects, and adds
 * the components that need both sides. Game events then reach the HUD and each other through
 * RunSceneLinks, which keeps the subscriptions, while DoublerIndicator polls the score instead.
 * ProjectToLayer turns a world position into the units of a HUD layer.
 */
#include "game/scenes/run/run_hud.h"
#include "game/ui/pause_keys.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/camera_shake.h"
#include "engine/render/particle_burst.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/pointer.h"
#include "engine/ui/safe_area_rect.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "game/audio/button_click_sound_component.h"
#include "game/games/run/character_life_controller.h"
#include "game/games/run/character_movement_controller.h"
#include "game/games/run/player_entity.h"
#include "game/games/run/score_controller.h"
#include "game/games/run/tutorial.h"
#include "game/localisation/localization_manager.h"
#include "game/localisation/phrase.h"
#include "game/scenes/hud_anchor.h"
#include "game/shared/palette.h"
#include "game/ui/hint_card.h"
#include "game/ui/tap_input.h"

#include <algorithm>
#include <string>

namespace scenes {
namespace {

using engine::Node;
using engine::Rgb;
namespace build = engine::build;
namespace palette = UI::Palette;
using Localisation::LocalizationManager;

constexpr int kFloatingLabels = 4;
constexpr engine::Color kDoublerGold = Rgb(0xffc62e);

// A tap (a press where the HUD does not cover, Space, Enter or an arrow key) switches lanes.
class LaneTaps final : public engine::Component {
public:
    LaneTaps(UI::TapInput& tap, Games::Run::PlayerEntity& player) : _tap(tap), _player(player) {}
    void OnEnable() override {
        _onTap = _tap->OnTapEvent.Add([this] {
            if (_player) {
                _player->InputTap();
            }
        });
    }
    void OnDisable() override { _onTap.Reset(); }

private:
    engine::Ref<UI::TapInput> _tap;
    engine::Ref<Games::Run::PlayerEntity> _player;
    engine::Subscription _onTap;
};

// Shows the x2 pill while the doubler runs, its bar shrinking with the time left.
class DoublerIndicator final : public engine::Component {
public:
    // fullSeconds is the time left that fills the bar; WireRunScene passes 5.
    DoublerIndicator(Games::Run::ScoreController& score, Node& pill, Node& bar, float fullSeconds)
        : _score(score), _pill(pill), _bar(bar), _full(fullSeconds) {}
    void Update() override {
        const bool on = _score->ScorePickupActive();
        if (_pill->ActiveSelf() != on) {
            _pill->SetActive(on);
        }
        if (on) {
            // With 2 of 5 seconds left k is 0.4. The clamp keeps the bar within its track if the
            // timer exceeds the full time or falls below zero.
            const float k = std::clamp(_score->ScorePickupTimer() / _full, 0.0f, 1.0f);
            _bar->SetLocalScale({k, 1.0f, 1.0f});
        }
    }

private:
    engine::Ref<Games::Run::ScoreController> _score;
    engine::Ref<Node> _pill;
    engine::Ref<Node> _bar;
    float _full;
};

// The connections an editor makes between the scene's objects, held for the scene's life.
class RunSceneLinks final : public engine::Component {
public:
    explicit RunSceneLinks(const RunLinks& links) : _links(links) {}

    void Awake() override {
        // The handlers capture the objects these references name, not the local names, so they
        // stay usable after Awake returns. Those objects have to live as long as _subs.
        auto& life = _links.life;
        auto& movement = _links.movement;
        auto& score = _links.score;
        auto& game = _links.game;
        auto& tutorial = _links.tutorial;
        const RunHud& hud = _links.hud;
        _subs.push_back(life.OnPlayerDeadEvent.Add([&movement] { movement.Kill(); }));
        _subs.push_back(life.OnPlayerRevivedEvent.Add([&movement] { movement.Revive(); }));
        _subs.push_back(life.OnEnemyKilledEvent.Add([&score] { score.EnemyKilled(); }));
        _subs.push_back(hud.pauseButton->OnClick.Add([&game] { game.Pause(); }));
        // The tutorial and the card take turns: a new objective shows its hint, dismissing the
        // hint reports the objective as complete, and the completed event hides the card, ending
        // the tutorial once there is no further objective to show.
        _subs.push_back(tutorial.OnNewTutorialObjectiveEvent.Add([this](int index) { ShowHint(index); }));
        _subs.push_back(hud.hint->OnDismissEvent.Add([&tutorial] { tutorial.TutorialObjectiveComplete(); }));
        _subs.push_back(tutorial.OnTutorialObjectiveCompletedEvent.Add([this, &tutorial](int) {
            _links.hud.hint->Hide();
            if (tutorial.AllObjectivesShown()) {
                tutorial.EndTutorial();
            }
        }));
        // Effects: sparks where a hazard breaks, a shake on a lost life.
        Node& runner = _links.player.GetNode();
        _sparks = runner.GetComponent<engine::ParticleBurst>();
        _subs.push_back(life.OnEnemyKilledEvent.Add([this] {
            if (_sparks) {
                _sparks->Emit(18, {0.0f, 0.8f, 0.0f});
            }
        }));
        _subs.push_back(life.OnGetHit.Add([] {
            // Looked up on each hit; a scene without the rig, or a camera without the shake, goes
            // on without the effect.
            if (Node* camera = engine::Scenes::FindNode("CameraRig/MainCamera")) {
                if (auto* shake = camera->GetComponent<engine::CameraShake>()) {
                    shake->ShakeOnce(0.35f, 10.0f, 0.05f, 0.45f);
                }
            }
        }));
        hud.hint->Hide();
    }
    // Dropped on destroy rather than on disable, so the links hold while the node is inactive.
    void OnDestroy() override { _subs.clear(); }

private:
    void ShowHint(int index) {
        // The first hint names the controls of the device in hand.
        const EPhrase first = UI::TapInput::Wording(EPhrase::RunTutorial1, EPhrase::RunTutorial1Desktop);
        const EPhrase hints[] = {first, EPhrase::RunTutorial2, EPhrase::RunTutorial3, EPhrase::RunTutorial4,
                                 EPhrase::RunTutorial5};
        // The index is held to the five hints: -1 shows the first and 7 the last, and neither
        // reads outside the array.
        const auto i = static_cast<std::size_t>(std::clamp(index, 0, 4));
        _links.hud.hint->Show(LocalizationManager::PhraseText(hints[i]));
    }

    RunLinks _links;
    engine::Ref<engine::ParticleBurst> _sparks;
    std::vector<engine::Subscription> _subs;
};

Node& Stretched(Node& parent, const char* name) {
    Node& node = parent.AddChild(name);
    node.AddComponent<engine::UiRect>().Stretch();
    return node;
}

// Fills in the HUD pointers for the score, lives, pause button and doubler. Boxes are given in
// mock-up units and re-anchored at the end, once the nodes exist.
void BuildTopBar(Node& safe, RunHud& hud) {
    Node& scoreCard = build::Box(safe, "ScoreCard", {40, 1700, 420, 1860});
    build::Rounded(scoreCard, 48.0f, palette::kCard);
    build::Text(build::Box(scoreCard, "Caption", {34, 104, 346, 146}), LocalizationManager::GetPhrase(EPhrase::PauseScore), 30.0f,
                palette::kMuted, engine::FontFace::Bold);
    hud.score =
        &build::Text(build::Box(scoreCard, "Score", {34, 14, 346, 110}), "0", 76.0f, palette::kInk, engine::FontFace::Bold);

    Node& livesCard = build::Box(safe, "LivesCard", {600, 1740, 830, 1860});
    build::Rounded(livesCard, 44.0f, palette::kCard);
    build::Text(build::Box(livesCard, "Heart", {20, 12, 110, 108}), "\u2665", 72.0f, palette::kCoral, engine::FontFace::Bold,
                engine::HAlign::Center);
    hud.lives =
        &build::Text(build::Box(livesCard, "Lives", {105, 12, 215, 108}), "x3", 58.0f, palette::kInk, engine::FontFace::Bold);

    hud.pauseButton = &build::PushButton(safe, "Pause", "II", {880, 1740, 1040, 1860}, palette::kSky, palette::kWhite);
    hud.pauseButton->GetNode().AddComponent<Audio::ButtonClickSoundComponent>();
    UI::AddPauseKeys(safe, *hud.pauseButton);

    Node& doubler = build::Box(safe, "Doubler", {40, 1570, 300, 1680});
    build::Rounded(doubler, 44.0f, kDoublerGold);
    build::Text(build::Box(doubler, "Label", {20, 26, 240, 104}), "x2", 64.0f, palette::kWhite, engine::FontFace::Bold,
                engine::HAlign::Center);
    Node& track = build::Box(doubler, "Track", {30, 10, 230, 24});
    build::Rounded(track, 7.0f, Rgb(0xffffff, 0.45f));
    Node& bar = track.AddChild("Bar");
    auto& barRect = bar.AddComponent<engine::UiRect>();
    barRect.Stretch();
    // With the pivot on the left edge, the indicator's x scale shrinks the bar towards the left:
    // at 0.4 the 200-unit track shows 80 units from its left end.
    barRect.SetPivot({0.0f, 0.5f});
    build::Rounded(bar, 7.0f, palette::kWhite);
    hud.doubler = &doubler;
    hud.doublerBar = &bar;
    // The score and the doubler keep to the top-left corner, lives and pause to the top-right.
    for (const char* name : {"ScoreCard", "Doubler"}) {
        // The score card, with its left at 40 and its top at 1860, stays 40 from the left edge and
        // 60 below the top one.
        PinTo(*safe.Find(name), {0.0f, 1.0f});
    }
    // Find's result is dereferenced at once, so all three names have to exist under safe by now.
    // PauseLip gets the same anchor as Pause, so the two stay lined up.
    for (const char* name : {"LivesCard", "PauseLip", "Pause"}) {
        PinTo(*safe.Find(name), {1.0f, 1.0f});
    }
}

void BuildFloatingTexts(Node& safe, RunHud& hud) {
    hud.floatingLayer = &Stretched(safe, "FloatingTexts");
    for (int i = 0; i < kFloatingLabels; ++i) {
        Node& holder = hud.floatingLayer->AddChild("Text" + std::to_string(i));
        // Anchored at the layer's middle, which is the origin of the offsets ProjectToLayer
        // returns.
        holder.AddComponent<engine::UiRect>().Place({0.5f, 0.5f}, {300.0f, 100.0f});
        Node& labelNode = build::Box(holder, "Label", {0, 0, 300, 100});
        engine::Label& label = build::Text(labelNode, "+1", 72.0f, palette::kInk, engine::FontFace::Bold, engine::HAlign::Center);
        // A label must not swallow a press meant for the tap area beneath it.
        label.SetRaycastTarget(false);
        // Ink, not white: the road and the sky are pale.
        hud.floatingTexts.emplace_back(holder.AddComponent<Utils::FloatingText>(label, labelNode, 0.6f, palette::kInk));
    }
}

// What the hints describe comes down the road from the top of the screen to the runner in its lower
// half: hints sit at the bottom, over the road already run.
void BuildHint(Node& safe, RunHud& hud) {
    hud.hint = &UI::BuildHintCard(safe, {.side = UI::HintSide::Bottom, .margin = 50.0f, .wideMargin = 16.0f, .height = 280.0f});
}

}  // namespace

RunHud BuildRunHud(engine::Scene& scene) {
    RunHud hud;
    Node& canvasNode = scene.CreateNode("Canvas");
    canvasNode.AddComponent<engine::Canvas>();
    // The tap area is a child of the canvas and not of the safe area, so presses near the screen's
    // edges count too.
    Node& tap = Stretched(canvasNode, "TapArea");
    tap.AddComponent<engine::Image>().SetColor(engine::Color(0.0f));  // invisible, takes presses
    hud.tapArea = &tap;
    Node& safe = Stretched(canvasNode, "Safe");
    safe.AddComponent<engine::SafeAreaRect>();
    BuildFloatingTexts(safe, hud);
    BuildTopBar(safe, hud);
    BuildHint(safe, hud);
    return hud;
}

// Gives the position relative to the middle of the screen, in canvas units. On a 540 by 960 screen
// at canvas scale 0.5, the pixel (405, 240) is (135, 240) from the centre and becomes (270, 480).
glm::vec3 ProjectToLayer(const engine::Camera& camera, const engine::Node& layer, const glm::vec3& world) {
    const glm::vec2 screen = engine::Screen::Size();
    const glm::vec3 pixels = camera.WorldToScreen(world, screen);
    const auto* canvas = layer.GetComponentInParent<engine::Canvas>();
    const float scale = canvas ? canvas->Scale() : 1.0f;
    // Pixels count down from the top while the UI counts up, so y is subtracted the other way
    // round.
    const glm::vec2 fromCenter{pixels.x - screen.x * 0.5f, screen.y * 0.5f - pixels.y};
    return {fromCenter.x / scale, fromCenter.y / scale, 0.0f};
}

// TapInput is added first because LaneTaps listens to it, and the particle burst before
// RunSceneLinks, which looks it up in Awake. Call it once per scene, after BuildRunHud has filled
// the pointers in links.hud; a second call would add the components and subscriptions again.
void WireRunScene(engine::Scene& scene, const RunLinks& links) {
    auto& tap = links.hud.tapArea->AddComponent<UI::TapInput>(std::vector{engine::Key::Left, engine::Key::Right});
    links.hud.tapArea->AddComponent<LaneTaps>(tap, links.player);
    Node& runner = links.player.GetNode();
    // A broken hazard emits 18 sparks, so the pool of 36 holds two bursts at once, each gone after
    // at most 0.6 seconds.
    runner.AddComponent<engine::ParticleBurst>(engine::ParticleBurstSettings{.poolSize = 36,
                                                                             .primitive = engine::Primitive::RoundedBox,
                                                                             .color = Rgb(0xffd35c),
                                                                             .speedMin = 3.0f,
                                                                             .speedMax = 6.0f,
                                                                             .spreadDegrees = 70.0f,
                                                                             .lifetimeMin = 0.35f,
                                                                             .lifetimeMax = 0.6f,
                                                                             .startScale = 0.22f,
                                                                             .endScale = 0.02f});
    links.hud.doubler->AddComponent<DoublerIndicator>(links.score, *links.hud.doubler, *links.hud.doublerBar, 5.0f);
    scene.CreateNode("RunLinks").AddComponent<RunSceneLinks>(links);
}

}  // namespace scenes
