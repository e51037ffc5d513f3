#pragma once
// The "video" the local rewarded-video service plays: a full-screen card of our own making (a
// little tower of bouncing blocks under a promo line), a countdown to the reward, a progress bar
// and a close button. It animates in real time, so it moves while the game is frozen.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <array>

namespace engine {
class Button;
class Label;
class Node;
class UiRect;
}  // namespace engine

namespace platform::ads {

class VideoCard final : public engine::Component {
public:
    static constexpr int kBlocks = 5;

    struct Parts {
        engine::Label& countdown;
        engine::Label& caption;
        engine::UiRect& progress;  // stretched from the left as the video plays
        engine::Button& close;
        std::array<engine::UiRect*, kBlocks> blocks;
    };

    explicit VideoCard(const Parts& parts);

    // Builds the card (inactive) under `parent`, with its own canvas above everything else.
    static VideoCard& Build(engine::Node& parent, int sortOrder);

    // What the card says for a video of `total` seconds with `left` still to watch.
    void Present(float total, float left);

    engine::Button* CloseButton() const { return _close.Get(); }

    void OnEnable() override;
    void Update() override;

private:
    engine::Ref<engine::Label> _countdown;
    engine::Ref<engine::Label> _caption;
    engine::Ref<engine::UiRect> _progress;
    engine::Ref<engine::Button> _close;
    std::array<engine::Ref<engine::UiRect>, kBlocks> _blocks;
    float _clock = 0.0f;  // real seconds since the card appeared
};

}  // namespace platform::ads
