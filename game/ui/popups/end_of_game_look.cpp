/*
 * Shared building blocks for popups: translated captions, buttons that click, and small badges.
 * CaptionedButton combines the first two, giving a push button a sound and a caption child. Boxes
 * are left, bottom, right and top edges in the parent's coordinates.
 */
#include "game/ui/popups/end_of_game_look.h"

#include "game/audio/button_click_sound_component.h"
#include "game/localisation/localization_component.h"
#include "game/shared/palette.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_build.h"

#include <utility>

namespace UI::Popups {

namespace build = engine::build;

engine::Label& PhraseText(engine::Node& parent, std::string name, glm::vec4 box, EPhrase phrase, std::string english, float size,
                          const engine::Color& color, engine::FontFace face) {
    engine::Node& node = build::Box(parent, std::move(name), box);
    engine::Label& label = build::Text(node, std::move(english), size, color, face, engine::HAlign::Center);
    node.AddComponent<Localisation::LocalizationComponent>(phrase, ELanguage::English);
    return label;
}

engine::Button& WithClickSound(engine::Button& button) {
    button.GetNode().AddComponent<Audio::ButtonClickSoundComponent>();
    return button;
}

engine::Button& CaptionedButton(engine::Node& parent, std::string name, glm::vec4 box, const engine::Color& face,
                                const engine::Color& ink, EPhrase phrase, std::string english, float size) {
    // The button's own text is left empty because the caption is a separate child, which carries
    // the phrase to translate.
    engine::Button& button = WithClickSound(build::PushButton(parent, std::move(name), "", box, face, ink));
    // The caption's box is local to the button: for {120, 290, 780, 420}, which is 660 by 130, it
    // is {10, 0, 650, 120}.
    PhraseText(button.GetNode(), "Caption", {10, 0, box.z - box.x - 10, box.w - box.y - 10}, phrase, std::move(english), size,
               ink);
    return button;
}

void CoinBadge(engine::Node& parent, glm::vec4 box) {
    // The height alone sets the radius, so the box must be square to give a round coin. At 40 by
    // 40 the radius is 20, and the shine is inset by 10, leaving 20 by 20 with radius 10.
    const float d = box.w - box.y;
    build::Rounded(build::Box(parent, "Coin", box), d / 2.0f, Palette::kSun);
    build::Rounded(build::Box(parent, "CoinShine", {box.x + d * 0.25f, box.y + d * 0.25f, box.z - d * 0.25f, box.w - d * 0.25f}),
                   d / 4.0f, engine::Rgb(0xffe9a3));
}

void VideoBadge(engine::Node& parent, glm::vec4 box, const engine::Color& color) {
    // The play sign is a text glyph sized by the box's height, so it scales with the box.
    build::Text(build::Box(parent, "Video", box), "\u25b6", box.w - box.y, color, engine::FontFace::Bold, engine::HAlign::Center);
}

}  // namespace UI::Popups
