#pragma once
// The StackJump scene's screen: the tap area behind everything, the white flash, the floating "+N"
// texts, the score and combo, pause, "Perfect!", "Get ready!" and the tutorial's hint card.

#include "engine/core/object.h"
#include "game/utils/floating_text.h"
#include "game/utils/floating_text_controller.h"

#include <vector>

namespace engine {
class Button;
class Camera;
class Canvas;
class Image;
class Label;
class Node;
class Scene;
}  // namespace engine

namespace UI {
class HintCard;
class TapInput;
}  // namespace UI

namespace scenes::stackjump {

struct Hud {
    engine::Node* safe = nullptr;
    UI::TapInput* tap = nullptr;
    engine::Label* score = nullptr;
    engine::Label* combo = nullptr;
    engine::Node* comboPanel = nullptr;
    engine::Button* pause = nullptr;
    engine::Image* flash = nullptr;
    engine::Label* perfect = nullptr;
    UI::HintCard* hint = nullptr;
    engine::Node* ready = nullptr;
    engine::Node* floatingLayer = nullptr;
    std::vector<engine::Ref<Utils::FloatingText>> floatingTexts;
};

Hud BuildHud(engine::Scene& scene);

// Where "Perfect!" shows, for the screen's shape now: under the combo, or, on a wide screen with
// room beside the score, there (under the combo it would meet the "+N" over the character).
void PlacePerfectWord(engine::Node& word);
inline constexpr float kPerfectPop = 1.35f;  // its largest scale, as it first shows

// The floating "+N" texts rise from the character's place on screen.
Utils::FloatingTextController::Placement ScreenPlacement(engine::Camera& camera, engine::Canvas& canvas);

}  // namespace scenes::stackjump
