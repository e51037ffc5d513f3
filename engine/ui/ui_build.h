#pragma once
// Short builders for screens made in code: a box placed by its edges, a rounded panel, a label and
// a button with a lip. Boxes are {left, bottom, right, top} in UI units from the parent's
// bottom-left corner, so a screen reads like the mock-up it was measured from.
//
//   Node& card = build::Box(safe, "Card", {40, 600, 1040, 900});
//   build::Rounded(card, 48.0f, Rgb(0xffffff));
//   build::Text(build::Box(card, "Title", {40, 180, 960, 260}), "Pocket Trio", 58.0f, ink, FontFace::Bold);

#include "engine/render/color.h"
#include "engine/render/font.h"
#include "engine/ui/label.h"

#include <glm/vec4.hpp>

#include <string>

namespace engine {

class Button;
class Image;
class Node;

namespace build {

Node& Box(Node& parent, std::string name, glm::vec4 edges);
// The shared rounded sprite, its corners `radius` UI units wide.
Image& Rounded(Node& node, float radius, const Color& color);
// Shrinks to fit its box rather than spilling out of it.
Label& Text(Node& node, std::string text, float size, const Color& color, FontFace face = FontFace::Regular,
            HAlign align = HAlign::Left);
// A rounded face over a darker lip; the face is the button's target, tinted when pressed or disabled.
Button& PushButton(Node& parent, std::string name, std::string label, glm::vec4 edges, const Color& face,
                   const Color& text);

}  // namespace build
}  // namespace engine
