#pragma once
// Makes the button on its node clickable only while a rewarded video is ready: checked each time
// the button is shown, and followed while it stays shown, since the network loads the next video a
// moment after one closes (a revive video closed early leaves the rewards popup up before then).
// Only a change of readiness touches the button, so a popup that made it unclickable after a press
// keeps it so until the ready video is gone and another has loaded.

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
    void Update() override;

private:
    static bool VideoReady();

    engine::Ref<engine::Button> _button;  // the button on this node, found in Awake
    bool _ready = false;                  // readiness last applied to the button
};

}  // namespace UI::Popups
