#include "game/ui/popups/popup_frame.h"

#include "game/shared/palette.h"
#include "game/ui/animations/ui_animator_controller.h"
#include "game/ui/animations/ui_scale_animation.h"

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace UI::Popups {
namespace {

constexpr float kCornerRadius = 56.0f;
constexpr float kFadeSeconds = 0.18f;

// Fades the dim in as the window scales in, in unscaled time like every UI animation.
class BackdropFade final : public engine::Component {
public:
    void OnEnable() override {
        const engine::Ref<engine::Image> image(GetComponent<engine::Image>());
        StartRoutine(engine::Tween(kFadeSeconds, [image](float t) {
            if (image) {
                engine::Color c = Palette::kBackdrop;
                c.a *= engine::EaseOutQuad(t);
                image->SetColor(c);
            }
        }));
    }
};

// Keeps the whole window on screen: a window taller or wider than the screen leaves room for
// (a landscape window is about 1080 units tall) shrinks about its middle until it fits with a margin.
// It scales the window's face and shadow, not the window, whose own scale the show animation owns.
class FitOnScreen final : public engine::Component {
public:
    FitOnScreen(engine::UiRect& screen, engine::UiRect& window, std::vector<engine::Ref<engine::Node>> faces)
        : _screen(screen), _window(window), _faces(std::move(faces)) {}

    void Start() override { Fit(); }
    void Update() override { Fit(); }

private:
    void Fit() {
        if (!_screen || !_window) return;
        const glm::vec2 room = _screen->Size() - 2.0f * kPopupScreenMargin;
        // A popup may resize its window to the screen itself; the shadow hangs 18 below it.
        const glm::vec2 size = _window->SizeDelta() + glm::vec2{0.0f, 36.0f};
        if (room.x <= 0.0f || room.y <= 0.0f || size.x <= 0.0f || size.y <= 0.0f) return;
        const float scale = std::min({1.0f, room.x / size.x, room.y / size.y});
        if (scale == _scale) return;
        _scale = scale;
        for (const engine::Ref<engine::Node>& face : _faces) {
            if (face) face->SetLocalScale({scale, scale, 1.0f});
        }
    }

    engine::Ref<engine::UiRect> _screen;
    engine::Ref<engine::UiRect> _window;
    std::vector<engine::Ref<engine::Node>> _faces;
    float _scale = 0.0f;
};

}  // namespace

PopupFrame BuildPopupFrame(engine::Node& parent, std::string name, glm::vec2 size) {
    engine::Node& root = parent.AddChild(std::move(name));
    auto& screen = root.AddComponent<engine::UiRect>();
    screen.Stretch();
    root.AddComponent<engine::Image>().SetColor(Palette::kBackdrop);
    root.AddComponent<BackdropFade>();

    engine::Node& window = root.AddChild("Window");
    auto& windowRect = window.AddComponent<engine::UiRect>();
    windowRect.Place({0.5f, 0.5f}, size);
    window.AddComponent<UIAnimationsTools::UiAnimatorController>(ConfigData::UiAnimationConfig::UiScaleAnimation::PopIn());
    // Stretched, not boxed: it scales about its middle with the panel when the window is fitted.
    engine::Node& shadow = window.AddChild("Shadow");
    shadow.AddComponent<engine::UiRect>().Stretch({6.0f, -18.0f, 6.0f, 18.0f});
    engine::build::Rounded(shadow, kCornerRadius, Palette::kShadow);
    engine::Node& panel = window.AddChild("Panel");
    panel.AddComponent<engine::UiRect>().Stretch();
    engine::build::Rounded(panel, kCornerRadius, Palette::kPanel);
    window.AddComponent<FitOnScreen>(screen, windowRect, std::vector<engine::Ref<engine::Node>>{shadow, panel});
    return {.root = root, .panel = panel};
}

}  // namespace UI::Popups
