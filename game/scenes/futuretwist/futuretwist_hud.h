#pragma once
// The FutureTwist scene's screen: the tap area that twists the track, the score, pause and the
// twist arrow, the floating "+1"s, and the tutorial's cards and input shield. Also the connections
// an editor would make between the tutorial, its messages and the card, and between the track and
// the twist arrow.

namespace engine {
class Camera;
class Node;
class Scene;
}  // namespace engine

namespace FutureTwist {
class ChunkGenerator;
class TwistRunner;
class TutorialManager;
class TutorialMessageController;
class UIManager;
}  // namespace FutureTwist

namespace UI {
class HintCard;
}

namespace Utils {
class FloatingTextController;
}

namespace scenes::futuretwist {

struct Hud {
    FutureTwist::UIManager& ui;
    Utils::FloatingTextController& floating;
    engine::Node& canvas;
    engine::Node& safe;
    engine::Node& arrow;
};

Hud BuildHud(engine::Scene& scene, FutureTwist::TwistRunner& runner, engine::Camera& camera);

struct TutorialUi {
    FutureTwist::TutorialMessageController& messages;
    UI::HintCard& card;
    engine::Node& inputBlocker;
    UI::HintCard& twistCard;
};

TutorialUi BuildTutorialUi(engine::Node& canvas, engine::Node& safe);

// The arrow shows while the generator's chunks turn.
void AddTwistIndicator(engine::Node& canvas, FutureTwist::ChunkGenerator& generator, engine::Node& arrow);
// The tutorial's steps, its messages and the card, wired together (see TutorialWiring).
void AddTutorialWiring(engine::Node& canvas, FutureTwist::TutorialManager& tutorial,
                       FutureTwist::TutorialMessageController& messages, UI::HintCard& card);

}  // namespace scenes::futuretwist
