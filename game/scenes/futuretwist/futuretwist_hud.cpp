#include "game/scenes/futuretwist/futuretwist_hud.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/pointer.h"
#include "engine/ui/safe_area_rect.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "game/games/futuretwist/chunk.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/player.h"
#include "game/games/futuretwist/tutorial.h"
#include "game/localisation/localization_manager.h"
#include "game/shared/palette.h"
#include "game/ui/hint_card.h"
#include "game/ui/pause_keys.h"
#include "game/ui/tap_input.h"
#include "game/utils/floating_text.h"
#include "game/utils/floating_text_controller.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace scenes::futuretwist {

using engine::Color;
using engine::Node;
using namespace FutureTwist;
namespace build = engine::build;
namespace Palette = UI::Palette;

namespace {

void Twist() {
    if (LevelManager* hub = LevelManager::InstanceIfAny()) {
        hub->RotateAllPlatforms();
    }
}

// The tap that twists the track: a press anywhere on the screen, Space or Enter.
class TapToTwist final : public engine::Component {
public:
    explicit TapToTwist(UI::TapInput& tap) : _tap(tap) {}
    void OnEnable() override {
        if (_tap) {
            _onTap = _tap->OnTapEvent.Add([] { Twist(); });
        }
    }
    void OnDisable() override { _onTap.Reset(); }

private:
    engine::Ref<UI::TapInput> _tap;
    engine::Subscription _onTap;
};

// The tutorial's input shield: a press on it goes to the level hub, which applies the step's rules.
// Keys reach the hub through the tap area beneath it, so one key press is one tap.
class ShieldTap final : public engine::Component, public engine::PointerDownHandler {
public:
    void OnPointerDown(const engine::PointerData& data) override {
        UI::TapInput::NoteTouch(data);
        if (engine::Time::TimeScale() > 0.0f) {
            Twist();
        }
    }
};

// A curved arrow that shows which way the track turns while it turns.
class TwistIndicator final : public engine::Component {
public:
    TwistIndicator(ChunkGenerator& generator, engine::Node& arrow) : _generator(generator), _arrow(arrow) {}
    void Update() override {
        const bool turning = _generator && _generator->AnyRotating();
        if (_arrow && _arrow->ActiveSelf() != turning) {
            _arrow->SetActive(turning);
        }
    }

private:
    engine::Ref<ChunkGenerator> _generator;
    engine::Ref<engine::Node> _arrow;
};

// The tutorial's scene wiring: a new step shows its message on the hint card, dismissing the card
// completes the step, the last message ends the tutorial, and the steps that teach twisting raise
// the input shield.
class TutorialWiring final : public engine::Component {
public:
    TutorialWiring(TutorialManager& tutorial, TutorialMessageController& messages, UI::HintCard& card)
        : _tutorial(tutorial), _messages(messages), _card(card) {}
    void OnEnable() override {
        _onStep = _tutorial->OnNewTutorialObjectiveEvent.Add([this] {
            _card->ContinueText().SetText(Localisation::LocalizationManager::GetPhrase(
                UI::TapInput::Wording(EPhrase::TapToContinue, EPhrase::ClickToContinue)));
            _messages->ShowNextMessage();
        });
        _onDone = _tutorial->OnTutorialObjectiveCompletedEvent.Add([this] {
            const int index = _tutorial->GetIndex();
            if (index == 3 || index == 5) {
                _tutorial->ActivateInputBlocker();
            }
        });
        _onEnd = _messages->OnTutorialEndedEvent.Add([this] { _tutorial->EndTutorial(); });
        _onDismiss = _card->OnDismissEvent.Add([this] {
            _tutorial->TutorialObjectiveComplete();
            _messages->HideMessage();
        });
    }
    void OnDisable() override {
        _onStep.Reset();
        _onDone.Reset();
        _onEnd.Reset();
        _onDismiss.Reset();
    }

private:
    engine::Ref<TutorialManager> _tutorial;
    engine::Ref<TutorialMessageController> _messages;
    engine::Ref<UI::HintCard> _card;
    engine::Subscription _onStep, _onDone, _onEnd, _onDismiss;
};

Node& FullScreen(Node& parent, std::string name) {
    Node& node = parent.AddChild(std::move(name));
    node.AddComponent<engine::UiRect>().Stretch();
    return node;
}

// Tutorial cards never cover the runner, the track or its walls. In portrait those fill the lower
// part of the screen, so the cards sit under the score over the sky; in landscape the track runs up
// the middle, so they stand on its left, short and wide between the corner buttons and the grass
// beside the track, in a smaller font, so that a hint reads in one or two lines.
constexpr float kShowingDuration = 1.0f;
constexpr float kCardTop = 250.0f;  // below the score and the corner buttons
constexpr float kCardLeft = 60.0f;

UI::HintCardDef TutorialCardDef(bool landscape) {
    // A little taller than the shared card's default: three lines of Spanish and the continue line.
    UI::HintCardDef def{.side = UI::HintSide::Top, .margin = kCardTop, .height = 330.0f, .armSeconds = kShowingDuration};
    if (landscape) {
        def.width = 820.0f;
        def.height = 250.0f;
        def.fontSize = 44.0f;
    }
    return def;
}

UI::HintCard& BuildTutorialCard(Node& safe, bool landscape) {
    const UI::HintCardDef def = TutorialCardDef(landscape);
    UI::HintCard& card = UI::BuildHintCard(safe, def);
    if (landscape) {
        card.Card().GetComponent<engine::UiRect>()->Place({0.0f, 1.0f}, {def.width, def.height}, {kCardLeft, -kCardTop});
    }
    return card;
}

}  // namespace

Hud BuildHud(engine::Scene& scene, TwistRunner& runner, engine::Camera& camera) {
    Node& canvas = scene.CreateNode("Canvas");
    canvas.AddComponent<engine::Canvas>();
    Node& tapArea = FullScreen(canvas, "TapArea");
    tapArea.AddComponent<engine::Image>().SetColor(Color(0.0f));
    tapArea.AddComponent<TapToTwist>(tapArea.AddComponent<UI::TapInput>());

    Node& safe = FullScreen(canvas, "Safe");
    safe.AddComponent<engine::SafeAreaRect>();
    Node& chip = safe.AddChild("ScoreChip");
    chip.AddComponent<engine::UiRect>().Place({0.5f, 1.0f}, {320.0f, 130.0f}, {0.0f, -90.0f});
    build::Rounded(chip, 50.0f, Palette::kCard);
    engine::Label& score = build::Text(build::Box(chip, "Score", {20, 10, 300, 120}), "0", 84.0f, Palette::kInk,
                                       engine::FontFace::Bold, engine::HAlign::Center);
    Node& pauseHolder = safe.AddChild("PauseHolder");
    pauseHolder.AddComponent<engine::UiRect>().Place({1.0f, 1.0f}, {120.0f, 130.0f}, {-100.0f, -90.0f});
    engine::Button& pause = build::PushButton(pauseHolder, "Pause", "II", {0, 0, 120, 130}, Palette::kSky, Palette::kWhite);
    UI::AddPauseKeys(safe, pause);

    // In the top corner facing the pause button: over the sky, never over the track or the runner.
    Node& arrow = safe.AddChild("TwistArrow");
    arrow.AddComponent<engine::UiRect>().Place({0.0f, 1.0f}, {130.0f, 130.0f}, {100.0f, -90.0f});
    build::Rounded(arrow, 50.0f, Palette::kCard);
    build::Text(build::Box(arrow, "Glyph", {5, 5, 125, 125}), "\u21BA", 90.0f, Palette::kCoral, engine::FontFace::Bold,
                engine::HAlign::Center);
    arrow.SetActive(false);

    // Floating "+1"s rise from the runner, placed on screen through the camera.
    Node& texts = FullScreen(canvas, "FloatingTexts");
    std::vector<engine::Ref<Utils::FloatingText>> labels;
    for (int i = 0; i < 4; ++i) {
        Node& holder = texts.AddChild(fmt::format("Text{}", i));
        holder.AddComponent<engine::UiRect>().Place({0.5f, 0.5f}, {200.0f, 90.0f});
        Node& textNode = holder.AddChild("Label");
        textNode.AddComponent<engine::UiRect>().Stretch();
        engine::Label& label = build::Text(textNode, "", 64.0f, Palette::kInk, engine::FontFace::Bold, engine::HAlign::Center);
        // In ink: white would vanish against the pale sky and the zone-tinted ground.
        labels.emplace_back(&holder.AddComponent<Utils::FloatingText>(label, textNode, 0.6f, Palette::kInk));
    }
    engine::Ref<engine::Camera> cam = &camera;
    engine::Ref<engine::Canvas> canvasRef = canvas.GetComponent<engine::Canvas>();
    auto& floating =
        canvas.AddComponent<Utils::FloatingTextController>(runner.GetNode(), labels, [cam, canvasRef](const glm::vec3& world) {
            if (!cam || !canvasRef) {
                return glm::vec3(0.0f);
            }
            glm::vec2 size{1280.0f, 720.0f};
            if (const auto* renderer = engine::App::Current().GetSubsystem<engine::Renderer>()) {
                size = glm::vec2(renderer->ScreenSize());
            }
            const glm::vec3 at = cam->WorldToScreen(world + glm::vec3(0.0f, 2.2f, 0.0f), size);
            const float scale = canvasRef->Scale() > 0.0f ? canvasRef->Scale() : 1.0f;
            return glm::vec3((at.x - size.x * 0.5f) / scale, (size.y * 0.5f - at.y) / scale, 0.0f);
        });
    auto& ui = canvas.AddComponent<UIManager>(&score, &pause);
    return {ui, floating, canvas, safe, arrow};
}

TutorialUi BuildTutorialUi(Node& canvas, Node& safe) {
    const glm::ivec2 screen = engine::Screen::Size();
    const bool landscape = screen.x > screen.y;
    const float width = TutorialCardDef(landscape).width;
    // The messages, on the shared hint card; a dismissing press or key reaches nothing beneath.
    UI::HintCard& card = BuildTutorialCard(safe, landscape);
    Node& wait = build::Box(card.Card(), "Wait", {width * 0.5f - 70.0f, 50.0f, width * 0.5f + 70.0f, 70.0f});
    build::Rounded(wait, 10.0f, Palette::kWell);

    // The input shield of the steps that teach twisting: the press it takes goes to the level hub.
    Node& shield = FullScreen(canvas, "TapPrompt");
    shield.AddComponent<engine::Image>().SetColor(Color(0.0f));
    shield.AddComponent<ShieldTap>();
    shield.SetActive(false);

    Node& pressBlocker = canvas.AddChild("PressBlocker");  // keeps stray taps off the HUD between messages
    pressBlocker.AddComponent<engine::UiRect>().Place({0.5f, 1.0f}, {4000.0f, 320.0f}, {0.0f, -160.0f});
    pressBlocker.AddComponent<engine::Image>().SetColor(Color(0.0f));
    pressBlocker.SetActive(false);

    // The twist prompt: the same card, but it only tells; presses and keys go on to the game.
    Node& twistSafe = FullScreen(canvas, "TwistHint");
    twistSafe.AddComponent<engine::SafeAreaRect>();
    UI::HintCard& twistCard = BuildTutorialCard(twistSafe, landscape);
    twistCard.SetEnabled(false);
    std::vector<engine::Image*> images;
    twistCard.GetNode().GetComponentsInChildren<engine::Image>(images, true);
    for (engine::Image* image : images) {
        image->SetRaycastTarget(false);
    }
    twistCard.GetNode().GetComponent<engine::Image>()->SetColor(Color(0.0f));

    auto& messages = card.GetNode().AddComponent<TutorialMessageController>(
        TutorialMessageController::Refs{.image = &wait,
                                        .tapToContinueHolder = &card.ContinueText().GetNode(),
                                        .textLabel = &card.Text(),
                                        .pressBlocker = &pressBlocker},
        std::vector<EPhrase>{EPhrase::FutureTwistTutorial1, EPhrase::FutureTwistTutorial2,
                             UI::TapInput::Wording(EPhrase::FutureTwistTutorial3, EPhrase::FutureTwistTutorial3Desktop),
                             EPhrase::FutureTwistTutorial4, EPhrase::FutureTwistTutorial5, EPhrase::FutureTwistTutorial6},
        kShowingDuration);
    return {messages, card, shield, twistCard};
}

void AddTwistIndicator(Node& canvas, ChunkGenerator& generator, Node& arrow) {
    canvas.AddComponent<TwistIndicator>(generator, arrow);
}

void AddTutorialWiring(Node& canvas, TutorialManager& tutorial, TutorialMessageController& messages, UI::HintCard& card) {
    canvas.AddComponent<TutorialWiring>(tutorial, messages, card);
}

}  // namespace scenes::futuretwist
