/*
 * Runs the first-time tutorial from Awake, which either switches the node off at once or holds
 * back pausing, scoring and the level builder while the authored chunks are laid. Update then
 * compares the player's x with the next objective and stops time there; TutorialObjectiveComplete
 * starts it again, and EndTutorial releases what Awake held back.
 */
#include "game/games/run/tutorial.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "game/audio/audio_library.h"
#include "game/games/run/distance_score.h"
#include "game/games/run/level_builder.h"
#include "game/games/run/tutorial_flag.h"

namespace Games::Run {

Tutorial::Tutorial(TutorialDef def, LevelBuilder& levelBuilder, DistanceScore& distanceScore, engine::Node& player,
                   engine::Button& pauseButton)
    : _def(std::move(def)),
      _levelBuilder(levelBuilder),
      _distanceScore(distanceScore),
      _player(player),
      _pauseButton(pauseButton) {}

bool Tutorial::IsTutorialPassed() { return TutorialFlag::IsTutorialPassed(); }

void Tutorial::Awake() {
    if (IsTutorialPassed()) {
        // Makes a later EndTutorial return early, so it cannot resume the builder or write the
        // flag again.
        _ended = true;
        _pauseButton->SetInteractable(true);
        GetNode().SetActive(false);
        return;
    }
    Audio::AudioLibrary::PlayVoice(Audio::EVoiceClipName::RunGameIntro);
    _pauseButton->SetInteractable(false);
    // The builder's own first frame resumes its routine, so generated chunks follow these.
    _levelBuilder->Pause();
    _distanceScore->SetEnabled(false);
    for (const TrackGeneration::Chunk& chunk : _def.tutorialChunks) {
        _levelBuilder->BuildChunk(&chunk);
    }
    _nextObjective = _def.tutorialStartOffset;
}

void Tutorial::Update() {
    if (_ended || AllObjectivesShown()) {
        return;
    }
    const float distance = _def.tutorialObjectives[static_cast<std::size_t>(_tutorialObjectiveIndex)];
    // Each distance counts from the previous trigger point. With a start offset of 10 and
    // objectives 5 and 8, the first fires past 15 and the second past 23.
    if (_player->WorldPosition().x > distance + _nextObjective) {
        OnNewTutorialObjectiveEvent.Raise(_tutorialObjectiveIndex);
        engine::Time::SetTimeScale(0.0f);
        _nextObjective += distance;
        ++_tutorialObjectiveIndex;
    }
}

void Tutorial::TutorialObjectiveComplete() {
    engine::Time::SetTimeScale(1.0f);
    // Update has already moved the index on, so the objective being completed is the one before
    // it.
    OnTutorialObjectiveCompletedEvent.Raise(_tutorialObjectiveIndex - 1);
}

void Tutorial::EndTutorial() {
    if (_ended) {
        return;
    }
    _ended = true;
    _distanceScore->SetEnabled(true);
    _pauseButton->SetInteractable(true);
    _levelBuilder->Resume();
    TutorialFlag::SetTutorialPassed(true);
    GetNode().SetActive(false);
}

}  // namespace Games::Run
