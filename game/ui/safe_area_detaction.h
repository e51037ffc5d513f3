#pragma once
// Tells listeners when the screen's safe area changes (a window resized, a phone turned). Layouts
// keep clear of notches by themselves (engine::SafeAreaRect); this is for code that must react.
//
//   engine::Subscription s = UI::SafeAreaDetaction::OnSafeAreaChanged().Add([](glm::vec4 area) { ... });

#include "engine/core/component.h"
#include "engine/core/event.h"

#include <glm/vec4.hpp>

namespace UI {

class SafeAreaDetaction final : public engine::Component {
public:
    // The new safe area: x, y from the top-left, width, height, in screen pixels.
    static engine::Event<glm::vec4>& OnSafeAreaChanged();

    const glm::vec4& SafeArea() const { return _safeArea; }

    void Awake() override;
    void Update() override;

private:
    glm::vec4 _safeArea{0.0f};  // the area last seen; set in Awake and on each change
};

}  // namespace UI
