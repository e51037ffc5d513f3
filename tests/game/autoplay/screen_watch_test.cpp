// The bots' player-eye rules on a small hand-built screen: a camera over a character, a HUD of two
// cards, a hint card and a popup, each case breaking one rule (or keeping them all).
#include "game/autoplay/screen_watch.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/camera_shake.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/games/run/move_with_player.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using engine::Node;
namespace build = engine::build;

// A 540x960 screen (a canvas of 1080x1920 units): the character at the origin, seen by a camera
// 10 behind and 2 above; the score card top-left, the pause button top-right, a hint card in the
// middle (hidden), and a popup of the host's shape with a panel that fits.
class ScreenWatchTest : public ::testing::Test {
public:  // the cases' set-ups reach in
    void SetUp() override {
        app = std::make_unique<engine::App>(engine::AppOptions{.headless = true});
        app->AddSubsystem(std::make_unique<engine::NullRenderer>());
        app->AddSubsystem(std::make_unique<engine::UiSystem>());
        engine::Scene& scene = engine::Scenes::Active();
        character = &scene.CreateNode("Runner");
        rig = &scene.CreateNode("CameraRig");
        rig->SetLocalPosition({0.0f, 2.0f, -10.0f});
        Node& cameraNode = rig->AddChild("MainCamera");
        camera = &cameraNode.AddComponent<engine::Camera>();
        shake = &cameraNode.AddComponent<engine::CameraShake>();

        Node& canvas = scene.CreateNode("Canvas");
        canvas.AddComponent<engine::Canvas>();
        Node& safe = canvas.AddChild("Safe");
        safe.AddComponent<engine::UiRect>().Stretch();
        score = &build::Box(safe, "Score", {40, 1700, 420, 1860});
        build::Box(safe, "Pause", {880, 1740, 1040, 1860});
        build::Box(safe, "PauseLip", {880, 1730, 1040, 1850});  // tucked under the button: one element
        hint = &build::Box(safe, "Hint", {90, 200, 990, 500});
        hint->SetActive(false);

        Node& host = scene.CreateNode("PopupsController");
        host.AddComponent<engine::Canvas>();
        Node& popups = host.AddChild("Popups");
        popups.AddComponent<engine::UiRect>().Stretch();
        Node& popup = popups.AddChild("RewardsPopup");
        popup.AddComponent<engine::UiRect>().Stretch();
        Node& window = popup.AddChild("Window");
        window.AddComponent<engine::UiRect>().Place({0.5f, 0.5f}, {880.0f, 900.0f});
        panel = &window.AddChild("Panel");
        panel->AddComponent<engine::UiRect>().Stretch();
    }

    void Watch() {
        watch.Game({.character = character,
                    .camera = camera,
                    .dyingOrFalling = [this] { return dying; },
                    .cameraAnchor = [this] { return glm::vec3(0.0f, 0.0f, character->WorldPosition().z); },
                    .hud = {{"Canvas/Safe/Score"}, {"Canvas/Safe/Pause", "Canvas/Safe/PauseLip"}},
                    .hints = {"Canvas/Safe/Hint"}});
    }

    // Plays `frames` frames, checking each as a bot does; the first rule broken.
    std::optional<std::string> Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            app->Frame();
            if (const std::optional<Autoplay::Violation> v = watch.Check()) {
                return v->rule;
            }
        }
        return std::nullopt;
    }

    std::unique_ptr<engine::App> app;
    Autoplay::ScreenWatch watch;
    Node* character = nullptr;
    Node* rig = nullptr;
    engine::Camera* camera = nullptr;
    engine::CameraShake* shake = nullptr;
    Node* score = nullptr;
    Node* hint = nullptr;
    Node* panel = nullptr;
    bool dying = false;
};

struct RuleCase {
    const char* name;
    std::function<void(ScreenWatchTest&)> breakIt;  // empty: the screen as built
    std::optional<std::string> rule;                // the rule the watch must name
};

class ScreenWatchRules : public ScreenWatchTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ScreenWatchRules, NamesTheRuleTheScreenBreaks) {
    Watch();
    if (GetParam().breakIt) {
        GetParam().breakIt(*this);
    }
    EXPECT_EQ(Play(10), GetParam().rule);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenWatchRules,
    ::testing::Values(RuleCase{"AllKept", {}, std::nullopt},
                      RuleCase{"CharacterOffTheSide",
                               [](ScreenWatchTest& s) {
                                   s.character->SetLocalPosition({30.0f, 0.0f, 0.0f});
                               },
                               "character-on-screen"},
                      RuleCase{"CharacterBehindTheCamera",
                               [](ScreenWatchTest& s) {
                                   s.character->SetLocalPosition({0.0f, 0.0f, -20.0f});
                               },
                               "character-on-screen"},
                      RuleCase{"DyingCharacterMayLeave",
                               [](ScreenWatchTest& s) {
                                   s.dying = true;
                                   s.character->SetLocalPosition({30.0f, 0.0f, 0.0f});
                               },
                               std::nullopt},
                      // A portrait layout in a landscape window: the top row lands above the screen.
                      RuleCase{"HudAboveTheScreen",
                               [](ScreenWatchTest& s) {
                                   s.app->GetSubsystem<engine::NullRenderer>()->SetScreenSize({1280, 720});
                               },
                               "hud-in-safe-area"},
                      RuleCase{"HudUnderANotch",
                               [](ScreenWatchTest& s) {
                                   s.app->GetSubsystem<engine::NullRenderer>()->SetSafeAreaOverride(
                                       glm::vec4(0.0f, 60.0f, 540.0f, 840.0f));
                               },
                               "hud-in-safe-area"},
                      RuleCase{"HudCardsOverlap",
                               [](ScreenWatchTest& s) {
                                   s.score->GetComponent<engine::UiRect>()->SetAnchoredPosition({700.0f, 1700.0f});
                               },
                               "hud-overlap"},
                      RuleCase{"HintOverTheCharacter",
                               [](ScreenWatchTest& s) {
                                   s.hint->GetComponent<engine::UiRect>()->SetAnchoredPosition({0.0f, 560.0f});
                                   s.hint->SetActive(true);
                               },
                               "hint-covers-character"},
                      RuleCase{"HintAwayFromTheCharacter", [](ScreenWatchTest& s) { s.hint->SetActive(true); }, std::nullopt},
                      RuleCase{"PopupTallerThanTheScreen",
                               [](ScreenWatchTest& s) {
                                   s.panel->Parent()->GetComponent<engine::UiRect>()->SetSizeDelta({880.0f, 2100.0f});
                               },
                               "popup-on-screen"}),
    [](const ::testing::TestParamInfo<RuleCase>& c) { return std::string(c.param.name); });

// The Run camera as it once was: the follower and the shake on one node, so the follower kept the
// shaken height and side, and the shake took that for its rest.
TEST_F(ScreenWatchTest, ACameraThatKeepsItsShakeBreaksTheRestRule) {
    Node& camera2 = engine::Scenes::Active().CreateNode("SharedCamera");
    camera2.SetLocalPosition({0.0f, 2.0f, -10.0f});
    camera2.AddComponent<Games::Run::MoveWithPlayer>(*character, 0.0f);
    camera = &camera2.AddComponent<engine::Camera>();
    auto& shared = camera2.AddComponent<engine::CameraShake>();
    Watch();
    ASSERT_EQ(Play(30), std::nullopt);
    shared.ShakeOnce(0.35f, 10.0f, 0.05f, 0.45f);
    EXPECT_EQ(Play(60 * 3), "camera-rest");
}

TEST_F(ScreenWatchTest, ACameraThatComesBackAfterItsShakeKeepsTheRestRule) {
    Watch();
    ASSERT_EQ(Play(30), std::nullopt);
    shake->ShakeOnce(0.35f, 10.0f, 0.05f, 0.45f);
    EXPECT_EQ(Play(60 * 3), std::nullopt);
}

}  // namespace
