/*
 * Awake finds the button and Start subscribes to it, so a node without one stays silent; the
 * handler reads _clickSxfName at each click, so a later SetSfx takes effect.
 */
#include "game/audio/button_click_sound_component.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "game/audio/audio_library.h"

namespace Audio {

void ButtonClickSoundComponent::Awake() { _button = GetNode().GetComponent<engine::Button>(); }

void ButtonClickSoundComponent::Start() {
    if (!_button) {
        return;
    }
    _onClick = _button->OnClick.Add([this] { AudioLibrary::PlayAudioClip(_clickSxfName, std::nullopt, false); });
}

}  // namespace Audio
