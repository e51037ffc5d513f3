#pragma once
// The Run scene's screen: score, lives, the x2 doubler, pause, floating "+N" texts, the tutorial's
// hints, and the full-screen tap area beneath them (the end-of-game and pause popups sit above). Also the
// connections an editor would make between the runner, the score keeper, the game and the HUD.

#include "game/games/run/game_controller.h"
#include "game/utils/floating_text.h"

#include <glm/vec3.hpp>

#include <vector>

namespace engine {
class Button;
class Camera;
class Label;
class Node;
class Scene;
}  // namespace engine

namespace Games::Run {
class CharacterLifeController;
class CharacterMovementController;
class PlayerEntity;
class ScoreController;
class Tutorial;
}  // namespace Games::Run

namespace UI {
class HintCard;
}

namespace scenes {

struct RunHud {
    engine::Label* score = nullptr;
    engine::Label* lives = nullptr;
    engine::Button* pauseButton = nullptr;
    engine::Node* doubler = nullptr;
    engine::Node* doublerBar = nullptr;
    engine::Node* floatingLayer = nullptr;
    std::vector<engine::Ref<Utils::FloatingText>> floatingTexts;
    engine::Node* tapArea = nullptr;
    UI::HintCard* hint = nullptr;
};

RunHud BuildRunHud(engine::Scene& scene);

// A world point as the local position of a child of `layer` (a rectangle stretched over the canvas).
glm::vec3 ProjectToLayer(const engine::Camera& camera, const engine::Node& layer, const glm::vec3& world);

struct RunLinks {
    Games::Run::PlayerEntity& player;
    Games::Run::CharacterLifeController& life;
    Games::Run::CharacterMovementController& movement;
    Games::Run::ScoreController& score;
    Games::Run::GameController& game;
    Games::Run::Tutorial& tutorial;
    RunHud hud;
};

void WireRunScene(engine::Scene& scene, const RunLinks& links);

}  // namespace scenes
