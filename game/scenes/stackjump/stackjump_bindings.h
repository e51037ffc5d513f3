#pragma once
// The connections an editor would make in the StackJump scene: the camera that rises with the tower,
// taps and hints to the jump and the tutorial, the perfect stack's flash, the death's jolt, the
// tutorial's hints, the "Get ready!" banner and the pause button.

#include "engine/anim/smooth_damp.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/camera_shake.h"
#include "engine/render/particle_burst.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/games/stackjump/game_controller.h"
#include "game/games/stackjump/player_controller.h"
#include "game/games/stackjump/score_controller.h"
#include "game/games/stackjump/tutorial.h"
#include "game/localisation/localization_manager.h"
#include "game/scenes/stackjump/stackjump_hud.h"
#include "game/ui/hint_card.h"
#include "game/ui/tap_input.h"

#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <cstddef>

namespace scenes::stackjump {

// The camera rises with the tower: it follows the height the character last stood at, not the
// fling, so a death plays out in view.
class CameraRig final : public engine::Component {
public:
    CameraRig(StackJump::PlayerController& player, glm::vec3 offset) : _player(player), _offset(offset) {}
    void Start() override { _height = Target(); }
    void LateUpdate() override {
        _height = engine::SmoothDamp(_height, Target(), _velocity, 0.35f, engine::kUnlimitedSpeed, engine::Time::DeltaTime());
        GetNode().SetLocalPosition(_offset + glm::vec3(0.0f, _height, 0.0f));
    }

private:
    float Target() const { return _player ? _player->LastGroundCheck().y : _height; }

    engine::Ref<StackJump::PlayerController> _player;
    glm::vec3 _offset;
    float _height = 1.0f;
    float _velocity = 0.0f;
};

// A tap (a press on the screen behind the HUD, Space, Enter or W) jumps. A hint's own press only
// completes its objective: the player then jumps when the hint says, and the last objective ends the
// tutorial.
class JumpBindings final : public engine::Component {
public:
    static constexpr int kTutorialSteps = 3;

    JumpBindings(UI::TapInput& tap, UI::HintCard& hint, StackJump::PlayerController& player, StackJump::Tutorial& tutorial)
        : _tap(tap), _hint(hint), _player(player), _tutorial(tutorial) {}
    void OnEnable() override {
        _onTap = _tap->OnTapEvent.Add([this] {
            if (_player) {
                _player->Jump();
            }
        });
        _onDismiss = _hint->OnDismissEvent.Add([this] { CompleteObjective(); });
    }
    void OnDisable() override {
        _onTap.Reset();
        _onDismiss.Reset();
    }

private:
    void CompleteObjective() {
        if (!_tutorial || !_tutorial->GetNode().ActiveInTree() || !_tutorial->WaitingForObjective()) {
            return;
        }
        const bool last = _tutorial->TutorialStep() >= kTutorialSteps;
        _tutorial->TutorialObjectiveComplete();
        if (last) {
            _tutorial->TutorialOver();
        }
    }

    engine::Ref<UI::TapInput> _tap;
    engine::Ref<UI::HintCard> _hint;
    engine::Ref<StackJump::PlayerController> _player;
    engine::Ref<StackJump::Tutorial> _tutorial;
    engine::Subscription _onTap;
    engine::Subscription _onDismiss;
};

// A perfect stack flashes: a burst of confetti at the character's feet, a white flash over the
// screen and a "Perfect!" that pops and fades.
class PerfectStackFx final : public engine::Component {
public:
    PerfectStackFx(StackJump::ScoreController& score, StackJump::PlayerController& player, engine::ParticleBurst& burst,
                   engine::Image& flash, engine::Label& word)
        : _score(score), _player(player), _burst(burst), _flash(flash), _word(word) {}
    void Start() override {
        _flash->GetNode().SetActive(false);
        _word->GetNode().SetActive(false);
        _onCombo = _score->OnComboChangeEvent.Add([this](int combo) {
            if (combo > 0) {
                Play(combo);
            }
        });
    }
    void OnDestroy() override { _onCombo.Reset(); }
    void Update() override {
        if (_t < 0.0f) {
            return;
        }
        _t += engine::Time::DeltaTime();
        const float k = _t / kTime;
        if (k >= 1.0f) {
            _t = -1.0f;
            _flash->GetNode().SetActive(false);
            _word->GetNode().SetActive(false);
            return;
        }
        _flash->SetColor(engine::Rgb(0xffffff, 0.45f * (1.0f - k) * (1.0f - k)));
        _word->SetColor(engine::Color(_word->GetColor().r, _word->GetColor().g, _word->GetColor().b, 1.0f - k * k));
        const float pop = 1.0f + (kPerfectPop - 1.0f) * (1.0f - k) * (1.0f - k);
        _word->GetNode().SetLocalScale(glm::vec3(pop, pop, 1.0f));
    }

private:
    static constexpr float kTime = 0.6f;

    void Play(int combo) {
        const glm::vec3 feet = _player->GetNode().WorldPosition() - glm::vec3(0.0f, 1.0f, 0.0f);
        _burst->GetNode().SetWorldPosition(feet);
        _burst->Emit(static_cast<std::size_t>(24 + 6 * combo));
        _flash->GetNode().SetActive(true);
        PlacePerfectWord(_word->GetNode());  // the window may have changed shape since the last one
        _word->GetNode().SetActive(true);
        _t = 0.0f;
    }

    engine::Ref<StackJump::ScoreController> _score;
    engine::Ref<StackJump::PlayerController> _player;
    engine::Ref<engine::ParticleBurst> _burst;
    engine::Ref<engine::Image> _flash;
    engine::Ref<engine::Label> _word;
    engine::Subscription _onCombo;
    float _t = -1.0f;  // seconds into the flash; negative when none runs
};

// The death reads at a glance: the camera jolts as the block hits.
class DeathShake final : public engine::Component {
public:
    DeathShake(StackJump::PlayerController& player, engine::CameraShake& shake) : _player(player), _shake(shake) {}
    void OnEnable() override {
        _onDeath = _player->OnPlayerDeathEvent.Add([this] {
            if (_shake) {
                _shake->ShakeOnce(0.35f, 14.0f, 0.03f, 0.45f);
            }
        });
    }
    void OnDisable() override { _onDeath.Reset(); }

private:
    engine::Ref<StackJump::PlayerController> _player;
    engine::Ref<engine::CameraShake> _shake;
    engine::Subscription _onDeath;
};

// The tutorial's hints: each frozen objective shows its phrase until the press that completes it.
class TutorialHints final : public engine::Component {
public:
    TutorialHints(StackJump::Tutorial& tutorial, UI::HintCard& hint) : _tutorial(tutorial), _hint(hint) {}
    void Start() override {
        _hint->Hide();
        if (!_tutorial) {
            return;
        }
        _onObjective = _tutorial->OnNewTutorialObjectiveEvent.Add([this](int step) {
            // The first hint names the controls of the device in hand.
            const std::array<EPhrase, 3> hints{UI::TapInput::Wording(EPhrase::StackTutorial1, EPhrase::StackTutorial1Desktop),
                                               EPhrase::StackTutorial3, EPhrase::StackTutorial4};
            _hint->Show(
                Localisation::LocalizationManager::PhraseText(hints[static_cast<std::size_t>(std::clamp(step, 1, 3) - 1)]));
        });
        _onDone = _tutorial->OnTutorialObjectiveCompletedEvent.Add([this] { _hint->Hide(); });
    }
    void OnDestroy() override {
        _onObjective.Reset();
        _onDone.Reset();
    }

private:
    engine::Ref<StackJump::Tutorial> _tutorial;
    engine::Ref<UI::HintCard> _hint;
    engine::Subscription _onObjective;
    engine::Subscription _onDone;
};

// "Get ready!" over the tower until the first block is sent.
class ReadyBanner final : public engine::Component {
public:
    ReadyBanner(StackJump::GameController& game, engine::Node& banner) : _game(game), _banner(banner) {}
    void Update() override {
        const bool show = _game && !_game->Spawning();
        if (_banner && _banner->ActiveSelf() != show) {
            _banner->SetActive(show);
        }
    }

private:
    engine::Ref<StackJump::GameController> _game;
    engine::Ref<engine::Node> _banner;
};

class PauseOnClick final : public engine::Component {
public:
    PauseOnClick(engine::Button& button, StackJump::GameController& game) : _button(button), _game(game) {}
    void OnEnable() override {
        _click = _button->OnClick.Add([this] {
            if (_game) {
                _game->Pause();
            }
        });
    }
    void OnDisable() override { _click.Reset(); }

private:
    engine::Ref<engine::Button> _button;
    engine::Ref<StackJump::GameController> _game;
    engine::Subscription _click;
};

}  // namespace scenes::stackjump
