#pragma once
// Plays a UI element's show animation each time the element becomes active, and explicit plays
// forwards or backwards. Put it on the element that scales (a popup's window, a screen's card).
//
//   window.AddComponent<UI::UIAnimationsTools::UiAnimatorController>(UiScaleAnimation::PopIn());
//   animator.Play([this] { engine::Time::SetTimeScale(0.0f); });   // the pause popup's entrance
//
// A new play first stops the previous one and puts the element at the animation's last frame, so a
// restart never begins from a half-way scale. Without an animation nothing plays and no end action
// is called.
//
// The hide animation cannot be seen here: an inactive element is neither drawn nor given routines.
// When the element goes inactive with hide animation on, the running play is cut short and the
// element is left at its own scale, ready for the next show.

#include "game/ui/animations/ui_animation.h"

#include "engine/core/component.h"

#include <glm/vec3.hpp>

#include <functional>
#include <memory>

namespace UI::UIAnimationsTools {

class UiAnimatorController final : public engine::Component {
public:
    explicit UiAnimatorController(std::shared_ptr<const ConfigData::UiAnimationConfig::UiAnimation> animation,
                                  bool animateShow = true, bool animateHide = true);

    void Play(std::function<void()> onComplete = {});
    void PlayInverse(std::function<void()> onComplete = {});

    const glm::vec3& DefaultScale() const { return _defaultScale; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Run(bool inverse, std::function<void()> onComplete);
    void RestoreDefaultScale();

    std::shared_ptr<const ConfigData::UiAnimationConfig::UiAnimation> _animation;
    bool _animateShow;
    bool _animateHide;
    glm::vec3 _defaultScale{1.0f};  // the element's own scale, taken in Awake
    engine::RoutineId _routine;     // the last play started, kept after it ends
    bool _played = false;           // set by the first play; a later play snaps to the last frame first
};

}  // namespace UI::UIAnimationsTools
