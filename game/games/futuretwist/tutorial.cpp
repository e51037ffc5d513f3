/*
 * Runs the first-run tutorial as four cooperating parts. The manager compares the runner's forward
 * position with a list of distances, and at each one raises an event and freezes game time until
 * the step is reported complete. The message controller steps through localised messages and times
 * its continue prompt on the real clock, which the freeze does not stop. The twist card polls the
 * manager's step index, the track's rotation and the input shield each frame. A per-App flag,
 * backed by the preference store, decides whether any of this starts at all.
 */
#include "game/games/futuretwist/tutorial.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/audio/audio_library.h"
#include "game/games/futuretwist/chunk.h"
#include "game/games/futuretwist/constants.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/player.h"
#include "game/localisation/localization_manager.h"
#include "game/ui/tap_input.h"

namespace FutureTwist {

// --- TutorialMessageController -------------------------------------------------------------------

TutorialMessageController::TutorialMessageController(Refs refs, std::vector<EPhrase> tutorialPhrases, float showingDuration)
    : _image(refs.image),
      _tapToContinueHolder(refs.tapToContinueHolder),
      _showingDuration(showingDuration),
      _textLabel(refs.textLabel),
      _tutorialPhrases(std::move(tutorialPhrases)),
      _pressBlocker(refs.pressBlocker) {
    ResetAllMessages();
}

// Phrases are turned into strings here, so a later change of language shows only after the next
// reset. The unread messages are those from _queueFront on; rewinding it to 0 makes all of them
// unread again.
void TutorialMessageController::ResetAllMessages() {
    _tutorialQueue.clear();
    _queueFront = 0;
    for (const EPhrase phrase : _tutorialPhrases) {
        _tutorialQueue.push_back(Localisation::LocalizationManager::GetPhrase(phrase));
    }
    if (_tapToContinueHolder) {
        _tapToContinueHolder->SetActive(false);
    }
}

bool TutorialMessageController::PromptShown() const { return _tapToContinueHolder && _tapToContinueHolder->ActiveInTree(); }

void TutorialMessageController::SetPressBlocker(bool on) {
    if (_pressBlocker) {
        _pressBlocker->SetActive(on);
    }
}

void TutorialMessageController::OnEnable() { SetPressBlocker(true); }
void TutorialMessageController::OnDisable() { SetPressBlocker(false); }

// With no message left the label keeps its last text, but the image and the timed prompt still
// run.
void TutorialMessageController::ShowNextMessage() {
    // Activation comes first because OnEnable raises the press blocker, which the next line has to
    // take down again.
    GetNode().SetActive(true);
    SetPressBlocker(false);
    if (MessagesLeft() > 0 && _textLabel) {
        _textLabel->SetText(_tutorialQueue[_queueFront++]);
    }
    if (_image) {
        _image->SetActive(true);
    }
    if (_tapToContinueHolder) {
        _tapToContinueHolder->SetActive(false);
    }
    _promptAt = engine::Time::RealTime() + _showingDuration;  // real time: the game is frozen meanwhile
}

void TutorialMessageController::Update() {
    // An empty _promptAt means nothing is pending. It is cleared once the time is reached, so the
    // swap from image to prompt happens once per message.
    if (!_promptAt || engine::Time::RealTime() < *_promptAt) {
        return;
    }
    _promptAt.reset();
    if (_image) {
        _image->SetActive(false);
    }
    if (_tapToContinueHolder) {
        _tapToContinueHolder->SetActive(true);
    }
}

// With three phrases, the first two dismissals leave messages unread and keep presses blocked; the
// third finds none left and raises the end event.
void TutorialMessageController::HideMessage() {
    _promptAt.reset();
    GetNode().SetActive(false);
    const bool remain = MessagesLeft() > 0;
    // Set after the node is deactivated, since OnDisable lowers the blocker and would undo a raise
    // made earlier.
    SetPressBlocker(remain);
    if (!remain) {
        OnTutorialEndedEvent.Raise();
    }
}

// --- TutorialManager -----------------------------------------------------------------------------

TutorialManager::TutorialManager(Def def, TutorialMessageController* messages, std::vector<ChunkController*> tutorialChunks,
                                 engine::Node* shield)
    : tutorialMessageController(messages),
      tutorialObjectives(std::move(def.tutorialObjectives)),
      inputBlocker(shield),
      _tutorialStartOffset(def.tutorialStartOffset) {
    for (ChunkController* chunk : tutorialChunks) {
        chunks.emplace_back(chunk);
    }
}

namespace {
// The App's, as the preference store it caches.
struct PassedFlag {
    // Empty until the flag is first read or set.
    std::optional<bool> passed;
};
std::optional<bool>& CachedPassed() { return engine::App::Current().Local<PassedFlag>().passed; }
}  // namespace

bool TutorialManager::IsTutorialPassed() {
    std::optional<bool>& passed = CachedPassed();
    if (!passed) {
        // Just the value 1 counts as passed; a missing key reads as 0, so a new player gets the
        // tutorial.
        passed = engine::Prefs::GetInt(Constants::TUTORIAL_PASSED, 0) == 1;
    }
    return *passed;
}

// Cache and store are written together, so later reads in this App agree with what was saved.
void TutorialManager::SetTutorialPassed(bool passed) {
    CachedPassed() = passed;
    engine::Prefs::SetInt(Constants::TUTORIAL_PASSED, passed ? 1 : 0);
}

// Sets up one of two states: a passed tutorial removes its track and switches itself off, while a
// pending one holds back the pause button, the track generator and the distance score until
// EndTutorial releases them.
void TutorialManager::Awake() {
    if (LevelManager* hub = LevelManager::InstanceIfAny(); hub && hub->player) {
        _player = hub->player;
        _distanceScore = hub->player->GetNode().GetComponent<DistanceScore>();
    }
    if (UIManager* ui = UIManager::InstanceIfAny()) {
        _pauseButton = ui->GetPauseButton();
    }
    if (IsTutorialPassed()) {
        DestroyAllTutorialChunks();
        if (_pauseButton) {
            _pauseButton->SetInteractable(true);
        }
        GetNode().SetActive(false);
        return;
    }
    if (_pauseButton) {
        _pauseButton->SetInteractable(false);
    }
    if (LevelManager* hub = LevelManager::InstanceIfAny(); hub && hub->platformGenerator) {
        hub->platformGenerator->Pause();
    }
    if (_distanceScore) {
        _distanceScore->SetEnabled(false);
    }
    ActivateAllTutorialChunks();
    _nextObjective = _tutorialStartOffset;
    Audio::AudioLibrary::PlayVoice(Audio::EVoiceClipName::RunGameIntro);  // last: a missing clip throws
}

void TutorialManager::Update() {
    if (_tutorialObjectiveIndex >= static_cast<int>(tutorialObjectives.size()) || !_player) {
        return;
    }
    // Entries are gaps between stops, not absolute positions, as _nextObjective accumulates them.
    // With an offset of 10 and entries 20 and 30, the stops come past z = 30 and then past z = 60.
    const float step = tutorialObjectives[static_cast<std::size_t>(_tutorialObjectiveIndex)];
    if (_player->GetNode().WorldPosition().z > step + _nextObjective) {
        ShowTutorialObjective();
        _nextObjective += step;
        // Counted after the event, so its handlers still see the old index, while
        // TutorialObjectiveComplete sees the step just reached already included.
        ++_tutorialObjectiveIndex;
    }
}

void TutorialManager::ShowTutorialObjective() {
    OnNewTutorialObjectiveEvent.Raise();
    // Set after the event, so the freeze holds even if a handler changes the time scale.
    engine::Time::SetTimeScale(0.0f);
}

void TutorialManager::TutorialObjectiveComplete() {
    // Time runs again before the event, which lets a handler slow or stop it anew.
    engine::Time::SetTimeScale(1.0f);
    OnTutorialObjectiveCompletedEvent.Raise();
    // The index is already advanced, so 2 means the second stop has just been completed.
    if (_tutorialObjectiveIndex == 2) {
        if (LevelManager* hub = LevelManager::InstanceIfAny()) {
            hub->UpdatScore(1);
        }
    }
}

void TutorialManager::EndTutorial() {
    // Makes a repeated call harmless to a normal run, whose score would otherwise be reset.
    if (IsTutorialPassed()) {
        return;
    }
    if (_distanceScore) {
        _distanceScore->SetEnabled(true);
    }
    if (_pauseButton) {
        _pauseButton->SetInteractable(true);
    }
    if (LevelManager* hub = LevelManager::InstanceIfAny(); hub && hub->platformGenerator) {
        // The spawn point is updated before generation resumes, so new track starts from the
        // updated point.
        hub->platformGenerator->SetNextSpawnPoint();
        hub->platformGenerator->Resume();
        if (hub->scoreController) {
            hub->scoreController->ResetScore();  // tutorial points do not count
        }
    }
    GetNode().SetActive(false);
    SetTutorialPassed(true);
}

void TutorialManager::ActivateInputBlocker() {
    if (inputBlocker) {
        inputBlocker->SetActive(true);
    }
}

void TutorialManager::DeactivateInputBlocker() {
    if (inputBlocker) {
        inputBlocker->SetActive(false);
    }
}

// Going back to index 0 also makes TwistPrompt see a new step and forget its progress. The time
// scale is left as it is.
void TutorialManager::ResetObjectives() {
    _nextObjective = _tutorialStartOffset;
    _tutorialObjectiveIndex = 0;
    if (tutorialMessageController) {
        tutorialMessageController->ResetAllMessages();
    }
}

void TutorialManager::ResetAllChunks() {
    for (const auto& chunk : chunks) {
        if (chunk) {
            chunk->Reset();
        }
    }
}

void TutorialManager::ActivateAllTutorialChunks() {
    for (const auto& chunk : chunks) {
        if (chunk) {
            chunk->Activate();
        }
    }
}

// The list keeps its entries, so ChunksCount does not drop.
void TutorialManager::DestroyAllTutorialChunks() {
    for (const auto& chunk : chunks) {
        if (chunk) {
            engine::Destroy(*chunk.Get());
        }
    }
}

// --- TwistPrompt ---------------------------------------------------------------------------------

TwistPrompt::TwistPrompt(const Refs& refs)
    : _tutorial(refs.tutorial),
      _messages(refs.messages),
      _generator(refs.generator),
      _runner(refs.runner),
      _shield(refs.shield),
      _card(refs.card),
      _textLabel(refs.text),
      _continueLabel(refs.continueText) {}

// _text keeps the last phrase while the card is hidden, hence the check on the card.
EPhrase TwistPrompt::ShownPhrase() const { return _card && _card->ActiveSelf() ? _text : EPhrase::None; }

void TwistPrompt::Update() {
    if (!_tutorial || !_generator || !_runner || !_shield || !_card) {
        return;
    }
    const int step = _tutorial->GetIndex();
    // Progress belongs to one step. The initial _step of -1 matches no index, so the first frame
    // always starts afresh.
    if (step != _step) {
        _step = step;
        _twisted = false;
        _done = false;
    }
    const bool turning = _generator->AnyRotating();
    const bool messageShown = _messages && _messages->GetNode().ActiveSelf();
    // The index counts stops reached, so 3 covers the stretch between the third and fourth stops.
    // A frozen game or an open message hides the card without losing the step's progress.
    const bool teaching =
        _tutorial->GetNode().ActiveInTree() && (step == 3 || step == 5) && engine::Time::TimeScale() > 0.0f && !messageShown;
    if (teaching && !_done) {
        _twisted = _twisted || (turning && !_wasTurning);  // a turn left over from before the step does not count
        // A turn that starts sets _twisted, but the step is done only when the rotation has ended
        // and the runner is running; until then the card stays.
        _done = _twisted && !turning && _runner->IsRunning();
    }
    // Recorded even when not teaching, otherwise a turn begun earlier would look like a new one
    // when teaching starts.
    _wasTurning = turning;
    const bool show = teaching && !_done;
    if (show) {
        const bool ready = _shield->ActiveSelf();
        const EPhrase text = ready ? EPhrase::FutureTwistGetReady
                             : step == 3
                                 ? UI::TapInput::Wording(EPhrase::FutureTwistTwistNow, EPhrase::FutureTwistTwistNowDesktop)
                                 : EPhrase::FutureTwistKeepTwisting;
        const EPhrase more = ready ? UI::TapInput::Wording(EPhrase::TapToContinue, EPhrase::ClickToContinue) : EPhrase::None;
        // Labels are rewritten only when a phrase changes, not every frame, and before the card is
        // activated below, so it appears with current text.
        if (text != _text || more != _more) {
            _text = text;
            _more = more;
            if (_textLabel) {
                _textLabel->SetText(Localisation::LocalizationManager::GetPhrase(text));
            }
            if (_continueLabel) {
                _continueLabel->SetText(more == EPhrase::None ? std::string()
                                                              : Localisation::LocalizationManager::GetPhrase(more));
            }
        }
    }
    if (_card->ActiveSelf() != show) {
        _card->SetActive(show);
    }
}

// --- TutorialCollider ----------------------------------------------------------------------------

void TutorialCollider::OnTriggerEnter(engine::Collider& other) {
    // Other colliders, such as track pieces, must not restart the tutorial.
    if (!other.CompareTag(Constants::TAG_PLAYER)) {
        return;
    }
    if (LevelManager* hub = LevelManager::InstanceIfAny()) {
        hub->ResetTutorial();
    }
}

}  // namespace FutureTwist
