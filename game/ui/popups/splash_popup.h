#pragma once
// The branded cover of start-up: the game's name card over a full-screen panel, with the loading bar
// of the start-up scene still showing beneath it, and the publisher clip played on top of it first.
// The login sequence closes it through FadeOut once the main scene is in. It takes no taps: they go
// through to the menu beneath.
//
//   auto& splash = PopupsController::Instance().Show<SplashPopup>();
//   splash.PlayVideo(clip, volume);
//   initializer.Initialize([&] { return splash.FadeOut([&] { splash.Close(); }); }, ...);
//
// The card stays opaque for a short while after it comes into view (so it is seen, and the menu
// beneath has drawn), then goes quickly: a long fade would show the card see-through over the menu.
// Both run on the unscaled frame clock: headless, they take frames, not real time.

#include "game/ui/popups/base_popup.h"

#include "engine/core/object.h"

#include <filesystem>
#include <functional>
#include <string_view>

namespace engine {
class Group;
class Node;
class RawImage;
class VideoPlayer;
}  // namespace engine

namespace UI::Popups {

class SplashPopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "SplashPopup";

    static constexpr float kHoldSeconds = 0.5f;
    static constexpr float kFadeSeconds = 0.25f;

    explicit SplashPopup(engine::RawImage& video, float duration = kFadeSeconds, float hold = kHoldSeconds);

    static engine::Node& BuildTemplate(engine::Node& parent);

    // Plays `clip` once over the card, its sound at `volume`; a clip that cannot be played is logged
    // and the card shows at once. `onEnded` (if set) runs when the card comes into view.
    void PlayVideo(const std::filesystem::path& clip, float volume, std::function<void()> onEnded = {});
    // True while the clip is on screen.
    bool VideoPlaying() const;

    // Waits for the clip to end and for the card to have been in view `_hold` seconds, then takes
    // the popup's transparency from 1 to 0 over `_duration` seconds, then calls `onComplete` (if set).
    engine::Routine FadeOut(std::function<void()> onComplete);
    // The fade, then the close.
    void CloseAsync() override;

    float Duration() const { return _duration; }
    float Hold() const { return _hold; }
    float Alpha() const;

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::RawImage> _video;
    engine::Ref<engine::VideoPlayer> _player;
    engine::Ref<engine::Group> _canvasGroup;  // fetched in Start
    float _duration;
    float _hold;
    float _cardInView = 0.0f;  // seconds the card has shown, the clip over
    bool _closing = false;
};

}  // namespace UI::Popups
