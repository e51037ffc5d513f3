/*
 * Assembles nodes and components into ready-made screen pieces. A box node comes first, since the
 * image and label builders add their component to a node that exists already; the button combines
 * all three. Each builder returns a reference to what it made, so the caller can adjust it
 * further.
 */
#include "engine/ui/ui_build.h"

#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

#include <utility>

namespace engine::build {

Node& Box(Node& parent, std::string name, glm::vec4 edges) {
    Node& node = parent.AddChild(std::move(name));
    // Edges {40, 600, 1040, 900} become a 1000 by 300 box offset by (40, 600) from the parent's
    // corner.
    node.AddComponent<UiRect>().Place({0.0f, 0.0f}, {edges.z - edges.x, edges.w - edges.y}, {edges.x, edges.y});
    return node;
}

Image& Rounded(Node& node, float radius, const Color& color) {
    auto& image = node.AddComponent<Image>();
    image.SetSprite(FontAtlas::Get().RoundedSprite());
    // The atlas's rounded sprite has a 31-texel corner.
    image.SetBorderScale(radius / 31.0f);
    image.SetColor(color);
    return image;
}

Label& Text(Node& node, std::string text, float size, const Color& color, FontFace face, HAlign align) {
    auto& label = node.AddComponent<Label>();
    label.SetText(std::move(text));
    label.SetFontSize(size);
    label.SetFace(face);
    label.SetAlign(align, VAlign::Middle);
    label.SetColor(color);
    label.SetOverflow(Overflow::Shrink);
    return label;
}

Button& PushButton(Node& parent, std::string name, std::string label, glm::vec4 edges, const Color& face,
                   const Color& text) {
    constexpr float kLip = 10.0f;
    const Color lip{face.r * 0.78f, face.g * 0.78f, face.b * 0.78f, face.a};
    // Added before the face, so it is drawn beneath it. Edges from 200 to 320 give a lip from 200
    // to 310 and a face from 210 to 320, leaving 10 units of lip showing.
    Rounded(Box(parent, name + "Lip", {edges.x, edges.y, edges.z, edges.w - kLip}), 36.0f, lip);
    Node& node = Box(parent, std::move(name), {edges.x, edges.y + kLip, edges.z, edges.w});
    Rounded(node, 36.0f, face);
    auto& button = node.AddComponent<engine::Button>();
    // Opaque tints: a see-through face would show the lip behind it.
    button.SetLook({.pressed = {0.86f, 0.86f, 0.86f, 1.0f}, .disabled = {0.92f, 0.92f, 0.95f, 1.0f}});
    Node& caption = node.AddChild("Label");
    caption.AddComponent<UiRect>().Stretch({12.0f, 0.0f, 12.0f, 0.0f});
    Text(caption, std::move(label), 46.0f, text, FontFace::Bold, HAlign::Center);
    return button;
}

}  // namespace engine::build
