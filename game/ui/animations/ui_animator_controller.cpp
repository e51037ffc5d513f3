/*
 * Drives one shared animation on its own node: OnEnable and the two public plays all go through
 * Run, which keeps a single routine going at a time. The scale taken in Awake is what the element
 * returns to after a show or a cut-off play.
 */
#include "game/ui/animations/ui_animator_controller.h"

#include "engine/core/node.h"
#include "engine/core/object.h"

#include <utility>

namespace UI::UIAnimationsTools {

UiAnimatorController::UiAnimatorController(std::shared_ptr<const ConfigData::UiAnimationConfig::UiAnimation> animation,
                                           bool animateShow, bool animateHide)
    : _animation(std::move(animation)), _animateShow(animateShow), _animateHide(animateHide) {}

// Must be read before any play changes the scale, since every restore relies on it.
void UiAnimatorController::Awake() { _defaultScale = GetNode().LocalScale(); }

void UiAnimatorController::OnEnable() {
    if (_animateShow) {
        // The last sample usually falls short of the curve's end, so the end action sets the exact
        // scale.
        Run(false, [self = engine::Ref<UiAnimatorController>(this)] {
            if (self) {
                self->RestoreDefaultScale();
            }
        });
    }
}

void UiAnimatorController::OnDisable() {
    // The engine has already stopped this component's routines; what is left is to not leave the
    // element half-scaled for its next show.
    if (_animateHide && _animation && _played) {
        RestoreDefaultScale();
    }
}

void UiAnimatorController::Play(std::function<void()> onComplete) { Run(false, std::move(onComplete)); }

void UiAnimatorController::PlayInverse(std::function<void()> onComplete) { Run(true, std::move(onComplete)); }

void UiAnimatorController::Run(bool inverse, std::function<void()> onComplete) {
    if (!_animation) {
        return;
    }
    // UiScaleAnimation multiplies the scale it finds at its start, so a half-way scale would
    // distort the whole new play.
    if (_played) {
        StopRoutine(_routine);
        _animation->SetLastFrame(GetNode());
    }
    _played = true;
    _routine = StartRoutine(_animation->Play(GetNode(), inverse, std::move(onComplete)));
}

void UiAnimatorController::RestoreDefaultScale() { GetNode().SetLocalScale(_defaultScale); }

}  // namespace UI::UIAnimationsTools
