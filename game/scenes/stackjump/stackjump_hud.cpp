#include "game/scenes/stackjump/stackjump_hud.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/safe_area_rect.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "game/localisation/localization_manager.h"
#include "game/scenes/hud_anchor.h"
#include "game/shared/palette.h"
#include "game/ui/hint_card.h"
#include "game/ui/tap_input.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace scenes::stackjump {

using engine::Color;
using engine::Node;
using engine::Rgb;
namespace build = engine::build;
namespace Palette = UI::Palette;
using Localisation::LocalizationManager;

namespace {

// The floating "+N": a deep ink that reads on every pale backdrop colour.
constexpr Color kFloatingInk = Rgb(0x3a3357);

Node& Panel(Node& parent, std::string name, glm::vec2 anchor, glm::vec2 size, glm::vec2 offset, float radius,
            const Color& color) {
    Node& node = parent.AddChild(std::move(name));
    node.AddComponent<engine::UiRect>().Place(anchor, size, offset);
    build::Rounded(node, radius, color);
    return node;
}

constexpr glm::vec2 kScoreSize{320.0f, 150.0f};
constexpr float kScoreTop = 110.0f;  // from the top of the safe area
constexpr glm::vec2 kPerfectSize{800.0f, 140.0f};
constexpr float kPerfectWordWidth = 560.0f;  // "Perfect!" as drawn, with a little room
constexpr float kPerfectGap = 40.0f;
constexpr float kPerfectUnderCombo = 390.0f;  // its middle from the top: clear of the combo at its largest pop

}  // namespace

void PlacePerfectWord(engine::Node& word) {
    auto* rect = word.GetComponent<engine::UiRect>();
    if (rect == nullptr) {
        return;
    }
    const glm::ivec2 screen = engine::Screen::Size();
    const auto* area = word.Parent() ? word.Parent()->GetComponent<engine::UiRect>() : nullptr;
    const float areaWidth = area ? area->Size().x : 0.0f;
    const float beside = areaWidth * 0.5f - kScoreSize.x * 0.5f - kPerfectGap;  // from the score to the edge
    // Kept from the top, not the middle: from the middle it rode up over the score on a wide screen.
    if (screen.x > screen.y && beside >= kPerfectWordWidth * kPerfectPop) {
        rect->Place({0.5f, 1.0f}, {kPerfectWordWidth, kPerfectSize.y},
                    {-(kScoreSize.x * 0.5f + kPerfectGap + beside * 0.5f), -(kScoreTop + kScoreSize.y * 0.5f)});
    } else {
        rect->Place({0.5f, 1.0f}, kPerfectSize, {0.0f, -kPerfectUnderCombo});
    }
    rect->SetPivot({0.5f, 0.5f});  // it pops about its middle
}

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

    Node& scorePanel = Panel(safe, "Score", {0.5f, 1.0f}, kScoreSize, {0.0f, -kScoreTop}, 60.0f, Palette::kCard);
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
    perfect.AddComponent<engine::UiRect>();
    PlacePerfectWord(perfect);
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

}  // namespace scenes::stackjump
