#pragma once
// The mini-games' one tap. A press on its rectangle (a left click or a touch) or, on a keyboard,
// Space or Enter, plus any keys a game keeps of its own, raises OnTapEvent. Put it on an invisible,
// full-screen raycast target beneath the HUD, so presses on the HUD's buttons and on a hint card
// stay theirs.
//
// Taps count only while the game runs (time scale above 0), and a key not in the frame the game
// comes back from a freeze: the Space or Enter that closes a hint or presses a popup's button is not
// also a jump or a lane change.
//
//   auto& tap = tapArea.AddComponent<UI::TapInput>(std::vector{engine::Key::W});
//   _onTap = tap.OnTapEvent.Add([this] { _player->Jump(); });

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/input/input_state.h"
#include "engine/ui/pointer.h"
#include "game/localisation/phrase.h"

#include <vector>

namespace UI {

class TapInput final : public engine::Component, public engine::PointerDownHandler {
public:
    explicit TapInput(std::vector<engine::Key> extraKeys = {});

    engine::Event<> OnTapEvent;

    void OnPointerDown(const engine::PointerData& data) override;
    void Update() override;

    // Whether a finger has touched the screen in this App (set by the first touch, a pointer id above
    // 0, never cleared); until one has, the player is taken to be at a desktop with a mouse and a
    // keyboard.
    static bool TouchSeen();
    static void NoteTouch(const engine::PointerData& data);
    // The phrase for the device in hand: `touch` once a finger was seen, else `desktop`.
    static EPhrase Wording(EPhrase touch, EPhrase desktop) { return TouchSeen() ? touch : desktop; }

    // Space, Enter or one of `extraKeys` went down this frame.
    static bool AnyKeyDown(const std::vector<engine::Key>& extraKeys = {});

private:
    std::vector<engine::Key> _extraKeys;
    bool _wasFrozen = true;  // the time scale was 0 at the last update (or none ran yet)
};

}  // namespace UI
