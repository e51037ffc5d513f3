/*
 * Builds the nodes a popup is laid out on: a root stretched over its parent with the dim image,
 * and under it a window of fixed size holding a shadow and the panel. BackdropFade on the root and
 * the animator on the window each run their own effect, and the caller gets root and panel to fill
 * in.
 */
#include "game/ui/popups/popup_frame.h"

#include "game/ui/animations/ui_animator_controller.h"
#include "game/ui/animations/ui_scale_animation.h"
#include "game/ui/ui_palette.h"

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/tween.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <utility>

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
                // Each step starts again from the palette colour, so the factors do not pile up:
                // at t = 0.5 the ease-out gives 0.75 of the full alpha.
                engine::Color c = Palette::kBackdrop;
                c.a *= engine::EaseOutQuad(t);
                image->SetColour(c);
            }
        }));
    }
};

}  // namespace

PopupFrame BuildPopupFrame(engine::Node& parent, std::string name, glm::vec2 size) {
    engine::Node& root = parent.AddChild(std::move(name));
    root.AddComponent<engine::UiRect>().Stretch();
    root.AddComponent<engine::Image>().SetColour(Palette::kBackdrop);
    root.AddComponent<BackdropFade>();

    engine::Node& window = root.AddChild("Window");
    window.AddComponent<engine::UiRect>().Place({0.5f, 0.5f}, size);
    window.AddComponent<UIAnimationsTools::UiAnimatorController>(ConfigData::UiAnimationConfig::UiScaleAnimation::PopIn());
    // Added before the panel so that it lies beneath it. For an 880 x 860 window it spans (6, -18)
    // to (874, 842): 12 narrower and 18 lower.
    engine::build::Rounded(engine::build::Box(window, "Shadow", {6.0f, -18.0f, size.x - 6.0f, size.y - 18.0f}),
                           kCornerRadius, Palette::kShadow);
    engine::Node& panel = window.AddChild("Panel");
    panel.AddComponent<engine::UiRect>().Stretch();
    engine::build::Rounded(panel, kCornerRadius, Palette::kPanel);
    return {.root = root, .panel = panel};
}

}  // namespace UI::Popups
