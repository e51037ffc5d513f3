/*
 * Runs the first-time tutorial by freezing game time at each trigger entry until the objective is
 * reported complete. Start either hides the tutorial, when it was already passed, or locks the
 * pause button. TutorialObjectiveComplete resumes time after each step, and TutorialOver unlocks
 * the button and records the pass.
 */
#include "game/games/stackjump/tutorial.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "game/audio/audio_library.h"
#include "game/games/stackjump/points_pickup.h"

namespace StackJump {

Tutorial::Tutorial(PointsPickupController& pickupController, engine::Button& pauseButton)
    : _pickupController(pickupController), _pauseButton(pauseButton) {}

namespace {
// The App's, as the preference store it caches.
struct PassedFlag {
    int passed = -1;  // -1 until read
};
int& Cached() { return engine::App::Current().Local<PassedFlag>().passed; }
}  // namespace

bool Tutorial::IsTutorialPassed() {
    int& passed = Cached();
    if (passed < 0) {
        // A missing key, or a stored value other than 1, reads as not passed.
        passed = engine::Prefs::GetInt(kPassedKey, 0) == 1 ? 1 : 0;
    }
    return passed == 1;
}

void Tutorial::SetIsTutorialPassed(bool passed) {
    Cached() = passed ? 1 : 0;
    engine::Prefs::SetInt(kPassedKey, passed ? 1 : 0);
}

void Tutorial::Start() {
    if (IsTutorialPassed()) {
        GetNode().SetActive(false);
        _pauseButton->SetInteractable(true);
        return;
    }
    _pauseButton->SetInteractable(false);
    Audio::AudioLibrary::PlayVoice(Audio::EVoiceClipName::StackGameIntro);
}

void Tutorial::OnTriggerEnter(engine::Collider& /*other*/) {
    ++_tutorialStep;
    _waiting = true;
    OnNewTutorialObjectiveEvent.Raise(_tutorialStep);
    if (_pickupController) {
        // Step 1 sets the flag; later steps clear it, even if no pickup was placed in between.
        _pickupController->SetShouldSpawnOnNext(_tutorialStep == 1);
    }
    engine::Time::SetTimeScale(0.0f);
}

void Tutorial::TutorialObjectiveComplete() {
    _waiting = false;
    engine::Time::SetTimeScale(1.0f);
    // Raised last, so listeners find the game running again and WaitingForObjective false.
    OnTutorialObjectiveCompletedEvent.Raise();
}

void Tutorial::TutorialOver() {
    if (_pauseButton) {
        _pauseButton->SetInteractable(true);
    }
    GetNode().SetActive(false);
    SetIsTutorialPassed(true);
}

}  // namespace StackJump
