#include "game/scenes/stackjump/stackjump_scene.h"

#include "engine/anim/smooth_damp.h"
#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/camera_shake.h"
#include "engine/render/light_environment.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/renderer.h"
#include "engine/storage/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/pointer.h"
#include "engine/ui/safe_area_rect.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "game/audio/button_click_sound_component.h"
#include "game/games/stackjump/background_gradient.h"
#include "game/games/stackjump/block_movement.h"
#include "game/games/stackjump/block_spawner.h"
#include "game/games/stackjump/blocks_controller.h"
#include "game/games/stackjump/contact_checks.h"
#include "game/games/stackjump/game_controller.h"
#include "game/games/stackjump/jump_logic.h"
#include "game/games/stackjump/player_controller.h"
#include "game/games/stackjump/points_pickup.h"
#include "game/games/stackjump/ragdoll_logic.h"
#include "game/games/stackjump/score_controller.h"
#include "game/games/stackjump/score_ui.h"
#include "game/games/stackjump/tutorial.h"
#include "game/localisation/localization_manager.h"
#include "game/scenes/hud_anchor.h"
#include "game/scenes/scene_shapes.h"
#include "game/shared/palette.h"
#include "game/ui/hint_card.h"
#include "game/ui/pause_keys.h"
#include "game/ui/tap_input.h"
#include "game/utils/floating_text.h"
#include "game/utils/floating_text_controller.h"
#include "game/utils/trigger_collider_wrapper.h"

#include <fmt/format.h>

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <string>
#include <vector>

namespace scenes {
namespace {

using engine::Color;
using engine::Node;
using engine::Primitive;
using engine::Rgb;
namespace build = engine::build;
namespace Palette = UI::Palette;
using Localisation::LocalizationManager;

// The floating "+N": a deep ink that reads on every pale backdrop colour.
constexpr Color kFloatingInk = Rgb(0x3a3357);

// Physics layers: blocks meet the character's feet and body and the tutorial's volume; pickups
// meet only the character's collector; nothing else meets anything.
enum Layer : int { kBlocks = 8, kFeet = 9, kBody = 10, kPickups = 11, kTutorialVolume = 12, kCollector = 13 };

void SetUpLayers() {
    auto* world = engine::App::Current().GetSubsystem<engine::PhysicsWorld>();
    if (world == nullptr) {
        return;
    }
    constexpr std::array<int, 6> layers{kBlocks, kFeet, kBody, kPickups, kTutorialVolume, kCollector};
    for (const int a : layers) {
        world->SetLayersCollide(a, 0, false);
        for (const int b : layers) {
            world->SetLayersCollide(a, b, false);
        }
    }
    world->SetLayersCollide(kBlocks, kFeet, true);
    world->SetLayersCollide(kBlocks, kBody, true);
    world->SetLayersCollide(kBlocks, kTutorialVolume, true);
    world->SetLayersCollide(kPickups, kCollector, true);
}

// Sizes the triggers are measured against: a block is 1 high, its top face kBlockWidth square.
constexpr float kBlockWidth = 1.6f;
constexpr float kFeetHalfWidth = 0.25f;
constexpr float kStartingDistance = 7.5f;
constexpr float kTutorialBlockSpeed = 3.0f;

// One block look: a body, a cap of another colour and a row of studs, so stacked blocks read apart.
struct BlockLook {
    const char* name;
    Color body;
    Color cap;
    Color stud;
};

// Three zone collections of two looks each; the backdrop's zone picks the collection.
constexpr std::array<std::array<BlockLook, 2>, 3> kBlockLooks{{
    {{{"Candy/Pink", Rgb(0xff9ec7), Rgb(0xfff0f6), Rgb(0xff6fa8)}, {"Candy/Mint", Rgb(0x8fe3c0), Rgb(0xeafff6), Rgb(0x4cc79b)}}},
    {{{"Sky/Blue", Rgb(0x8cc4ff), Rgb(0xeef6ff), Rgb(0x5a9cf0)}, {"Sky/Lilac", Rgb(0xc6a8ff), Rgb(0xf5efff), Rgb(0x9a78ec)}}},
    {{{"Sunset/Peach", Rgb(0xffb38a), Rgb(0xfff3ea), Rgb(0xff8a5c)},
      {"Sunset/Lemon", Rgb(0xffe07a), Rgb(0xfffbe8), Rgb(0xf5b83d)}}},
}};

std::string BlockPath(const BlockLook& look) { return fmt::format("StackJump/Blocks/{}", look.name); }

Node& BuildBlock(Node& parent, const BlockLook& look) {
    Node& block = parent.AddChild("Block");
    Node& moving = block.AddChild("Moving");
    // The moving part's origin is the block's bottom centre, so a block at level k spans [k, k + 1].
    Shape(moving, "Body", Primitive::RoundedBox, {0.0f, 0.45f, 0.0f}, {kBlockWidth, 0.9f, kBlockWidth}, look.body);
    Shape(moving, "Cap", Primitive::RoundedBox, {0.0f, 0.93f, 0.0f}, {kBlockWidth - 0.02f, 0.14f, kBlockWidth - 0.02f}, look.cap);
    for (int i = -1; i <= 1; ++i) {
        Shape(moving, "Stud", Primitive::Sphere, {0.5f * static_cast<float>(i), 0.45f, -kBlockWidth * 0.5f}, glm::vec3(0.18f),
              look.stud);
    }
    moving.AddComponent<engine::RigidBody>(engine::RigidBodyDef{.useGravity = false, .kinematic = true});
    // A shade less than the block's height, so stacked blocks never touch each other's volume.
    moving.AddComponent<engine::Collider>(engine::BoxColliderDef{
        .size = {kBlockWidth, 0.96f, kBlockWidth}, .center = {0.0f, 0.5f, 0.0f}, .trigger = true, .layer = kBlocks});
    moving.AddComponent<Utils::TriggerColliderWrapper>();
    block.AddComponent<StackJump::BlockMovement>(moving, kStartingDistance);
    return block;
}

// A gold coin with a star's points, turning slowly: easy to tell from the blocks.
class Turn final : public engine::Component {
public:
    void Update() override { GetNode().Rotate({0.0f, 1.0f, 0.0f}, 120.0f * engine::Time::DeltaTime()); }
};

Node& BuildPickup(Node& parent) {
    Node& pickup = parent.AddChild("Pickup");
    Node& look = pickup.AddChild("Look");
    look.SetLocalPosition({0.0f, 0.45f, 0.0f});
    look.AddComponent<Turn>();
    Shape(look, "Coin", Primitive::Cylinder, glm::vec3(0.0f), {0.55f, 0.1f, 0.55f}, Rgb(0xffc83d))
        .SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    Shape(look, "Face", Primitive::Cylinder, {0.0f, 0.0f, -0.02f}, {0.38f, 0.12f, 0.38f}, Rgb(0xfff1a8))
        .SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    pickup.AddComponent<engine::Collider>(
        engine::SphereColliderDef{.radius = 0.35f, .center = {0.0f, 0.45f, 0.0f}, .trigger = true, .layer = kPickups});
    pickup.AddComponent<StackJump::PointsPickup>(0.5f);
    return pickup;
}

void RegisterTemplates() {
    for (const auto& zone : kBlockLooks) {
        for (const BlockLook& look : zone) {
            engine::Resources::RegisterTemplate(BlockPath(look),
                                                [&look](Node& parent) -> Node& { return BuildBlock(parent, look); });
        }
    }
    engine::Resources::RegisterTemplate(kPickupTemplate, [](Node& parent) -> Node& { return BuildPickup(parent); });
}

std::vector<StackJump::BlockSpawnCollections> BlockCollections() {
    std::vector<StackJump::BlockSpawnCollections> collections;
    for (const auto& zone : kBlockLooks) {
        StackJump::BlockSpawnCollections collection;
        for (const BlockLook& look : zone) {
            collection.BlockPrefabs.push_back(BlockPath(look));
        }
        collections.push_back(std::move(collection));
    }
    return collections;
}

// A pleasing arc: a quick rise, a flat top (where the apex is found) and a fall back to the start.
engine::AnimationCurve JumpCurve() {
    return engine::AnimationCurve(
        {{0.0f, 0.0f, 3.4f, 3.4f}, {0.42f, 1.0f, 0.0f, 0.0f}, {0.56f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -3.0f, -3.0f}});
}

// The camera rises with the tower: it follows the height the character last stood at, not the
// fling, so a death plays out in view.
class CameraRig final : public engine::Component {
public:
    CameraRig(StackJump::PlayerController& player, glm::vec3 offset) : _player(player), _offset(offset) {}
    void Start() override { _height = Target(); }
    void LateUpdate() override {
        _height = engine::SmoothDamp(_height, Target(), _velocity, 0.35f, engine::kUnlimitedSpeed, engine::Time::DeltaTime());
        GetNode().SetLocalPosition(_offset + glm::vec3(0.0f, _height, 0.0f));
    }

private:
    float Target() const { return _player ? _player->LastGroundCheck().y : _height; }

    engine::Ref<StackJump::PlayerController> _player;
    glm::vec3 _offset;
    float _height = 1.0f;
    float _velocity = 0.0f;
};

// A tap (a press on the screen behind the HUD, Space, Enter or W) jumps. A hint's own press only
// completes its objective: the player then jumps when the hint says, and the last objective ends the
// tutorial.
class JumpBindings final : public engine::Component {
public:
    static constexpr int kTutorialSteps = 3;

    JumpBindings(UI::TapInput& tap, UI::HintCard& hint, StackJump::PlayerController& player, StackJump::Tutorial& tutorial)
        : _tap(tap), _hint(hint), _player(player), _tutorial(tutorial) {}
    void OnEnable() override {
        _onTap = _tap->OnTapEvent.Add([this] {
            if (_player) {
                _player->Jump();
            }
        });
        _onDismiss = _hint->OnDismissEvent.Add([this] { CompleteObjective(); });
    }
    void OnDisable() override {
        _onTap.Reset();
        _onDismiss.Reset();
    }

private:
    void CompleteObjective() {
        if (!_tutorial || !_tutorial->GetNode().ActiveInTree() || !_tutorial->WaitingForObjective()) {
            return;
        }
        const bool last = _tutorial->TutorialStep() >= kTutorialSteps;
        _tutorial->TutorialObjectiveComplete();
        if (last) {
            _tutorial->TutorialOver();
        }
    }

    engine::Ref<UI::TapInput> _tap;
    engine::Ref<UI::HintCard> _hint;
    engine::Ref<StackJump::PlayerController> _player;
    engine::Ref<StackJump::Tutorial> _tutorial;
    engine::Subscription _onTap;
    engine::Subscription _onDismiss;
};

// A perfect stack flashes: a burst of confetti at the character's feet, a white flash over the
// screen and a "Perfect!" that pops and fades.
class PerfectStackFx final : public engine::Component {
public:
    PerfectStackFx(StackJump::ScoreController& score, StackJump::PlayerController& player, engine::ParticleBurst& burst,
                   engine::Image& flash, engine::Label& word)
        : _score(score), _player(player), _burst(burst), _flash(flash), _word(word) {}
    void Start() override {
        _flash->GetNode().SetActive(false);
        _word->GetNode().SetActive(false);
        _onCombo = _score->OnComboChangeEvent.Add([this](int combo) {
            if (combo > 0) {
                Play(combo);
            }
        });
    }
    void OnDestroy() override { _onCombo.Reset(); }
    void Update() override {
        if (_t < 0.0f) {
            return;
        }
        _t += engine::Time::DeltaTime();
        const float k = _t / kTime;
        if (k >= 1.0f) {
            _t = -1.0f;
            _flash->GetNode().SetActive(false);
            _word->GetNode().SetActive(false);
            return;
        }
        _flash->SetColor(Rgb(0xffffff, 0.45f * (1.0f - k) * (1.0f - k)));
        _word->SetColor(Color(_word->GetColor().r, _word->GetColor().g, _word->GetColor().b, 1.0f - k * k));
        const float pop = 1.0f + 0.35f * (1.0f - k) * (1.0f - k);
        _word->GetNode().SetLocalScale(glm::vec3(pop, pop, 1.0f));
    }

private:
    static constexpr float kTime = 0.6f;

    void Play(int combo) {
        const glm::vec3 feet = _player->GetNode().WorldPosition() - glm::vec3(0.0f, 1.0f, 0.0f);
        _burst->GetNode().SetWorldPosition(feet);
        _burst->Emit(static_cast<std::size_t>(24 + 6 * combo));
        _flash->GetNode().SetActive(true);
        _word->GetNode().SetActive(true);
        _t = 0.0f;
    }

    engine::Ref<StackJump::ScoreController> _score;
    engine::Ref<StackJump::PlayerController> _player;
    engine::Ref<engine::ParticleBurst> _burst;
    engine::Ref<engine::Image> _flash;
    engine::Ref<engine::Label> _word;
    engine::Subscription _onCombo;
    float _t = -1.0f;  // seconds into the flash; negative when none runs
};

// The death reads at a glance: the camera jolts as the block hits.
class DeathShake final : public engine::Component {
public:
    DeathShake(StackJump::PlayerController& player, engine::CameraShake& shake) : _player(player), _shake(shake) {}
    void OnEnable() override {
        _onDeath = _player->OnPlayerDeathEvent.Add([this] {
            if (_shake) {
                _shake->ShakeOnce(0.35f, 14.0f, 0.03f, 0.45f);
            }
        });
    }
    void OnDisable() override { _onDeath.Reset(); }

private:
    engine::Ref<StackJump::PlayerController> _player;
    engine::Ref<engine::CameraShake> _shake;
    engine::Subscription _onDeath;
};

// The tutorial's hints: each frozen objective shows its phrase until the press that completes it.
class TutorialHints final : public engine::Component {
public:
    TutorialHints(StackJump::Tutorial& tutorial, UI::HintCard& hint) : _tutorial(tutorial), _hint(hint) {}
    void Start() override {
        _hint->Hide();
        if (!_tutorial) {
            return;
        }
        _onObjective = _tutorial->OnNewTutorialObjectiveEvent.Add([this](int step) {
            // The first hint names the controls of the device in hand.
            const std::array<EPhrase, 3> hints{UI::TapInput::Wording(EPhrase::StackTutorial1, EPhrase::StackTutorial1Desktop),
                                               EPhrase::StackTutorial3, EPhrase::StackTutorial4};
            _hint->Show(LocalizationManager::PhraseText(hints[static_cast<std::size_t>(std::clamp(step, 1, 3) - 1)]));
        });
        _onDone = _tutorial->OnTutorialObjectiveCompletedEvent.Add([this] { _hint->Hide(); });
    }
    void OnDestroy() override {
        _onObjective.Reset();
        _onDone.Reset();
    }

private:
    engine::Ref<StackJump::Tutorial> _tutorial;
    engine::Ref<UI::HintCard> _hint;
    engine::Subscription _onObjective;
    engine::Subscription _onDone;
};

// "Get ready!" over the tower until the first block is sent.
class ReadyBanner final : public engine::Component {
public:
    ReadyBanner(StackJump::GameController& game, Node& banner) : _game(game), _banner(banner) {}
    void Update() override {
        const bool show = _game && !_game->Spawning();
        if (_banner && _banner->ActiveSelf() != show) {
            _banner->SetActive(show);
        }
    }

private:
    engine::Ref<StackJump::GameController> _game;
    engine::Ref<Node> _banner;
};

class PauseOnClick final : public engine::Component {
public:
    PauseOnClick(engine::Button& button, StackJump::GameController& game) : _button(button), _game(game) {}
    void OnEnable() override {
        _click = _button->OnClick.Add([this] {
            if (_game) {
                _game->Pause();
            }
        });
    }
    void OnDisable() override { _click.Reset(); }

private:
    engine::Ref<engine::Button> _button;
    engine::Ref<StackJump::GameController> _game;
    engine::Subscription _click;
};

struct World {
    engine::Camera* camera = nullptr;
    engine::CameraShake* shake = nullptr;
    Node* tower = nullptr;
    engine::ParticleBurst* burst = nullptr;
};

World BuildWorld(engine::Scene& scene) {
    World world;
    scene.CreateNode("Light").AddComponent<engine::LightEnvironment>(
        engine::LightSettings{.sunDirection = {-0.45f, -0.75f, 0.5f}, .sunIntensity = 0.6f, .ambientIntensity = 0.6f});
    Node& cameraNode = scene.CreateNode("MainCamera");
    const glm::vec3 look = glm::normalize(glm::vec3(-2.6f, -2.4f, 12.5f));
    cameraNode.SetLocalRotation(glm::quatLookAtLH(look, glm::vec3(0.0f, 1.0f, 0.0f)));
    world.camera = &cameraNode.AddComponent<engine::Camera>(engine::CameraSettings{.fieldOfView = 52.0f});
    world.shake = &cameraNode.AddComponent<engine::CameraShake>();

    Node& ground = scene.CreateNode("Ground");
    Shape(ground, "Pedestal", Primitive::Cylinder, {0.0f, -0.75f, 0.0f}, {3.4f, 1.5f, 3.4f}, Rgb(0xf4f0ff));
    Shape(ground, "PedestalRim", Primitive::Cylinder, {0.0f, -0.06f, 0.0f}, {3.6f, 0.12f, 3.6f}, Rgb(0xd9ccff));
    Shape(ground, "Island", Primitive::Cylinder, {0.0f, -2.1f, 0.0f}, {9.0f, 1.2f, 9.0f}, Rgb(0xc9f0d6));
    for (int i = 0; i < 6; ++i) {
        const float a = glm::radians(60.0f * static_cast<float>(i) + 15.0f);
        Shape(ground, "Bush", Primitive::Sphere, {3.3f * std::cos(a), -1.35f, 3.3f * std::sin(a)}, glm::vec3(0.9f),
              Rgb(i % 2 == 0 ? 0x9fe0b4 : 0xb6ebc6));
    }
    // The pedestal's top is the ground the character starts on.
    Node& top = ground.AddChild("Top");
    top.SetLocalPosition({0.0f, -0.5f, 0.0f});
    top.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = {2.4f, 0.98f, 2.4f}, .trigger = true, .layer = kBlocks});

    world.tower = &scene.CreateNode("Tower");
    Node& burstNode = scene.CreateNode("PerfectBurst");
    world.burst = &burstNode.AddComponent<engine::ParticleBurst>(engine::ParticleBurstSettings{.poolSize = 96,
                                                                                               .primitive = Primitive::RoundedBox,
                                                                                               .color = Rgb(0xff5fa2),
                                                                                               .speedMin = 3.5f,
                                                                                               .speedMax = 6.5f,
                                                                                               .spreadDegrees = 70.0f,
                                                                                               .lifetimeMin = 0.5f,
                                                                                               .lifetimeMax = 0.9f,
                                                                                               .startScale = 0.32f,
                                                                                               .endScale = 0.05f});
    return world;
}

struct Character {
    StackJump::PlayerController* player = nullptr;
    StackJump::JumpLogic* jump = nullptr;
};

Character BuildCharacter(engine::Scene& scene, StackJump::BlocksController& blocks) {
    Node& node = scene.CreateNode("Player");
    node.SetLocalPosition({0.0f, 1.0f, 0.0f});
    // The node sits one unit above the feet; the look stands on the feet, facing the camera.
    Node& view = node.AddChild("View");
    view.SetLocalPosition({0.0f, -1.0f, 0.0f});
    view.SetLocalEulerAngles({0.0f, 200.0f, 0.0f});
    view.SetLocalScale(glm::vec3(1.15f));
    // Held still while alive (the jump moves the node); the death lets it go. Heavy, so the
    // blast's authored strength throws it a few metres rather than off the map.
    node.AddComponent<engine::RigidBody>(engine::RigidBodyDef{
        .mass = 45.0f, .useGravity = false, .constraints = engine::BodyConstraints::FreezeAll, .angularDamping = 0.2f});
    node.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = {0.5f, 0.9f, 0.5f}, .center = {0.0f, -0.5f, 0.0f}});

    Node& feet = node.AddChild("GroundCheck");
    feet.SetLocalPosition({0.0f, -1.0f, 0.0f});
    feet.AddComponent<engine::Collider>(
        engine::BoxColliderDef{.size = {2.0f * kFeetHalfWidth, 0.24f, 2.0f * kFeetHalfWidth}, .trigger = true, .layer = kFeet});
    auto& ground = feet.AddComponent<StackJump::GroundCheck>();

    Node& body = node.AddChild("DeathCheck");
    body.SetLocalPosition({0.0f, -0.42f, 0.0f});
    body.AddComponent<engine::Collider>(engine::BoxColliderDef{.size = {0.6f, 0.75f, 0.5f}, .trigger = true, .layer = kBody});
    auto& death = body.AddComponent<StackJump::DeathCheck>();

    Node& collector = node.AddChild("Collector");
    collector.SetLocalPosition({0.0f, -0.5f, 0.0f});
    collector.AddComponent<engine::Collider>(engine::SphereColliderDef{.radius = 0.45f, .trigger = true, .layer = kCollector});

    auto& jump = node.AddComponent<StackJump::JumpLogic>(JumpCurve(), blocks);
    node.AddComponent<StackJump::RagdollLogic>(StackJump::RagdollLogic::Def{}, death);
    auto& player = node.AddComponent<StackJump::PlayerController>(ground, death, view, jump);
    return {&player, &jump};
}

Node& Panel(Node& parent, std::string name, glm::vec2 anchor, glm::vec2 size, glm::vec2 offset, float radius,
            const Color& color) {
    Node& node = parent.AddChild(std::move(name));
    node.AddComponent<engine::UiRect>().Place(anchor, size, offset);
    build::Rounded(node, radius, color);
    return node;
}

struct Hud {
    Node* safe = nullptr;
    UI::TapInput* tap = nullptr;
    engine::Label* score = nullptr;
    engine::Label* combo = nullptr;
    Node* comboPanel = nullptr;
    engine::Button* pause = nullptr;
    engine::Image* flash = nullptr;
    engine::Label* perfect = nullptr;
    UI::HintCard* hint = nullptr;
    Node* ready = nullptr;
    Node* floatingLayer = nullptr;
    std::vector<engine::Ref<Utils::FloatingText>> floatingTexts;
};

Hud BuildHud(engine::Scene& scene) {
    Hud hud;
    Node& canvasNode = scene.CreateNode("Canvas");
    canvasNode.AddComponent<engine::Canvas>();
    // Taps land on the whole screen behind the HUD.
    Node& tapArea = canvasNode.AddChild("TapArea");
    tapArea.AddComponent<engine::UiRect>().Stretch();
    tapArea.AddComponent<engine::Image>().SetColor(Color(0.0f));
    hud.tap = &tapArea.AddComponent<UI::TapInput>(std::vector{engine::Key::W});

    Node& flash = canvasNode.AddChild("Flash");
    flash.AddComponent<engine::UiRect>().Stretch();
    hud.flash = &flash.AddComponent<engine::Image>();

    Node& floating = canvasNode.AddChild("FloatingTexts");
    floating.AddComponent<engine::UiRect>().Stretch();
    hud.floatingLayer = &floating;
    for (int i = 0; i < 4; ++i) {
        Node& holder = floating.AddChild(fmt::format("Text{}", i));
        holder.AddComponent<engine::UiRect>().Place({0.5f, 0.5f}, {300.0f, 90.0f});
        Node& labelNode = holder.AddChild("Label");
        labelNode.AddComponent<engine::UiRect>().Stretch();
        engine::Label& label = build::Text(labelNode, "", 80.0f, kFloatingInk, engine::FontFace::Bold, engine::HAlign::Center);
        hud.floatingTexts.emplace_back(holder.AddComponent<Utils::FloatingText>(label, labelNode, 0.6f, kFloatingInk));
    }

    Node& safe = canvasNode.AddChild("Safe");
    safe.AddComponent<engine::UiRect>().Stretch();
    safe.AddComponent<engine::SafeAreaRect>();
    hud.safe = &safe;

    Node& scorePanel = Panel(safe, "Score", {0.5f, 1.0f}, {320.0f, 150.0f}, {0.0f, -110.0f}, 60.0f, Palette::kCard);
    hud.score = &build::Text(build::Box(scorePanel, "Value", {10, 10, 310, 140}), "0", 96.0f, Palette::kInk,
                             engine::FontFace::Bold, engine::HAlign::Center);
    Node& combo = Panel(safe, "Combo", {0.5f, 1.0f}, {300.0f, 70.0f}, {0.0f, -225.0f}, 35.0f, Palette::kCoral);
    hud.combo = &build::Text(build::Box(combo, "Value", {10, 5, 290, 65}), "", 42.0f, Palette::kWhite, engine::FontFace::Bold,
                             engine::HAlign::Center);
    hud.comboPanel = &combo;

    hud.pause = &build::PushButton(safe, "Pause", "II", {880, 1740, 1040, 1860}, Palette::kSky, Palette::kWhite);
    // The pause keeps to the top-right corner at any aspect (score and combo are already top middle).
    for (const char* name : {"PauseLip", "Pause"}) {
        PinTo(*safe.Find(name), {1.0f, 1.0f});
    }

    Node& perfect = safe.AddChild("Perfect");
    perfect.AddComponent<engine::UiRect>().Place({0.5f, 0.5f}, {800.0f, 140.0f}, {0.0f, 420.0f});
    hud.perfect = &build::Text(perfect, "Perfect!", 110.0f, Rgb(0xff6fa8), engine::FontFace::Bold, engine::HAlign::Center);

    Node& ready = Panel(safe, "Ready", {0.5f, 0.5f}, {640.0f, 150.0f}, {0.0f, -330.0f}, 60.0f, Palette::kCard);
    build::Text(build::Box(ready, "Text", {20, 10, 620, 140}), LocalizationManager::GetPhrase(EPhrase::GetReady), 84.0f,
                Palette::kCoral, engine::FontFace::Bold, engine::HAlign::Center);
    hud.ready = &ready;

    // The character and the blocks fill the middle of the screen: hints sit at the bottom, clear of them.
    hud.hint = &UI::BuildHintCard(safe, {.side = UI::HintSide::Bottom, .margin = 120.0f, .wideMargin = 30.0f});
    // What only shows lets taps through to the tap area.
    for (Node* node : {&scorePanel, &combo, &ready, &flash}) {
        node->ForEachInTree([](Node& n) {
            if (auto* image = n.GetComponent<engine::Image>()) {
                image->SetRaycastTarget(false);
            }
        });
    }
    return hud;
}

// The floating "+N" texts rise from the character's place on screen.
Utils::FloatingTextController::Placement ScreenPlacement(engine::Camera& camera, engine::Canvas& canvas) {
    return [cameraRef = engine::Ref<engine::Camera>(camera),
            canvasRef = engine::Ref<engine::Canvas>(canvas)](const glm::vec3& world) {
        if (!cameraRef || !canvasRef) {
            return glm::vec3(0.0f);
        }
        const glm::ivec2 screen = engine::Screen::Size();
        const glm::vec2 size(static_cast<float>(std::max(screen.x, 1)), static_cast<float>(std::max(screen.y, 1)));
        const glm::vec3 pixels = cameraRef->WorldToScreen(world + glm::vec3(0.0f, 0.4f, 0.0f), size);
        const float scale = canvasRef->Scale();
        const glm::vec2 ui(pixels.x / scale, (size.y - pixels.y) / scale);
        const glm::vec2 half = canvasRef->Size() * 0.5f;
        return glm::vec3(ui.x - half.x + 150.0f, ui.y - half.y, 0.0f);
    };
}

}  // namespace

void BuildStackJumpScene(engine::Scene& scene) {
    SetUpLayers();
    RegisterTemplates();
    const World world = BuildWorld(scene);

    Node& controllerNode = scene.CreateNode("Blocks");
    // The tutorial's blocks come slowly enough to jump on cue once its hint is read.
    auto& blocks = controllerNode.AddComponent<StackJump::BlocksController>(
        StackJump::BlocksController::Def{.blockSpeedForTutorial = kTutorialBlockSpeed});
    const Character character = BuildCharacter(scene, blocks);
    controllerNode.AddComponent<StackJump::BlockSpawner>(BlockCollections(), character.player->GetNode(), *world.tower);
    auto& pickups = controllerNode.AddComponent<StackJump::PointsPickupController>(std::string(kPickupTemplate));

    Hud hud = BuildHud(scene);
    engine::Canvas& canvas = *scene.Find("Canvas")->GetComponent<engine::Canvas>();
    auto& floating = hud.floatingLayer->AddComponent<Utils::FloatingTextController>(
        character.player->GetNode(), hud.floatingTexts, ScreenPlacement(*world.camera, canvas));
    auto& score = controllerNode.AddComponent<StackJump::ScoreController>(blocks, floating);
    hud.safe->AddComponent<StackJump::ScoreUI>(*hud.score, hud.combo, hud.comboPanel, score);

    auto& backdrop = world.camera->GetNode().AddComponent<StackJump::BackgroundGradient>(
        StackJump::BackgroundGradient::Def{
            .colors = {Rgb(0xffeaf3), Rgb(0x8fd3ff), Rgb(0xfff1c9), Rgb(0xc8b6ff), Rgb(0xffc9a8), Rgb(0x9fe6d0)}},
        blocks, *world.camera);

    Node& tutorialNode = scene.CreateNode("Tutorial");
    tutorialNode.SetLocalPosition({0.0f, 1.5f, 0.0f});
    // Reaches just inside the screen's edge: a block freezes the game as it comes into view, and once
    // the hint is dismissed there is time to read its approach and jump (the hint's press is not the jump).
    tutorialNode.AddComponent<engine::Collider>(
        engine::BoxColliderDef{.size = {6.2f, 2.9f, 1.0f}, .trigger = true, .layer = kTutorialVolume});
    auto& tutorial = tutorialNode.AddComponent<StackJump::Tutorial>(pickups, *hud.pause);
    hud.safe->AddComponent<TutorialHints>(tutorial, *hud.hint);

    auto& game = scene.CreateNode("GameController")
                     .AddComponent<StackJump::GameController>(StackJump::GameController::Parts{.player = character.player,
                                                                                               .blocksController = &blocks,
                                                                                               .scoreController = &score,
                                                                                               .backgroundGradient = &backdrop,
                                                                                               .readySeconds = 1.2f,
                                                                                               .resumeCount = 3});
    hud.pause->GetNode().AddComponent<PauseOnClick>(*hud.pause, game);
    UI::AddPauseKeys(*hud.safe, *hud.pause);
    hud.safe->AddComponent<JumpBindings>(*hud.tap, *hud.hint, *character.player, tutorial);
    hud.safe->AddComponent<ReadyBanner>(game, *hud.ready);
    world.camera->GetNode().AddComponent<CameraRig>(*character.player, glm::vec3(2.6f, 2.4f, -12.5f));
    world.camera->GetNode().AddComponent<DeathShake>(*character.player, *world.shake);
    hud.safe->AddComponent<PerfectStackFx>(score, *character.player, *world.burst, *hud.flash, *hud.perfect);
}

}  // namespace scenes
