/*
 * Turns trigger contacts into shield time, destroyed hazards or lost lives, and tells listeners
 * through events. The shield is a countdown in seconds that contacts refill and Update drains, and
 * the bubble's visibility is derived from it every frame. The life count doubles as the alive
 * state: at zero or below, hazards are ignored until the count is raised again.
 */
#include "game/games/run/character_life_controller.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "game/audio/audio_library.h"
#include "game/audio/vibrations_manager.h"
#include "game/games/run/difficulty.h"
#include "game/games/run/pickups.h"
#include "game/games/run/tutorial_flag.h"
#include "game/games/run/voice_lines.h"

#include <fmt/format.h>

#include <cmath>

namespace Games::Run {

using Audio::AudioLibrary;
using Audio::SfxClipName;

CharacterLifeController::CharacterLifeController(Difficulty& difficulty, Utils::TriggerColliderWrapper& triggerCollider,
                                                 engine::MeshRenderer& shield, engine::Label* healthText)
    : _difficulty(difficulty), _triggerCollider(triggerCollider), _shield(shield), _healthText(healthText) {}

void CharacterLifeController::Awake() {
    _onEnter = _triggerCollider->OnTriggerEnterEvent.Add([this](engine::Collider& other) { OnTriggerEntered(other); });
    _shield->SetEnabled(false);
}

void CharacterLifeController::SetHpCount(int count) {
    _hpCount = count;
    OnHpCountChangeEvent.Raise(count);
    if (_healthText) {
        _healthText->SetText(fmt::format("x{}", count));
    }
}

void CharacterLifeController::OnTriggerEntered(engine::Collider& other) {
    engine::Node& node = other.GetNode();
    if (auto* shield = node.GetComponent<ShieldPickup>()) {
        Audio::VibrationsManager::PlayVibration();
        AudioLibrary::PlayAudioClip(SfxClipName::RunShieldCollected);
        // The tutorial check comes first, so pickups made during the tutorial are not counted;
        // afterwards the 3rd, 6th and 9th bring a voice line.
        if (TutorialFlag::IsTutorialPassed() && ++_scorePickupCount % 3 == 0) {
            PlayPositiveVoice();
        }
        // Replaces the time left rather than adding to it.
        _shieldCounter = static_cast<float>(_difficulty->Settings().PowerupDurationInSeconds);
        shield->DeSpawn();
    }
    auto* hazard = node.GetComponent<Pickup>();
    if (!hazard || _hpCount <= 0) {
        return;  // the dead take no more hits: the death was reported already
    }
    Audio::VibrationsManager::PlayVibration();
    if (_shieldCounter > 0.0f || _invincibility) {
        AudioLibrary::PlayAudioClip(SfxClipName::RunEnemyDestroyed);
        OnEnemyKilledEvent.Raise();
    } else {
        AudioLibrary::PlayAudioClip(SfxClipName::RunLifeLost);
        if (TutorialFlag::IsTutorialPassed()) {
            PlayEncourageVoice();
        }
        TakeDamage();
    }
    hazard->DeSpawn();
}

void CharacterLifeController::TakeDamage() {
    // The count drops before the events, so listeners to the hit and the death read the new value.
    SetHpCount(_hpCount - 1);
    OnGetHit.Raise();
    if (_hpCount <= 0) {
        OnPlayerDeadEvent.Raise();
    }
}

// Listeners to the revival still see the old count, as it is set afterwards. Zero is accepted but
// leaves the runner unable to be hit.
void CharacterLifeController::Revive(int hpCount) {
    if (hpCount < 0) {
        engine::log::Error("You can't revive with negative hp count");
        return;
    }
    OnPlayerRevivedEvent.Raise();
    SetHpCount(hpCount);
}

bool CharacterLifeController::ShieldShown(float secondsLeft) {
    if (secondsLeft > 2.0f) {
        return true;
    }
    // At 1.9 s the remainder is 0.4, so the bubble shows; at 1.7 s it is 0.2, so it is hidden.
    return secondsLeft > 0.0f && std::fmod(secondsLeft, 0.5f) > 0.25f;
}

void CharacterLifeController::Update() {
    const bool shown = ShieldShown(_shieldCounter);
    if (_shield->Enabled() != shown) {
        _shield->SetEnabled(shown);
    }
    // May end slightly below zero, which counts as no shield.
    if (_shieldCounter > 0.0f) {
        _shieldCounter -= engine::Time::DeltaTime();
    }
}

}  // namespace Games::Run
