#pragma once
// The "video" the local rewarded-video service plays: a full-screen card of our own making (a
// little tower of bouncing blocks under a promo line), a countdown to the reward, a progress bar
// and a close button. It animates in real time, so it moves while the game is frozen.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <array>
#include <string>

namespace engine {
class Button;
class Label;
class Node;
class UiRect;
}  // namespace engine

namespace platform::ads {

// What the card says, in the player's language: the game hands these over, the service knows no
// phrases of its own. `rewardIn` holds "{0}" where the seconds go.
struct VideoCardTexts {
    std::string rewardIn = "Reward in {0}";
    std::string rewardEarned = "Reward earned!";
    std::string thanks = "Thanks for watching!";
    std::string tagline = "Stack it. Run it. Twist it.";
    std::string subline = "Three games in your pocket";
};

class VideoCard final : public engine::Component {
public:
    static constexpr int kBlocks = 5;

    struct Parts {
        engine::Label& countdown;
        engine::Label& caption;
        engine::Label& subline;
        engine::UiRect& card;      // scaled to fit the window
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
    void SetTexts(VideoCardTexts texts);
    const VideoCardTexts& Texts() const { return _texts; }

    void OnEnable() override;
    void Update() override;

private:
    engine::Ref<engine::Label> _countdown;
    engine::Ref<engine::Label> _caption;
    engine::Ref<engine::Label> _subline;
    engine::Ref<engine::UiRect> _card;
    engine::Ref<engine::UiRect> _progress;
    engine::Ref<engine::Button> _close;
    std::array<engine::Ref<engine::UiRect>, kBlocks> _blocks;
    float _clock = 0.0f;  // real seconds since the card appeared
    bool _earned = false;
    VideoCardTexts _texts;

    void FitToScreen();
};

}  // namespace platform::ads
