#pragma once
// The first-time StackJump tutorial: the game freezes as each of the first blocks reaches its volume
// and waits for the objective to be completed; the first block forces a pickup onto the next one.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class Collider;
}  // namespace engine

namespace StackJump {

class PointsPickupController;

class Tutorial final : public engine::Component {
public:
    static constexpr const char* kPassedKey = "JumpTutorialPassed";

    // Read from the preference store once per App (1 = passed).
    static bool IsTutorialPassed();
    static void SetIsTutorialPassed(bool passed);

    engine::Event<int> OnNewTutorialObjectiveEvent;  // the step, from 1
    engine::Event<> OnTutorialObjectiveCompletedEvent;

    Tutorial(PointsPickupController& pickupController, engine::Button& pauseButton);

    int TutorialStep() const { return _tutorialStep; }
    // An objective is on screen and the game is frozen for it.
    bool WaitingForObjective() const { return _waiting; }

    void TutorialObjectiveComplete();
    void TutorialOver();

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<PointsPickupController> _pickupController;
    engine::Ref<engine::Button> _pauseButton;
    int _tutorialStep = 0;
    bool _waiting = false;  // set by an entry, cleared by TutorialObjectiveComplete
};

}  // namespace StackJump
