/*
 * Turns landings into points, tracks the perfect-stack combo and the doubler's time, and keeps the
 * best score. A centred block only sets a flag; the next landing reads it, updates the combo, adds
 * the points and then clears it, so the centring event has to arrive before its landing. A
 * collected pickup starts a countdown that Update runs down, while LateUpdate closes the badge as
 * it nears its end. Initialise must be called for landings to count, and a new best is stored in
 * OnDisable.
 */
#include "game/games/stackjump/score_controller.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "game/audio/audio_library.h"
#include "game/games/stackjump/block_movement.h"
#include "game/games/stackjump/blocks_controller.h"
#include "game/games/stackjump/player_controller.h"
#include "game/games/stackjump/points_pickup.h"
#include "game/games/stackjump/tutorial.h"
#include "game/saves/player_data.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/x2_popup.h"
#include "game/utils/floating_text_controller.h"

#include <vector>

namespace StackJump {

using PlayerSavesResource::PlayerData;

namespace {
// Made with the program, not at the first line spoken during play.
const std::vector<Audio::EVoiceClipName> kPositiveLines{Audio::EVoiceClipName::Positive1, Audio::EVoiceClipName::Positive2,
                                                        Audio::EVoiceClipName::Positive3, Audio::EVoiceClipName::Positive4,
                                                        Audio::EVoiceClipName::Positive5, Audio::EVoiceClipName::Positive6,
                                                        Audio::EVoiceClipName::Positive7};
}  // namespace

ScoreController::ScoreController(BlocksController& blocksController, Utils::FloatingTextController& floatingText)
    : _blocksController(blocksController), _floatingText(floatingText) {}

// The bonus rises in steps and stays at 5 from the eleventh perfect landing on. The sixth gives 3,
// so OnPlayerLanded scores 3 + 1 = 4 points, or 8 while doubled.
int ScoreController::ComboPointsFor(int comboCount) {
    if (comboCount <= 0) return 0;
    if (comboCount <= 2) return 1;
    if (comboCount <= 5) return 2;
    if (comboCount <= 7) return 3;
    if (comboCount <= 10) return 4;
    return 5;
}

void ScoreController::Awake() {
    _onBlockCentered = BlockMovement::OnBlockCenteredEvent().Add([this] { _blockCentered = true; });
}

void ScoreController::Initialise(PlayerController& player) {
    _player = player;
    _onPlayerLanded = player.OnPlayerLandedEvent.Add([this] { OnPlayerLanded(); });
}

void ScoreController::Start() {
    _pickupTimer = 0.0f;
    _highScore.SetScore(PlayerData::GetHighScore(EMiniGame::StackJump, 0));
    _onPickupCollected = PointsPickup::OnPickupCollectedEvent().Add([this] { OnPickupCollected(); });
    // One badge for the whole game, made now: a new one per pickup would build a popup during play.
    _x2Popup = UI::Popups::PopupsController::Instance().Show<UI::Popups::X2Popup>();
    _x2Popup->Hide();
}

// The handlers capture this, so they must not outlive the component.
void ScoreController::OnDestroy() {
    _onBlockCentered.Reset();
    _onPlayerLanded.Reset();
    _onPickupCollected.Reset();
}

void ScoreController::SetComboPoints(int points) {
    _comboPoints = points;
    OnComboChangeEvent.Raise(points);
}

void ScoreController::PlayPositiveVoice() { Audio::AudioLibrary::PlayVoice(kPositiveLines); }

void ScoreController::OnPlayerLanded() {
    if (_blockCentered) {
        Audio::AudioLibrary::PlayAudioClip(Audio::SfxClipName::StackJumpPerfectStack);
        // Tested before the increment, so the voice line plays at counts 0, 3 and 6: the first,
        // fourth and seventh perfect landings in a row.
        if (Tutorial::IsTutorialPassed() && _comboCount % 3 == 0) {
            PlayPositiveVoice();
        }
        ++_comboCount;
        SetComboPoints(ComboPointsFor(_comboCount));
    } else {
        _comboCount = 0;
        SetComboPoints(0);
    }
    // SetComboPoints has already run, so this landing's own bonus is included: a first perfect
    // stack scores 2, and one that breaks the combo scores 1, each twice that while the doubler
    // runs.
    const int points = (_pickupTimer > 0.0f ? 2 : 1) * (_comboPoints + 1);
    _floatingText->ShowFloatingText(points);
    _score.SetScore(_score.Score() + points);
    const auto score = static_cast<int>(_score.Score());
    OnScoreChangeEvent.Raise(score);
    OnPointsAddedEvent.Raise(points);
    // Equalling the best does not count as beating it. The best then follows the score upwards,
    // but the event is raised once per game.
    if (_score.Score() > _highScore.Score()) {
        _highScore.SetScore(_score.Score());
        if (!_highScoreSet) {
            _highScoreSet = true;
            OnSetHighScoreEvent.Raise();
        }
    }
    _blockCentered = false;
}

void ScoreController::OnPickupCollected() {
    if (Tutorial::IsTutorialPassed()) {
        if (_pickupCounter % 3 == 0) {
            PlayPositiveVoice();
        }
        ++_pickupCounter;
    }
    // Replaces the time left rather than adding to it, so a second pickup restarts the doubling at
    // its full length.
    _pickupTimer = static_cast<float>(_blocksController->Settings().PowerupDurationInSeconds);
    if (!_x2Popup) {
        _x2Popup = UI::Popups::PopupsController::Instance().Show<UI::Popups::X2Popup>();
        _x2Popup->Hide();
    }
    _x2Popup->Reopen();
}

void ScoreController::Update() { _pickupTimer -= engine::Time::DeltaTime(); }

void ScoreController::LateUpdate() {
    // Closing starts once less than the animation's length is left, so it plays over the last
    // stretch of doubling. The IsClosing test keeps later frames from starting it again.
    if (_x2Popup && _x2Popup->IsShown() && !_x2Popup->IsClosing() && _pickupTimer < _x2Popup->AnimDuration()) {
        _x2Popup->CloseAnim();
    }
}

void ScoreController::OnDisable() {
    if (_x2Popup) {
        engine::Destroy(_x2Popup->GetNode());  // the popups outlive the scene; a kept badge must not
    }
    if (_highScoreSet) {
        PlayerData::SetNewHighScore(EMiniGame::StackJump, static_cast<std::int32_t>(_highScore.Score()));
    }
}

}  // namespace StackJump
