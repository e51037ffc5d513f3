#pragma once
// Pieces the end-of-game popups share: a label bound to a phrase (English as authored), and the
// coin and video badges drawn beside amounts.

#include "game/localisation/phrase.h"

#include "engine/render/color.h"
#include "engine/render/font.h"
#include "engine/ui/label.h"

#include <glm/vec4.hpp>

#include <string>

namespace engine {
class Button;
class Label;
class Node;
}  // namespace engine

namespace UI::Popups {

// A label in `box` showing `phrase`, with `english` as its authored text.
engine::Label& PhraseText(engine::Node& parent, std::string name, glm::vec4 box, EPhrase phrase, std::string english, float size,
                          const engine::Color& color, engine::FontFace face = engine::FontFace::Bold);
// A pushed button's click sound; returns the button.
engine::Button& WithClickSound(engine::Button& button);
// A pushed button with a click sound whose caption shows `phrase` in `ink`, inset 10 from its
// sides and lip.
engine::Button& CaptionedButton(engine::Node& parent, std::string name, glm::vec4 box, const engine::Color& face,
                                const engine::Color& ink, EPhrase phrase, std::string english, float size);
// A round coin in `box`.
void CoinBadge(engine::Node& parent, glm::vec4 box);
// A small "play" badge: the mark of a button that plays a video.
void VideoBadge(engine::Node& parent, glm::vec4 box, const engine::Color& color);

}  // namespace UI::Popups
