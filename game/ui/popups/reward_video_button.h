#pragma once
// Makes the button on its node clickable only while a rewarded video is ready, checked each time
// the button is shown.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Button;
}

namespace UI::Popups {

class RewardVideoButton final : public engine::Component {
public:
    void Awake() override;
    void OnEnable() override;

private:
    engine::Ref<engine::Button> _button;  // the button on this node, found in Awake
};

}  // namespace UI::Popups
