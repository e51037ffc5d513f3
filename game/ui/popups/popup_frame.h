#pragma once
// The look every popup shares, for popup templates: the screen dimmed behind it (the dim takes
// every tap, so nothing beneath reacts), a white rounded window with a soft shadow in the middle,
// and the window scaling in when the popup appears. A window the screen has no room for (a tall one
// in a landscape window) is shrunk to fit, kPopupScreenMargin from the screen's edges.
//
//   engine::Node& BuildPausePopup(engine::Node& parent) {
//       const PopupFrame frame = BuildPopupFrame(parent, "PausePopup", {880, 700});
//       engine::build::Text(engine::build::Box(frame.panel, "Title", {50, 580, 830, 660}), ...);
//       frame.root.AddComponent<PausePopup>(...);
//       return frame.root;
//   }

#include <glm/vec2.hpp>

#include <string>

namespace engine {
class Node;
}

namespace UI::Popups {

inline constexpr float kPopupScreenMargin = 30.0f;

struct PopupFrame {
    engine::Node& root;   // stretched over the popups' container; the popup component goes here
    engine::Node& panel;  // the window's face, `size` UI units; boxes inside are placed from its bottom-left
};

PopupFrame BuildPopupFrame(engine::Node& parent, std::string name, glm::vec2 size);

}  // namespace UI::Popups
