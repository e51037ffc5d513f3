#pragma once
// The small "x2" badge a game shows while its score doubler runs. CloseAnim flashes it for
// `_animDuration` seconds of game time and then closes it. It takes no taps.
//
// A game that collects doublers all the time keeps one badge instead of making one per pickup:
// Hide() puts it away unseen, and Reopen() brings it back as a newly shown one (on top, steady,
// not closing). A kept badge hides rather than closes at the end of its flash.

#include "game/ui/popups/base_popup.h"

#include "engine/core/object.h"
#include "engine/render/color.h"

#include <string_view>

namespace engine {
class Graphic;
class Node;
}  // namespace engine

namespace UI::Popups {

class X2Popup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "X2Popup";

    explicit X2Popup(engine::Graphic& graphics, float animDuration = 1.0f, float animSpeed = 1.0f);

    static engine::Node& BuildTemplate(engine::Node& parent);

    float AnimDuration() const { return _animDuration; }
    void CloseAnim();
    bool IsClosing() const { return _closing; }

    void Close() override;
    void Hide();
    void Reopen();
    bool IsShown() const;

    // 0 at even units of `t`, 1 at odd ones, linear between.
    static float TriangleWave(double t);

private:
    engine::Routine Flash();

    engine::Ref<engine::Graphic> _graphics;
    float _animDuration;
    float _animSpeed;
    engine::Color _restColor;  // the face's colour before any flash
    bool _closing = false;     // set by CloseAnim
    bool _kept = false;        // set by Hide: Close hides it from then on
};

}  // namespace UI::Popups
