#pragma once
// The overlay that covers a scene change: Show fades it in, Hide fades it out, each over
// `_animDuration` seconds of real time (so a frozen game cannot hold it), then calls back.
//
//   auto& loading = PopupsController::Instance().Show<LoadingPopup>();
//   loading.HideWhenLoaded("MainScene", 1);
//   loading.Show([] { engine::Scenes::Load("MainScene"); });

#include "game/ui/popups/base_popup.h"

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/color.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Image;
class Label;
class Node;
}  // namespace engine

namespace UI::Popups {

class LoadingPopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "LoadingPopup";

    LoadingPopup(engine::Image& bgImage, engine::Label& dots, float animDuration = 1.0f);

    static engine::Node& BuildTemplate(engine::Node& parent);

    void Show(std::function<void()> onComplete = {});
    void Hide(std::function<void()> onComplete = {});
    // Once a scene named `sceneName` or with `buildIndex` has loaded: Hide, then close.
    void HideWhenLoaded(std::string sceneName, int buildIndex);

    float AnimDuration() const { return _animDuration; }

    void Awake() override;
    void Update() override;

private:
    void StartFade(engine::Color from, engine::Color to, std::function<void()> onComplete);
    engine::Routine Fade(engine::Color from, engine::Color to, std::function<void()> onComplete);

    engine::Ref<engine::Image> _bgImage;
    engine::Ref<engine::Label> _dots;
    float _animDuration;
    engine::Color _defColor{};          // the image's authored color, taken in Awake
    engine::Color _clearColor{};        // the same with alpha 0
    engine::RoutineId _fade;            // the fade running, replaced by the next
    engine::Subscription _sceneLoaded;  // set by HideWhenLoaded until that scene loads
    float _clock = 0.0f;                // for the dots
};

}  // namespace UI::Popups
