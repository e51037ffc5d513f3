#pragma once
// Plays an effect when the button on its node is clicked (2D, never limited).

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/audio/clip_names.h"

namespace engine {
class Button;
}

namespace Audio {

class ButtonClickSoundComponent final : public engine::Component {
public:
    explicit ButtonClickSoundComponent(SfxClipName clickSfx = SfxClipName::ButtonPress) : _clickSxfName(clickSfx) {}

    void SetSfx(SfxClipName name) { _clickSxfName = name; }

    void Awake() override;
    void Start() override;

private:
    SfxClipName _clickSxfName;
    engine::Ref<engine::Button> _button;  // the button on this node, taken on waking
    engine::Subscription _onClick;
};

}  // namespace Audio
