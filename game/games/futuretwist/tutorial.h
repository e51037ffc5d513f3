#pragma once
// The first run of a player: a short hand-built track on which the game freezes at set distances to
// show a message, and taps rotate the track only as each step allows (the level hub applies those
// rules). The tutorial ends when its last message is dismissed; from then on runs start at once.
// Main thread only.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/localisation/phrase.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Label;
class Node;
}  // namespace engine

namespace FutureTwist {

class ChunkController;
class ChunkGenerator;
class DistanceScore;
class TwistRunner;

class TutorialMessageController final : public engine::Component {
public:
    struct Refs {
        engine::Node* image = nullptr;
        engine::Node* tapToContinueHolder = nullptr;
        engine::Label* textLabel = nullptr;
        engine::Node* pressBlocker = nullptr;
    };
    TutorialMessageController(Refs refs, std::vector<EPhrase> tutorialPhrases, float showingDuration = 1.0f);

    void ShowNextMessage();
    void HideMessage();
    void ResetAllMessages();
    std::size_t MessagesLeft() const { return _tutorialQueue.size() - _queueFront; }
    bool PromptShown() const;

    engine::Event<> OnTutorialEndedEvent;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void SetPressBlocker(bool on);

    engine::Ref<engine::Node> _image;
    engine::Ref<engine::Node> _tapToContinueHolder;
    float _showingDuration;
    engine::Ref<engine::Label> _textLabel;
    std::vector<EPhrase> _tutorialPhrases;
    engine::Ref<engine::Node> _pressBlocker;
    std::vector<std::string> _tutorialQueue;  // localised messages; those before _queueFront are shown
    std::size_t _queueFront = 0;
    std::optional<double> _promptAt;  // real time the prompt shows; set by ShowNextMessage
};

class TutorialManager final : public engine::Component {
public:
    struct Def {
        float tutorialStartOffset = 0.0f;
        std::vector<float> tutorialObjectives;
    };
    TutorialManager(Def def, TutorialMessageController* messages, std::vector<ChunkController*> chunks,
                    engine::Node* inputBlocker);

    // Read once per App from the preference store, then cached.
    static bool IsTutorialPassed();
    static void SetTutorialPassed(bool passed);

    void ShowTutorialObjective();
    void TutorialObjectiveComplete();
    void EndTutorial();
    int GetIndex() const { return _tutorialObjectiveIndex; }
    void ActivateInputBlocker();
    void DeactivateInputBlocker();
    void ResetObjectives();
    void ResetAllChunks();
    void ActivateAllTutorialChunks();
    void DestroyAllTutorialChunks();
    int ChunksCount() const { return static_cast<int>(chunks.size()); }

    engine::Event<> OnNewTutorialObjectiveEvent;
    engine::Event<> OnTutorialObjectiveCompletedEvent;

    void Awake() override;
    void Update() override;

    engine::Ref<TutorialMessageController> tutorialMessageController;
    std::vector<engine::Ref<ChunkController>> chunks;
    std::vector<float> tutorialObjectives;
    engine::Ref<engine::Node> inputBlocker;

private:
    float _tutorialStartOffset;
    engine::Ref<engine::Button> _pauseButton;
    engine::Ref<TwistRunner> _player;
    engine::Ref<DistanceScore> _distanceScore;
    float _nextObjective = 0.0f;
    int _tutorialObjectiveIndex = 0;  // steps reached so far
};

// After a step that teaches twisting (3 and 5) a card says what the next tap does: while the input
// shield is up the tap readies the step, then taps twist. It stays until a twist has set the runner
// off again (or the step changes), so the player is never left without a prompt.
class TwistPrompt final : public engine::Component {
public:
    struct Refs {
        TutorialManager* tutorial = nullptr;
        TutorialMessageController* messages = nullptr;  // none: no message ever hides the prompt
        ChunkGenerator* generator = nullptr;
        TwistRunner* runner = nullptr;
        engine::Node* shield = nullptr;  // the tutorial's input shield
        engine::Node* card = nullptr;
        engine::Label* text = nullptr;
        engine::Label* continueText = nullptr;
    };
    explicit TwistPrompt(const Refs& refs);

    // The phrase the card shows; None while it is hidden.
    EPhrase ShownPhrase() const;

    void Update() override;

private:
    engine::Ref<TutorialManager> _tutorial;
    engine::Ref<TutorialMessageController> _messages;
    engine::Ref<ChunkGenerator> _generator;
    engine::Ref<TwistRunner> _runner;
    engine::Ref<engine::Node> _shield;
    engine::Ref<engine::Node> _card;
    engine::Ref<engine::Label> _textLabel;
    engine::Ref<engine::Label> _continueLabel;
    int _step = -1;
    bool _twisted = false;  // a turn started during this step
    bool _done = false;
    bool _wasTurning = false;
    EPhrase _text = EPhrase::None;
    EPhrase _more = EPhrase::None;
};

// Touching it mid-tutorial puts the runner back at the start.
class TutorialCollider final : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace FutureTwist
