#pragma once
// The end of a game: the score, the coins earned, Collect (hidden for the first 1.5 s) and a video
// that multiplies the coins. It raises one of its two events, once: OnVideoButtonPressedEvent when
// a video was watched to the end, OnCollectButtonPressedEvent for Collect or a skipped video. A
// video that could not play leaves the popup open with both buttons, and a note says why (as it
// does, from the start, while there is no network). The caller pays and closes it.

#include "game/localisation/phrase.h"
#include "game/ui/popups/base_popup.h"

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <string_view>

namespace engine {
class Button;
class Label;
class Node;
}  // namespace engine

namespace UI::Popups {

class VideoOfferNote;

class RewardsPopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "RewardsPopup";
    static constexpr float kCollectDelaySeconds = 1.5f;
    static constexpr float kCollectAgainSeconds = 1.0f;

    struct Parts {
        engine::Button& rewardAdButton;
        engine::Button& collectButton;
        engine::Label& scoreText;
        engine::Label& coinsTextDisplay;
        engine::Label& coinsTextButton;
        engine::Label& multiplierCountLabel;
        engine::Label& adCoinCount;
        VideoOfferNote& videoNote;
    };
    explicit RewardsPopup(const Parts& parts);

    static engine::Node& BuildTemplate(engine::Node& parent);

    engine::Event<> OnVideoButtonPressedEvent;
    engine::Event<> OnCollectButtonPressedEvent;

    void Init(int score, int coins, int multiplier);
    // The video button: asks for a video and settles by its result.
    void OnVideoButtonPressed();

    engine::Button* RewardAdButton() const { return _rewardAdButton.Get(); }
    engine::Button* CollectButton() const { return _collectButton.Get(); }
    engine::Label* ScoreText() const { return _scoreText.Get(); }
    engine::Label* CoinsTextDisplay() const { return _coinsTextDisplay.Get(); }
    engine::Label* CoinsTextButton() const { return _coinsTextButton.Get(); }
    engine::Label* MultiplierCountLabel() const { return _multiplierCountLabel.Get(); }
    engine::Label* AdCoinCount() const { return _adCoinCount.Get(); }
    VideoOfferNote* VideoNote() const { return _videoNote.Get(); }
    // Whether Collect is on screen (it is hidden for the first 1.5 s).
    bool CollectShown() const;

    void Awake() override;
    void OnEnable() override;

private:
    void OnCollectButtonPressed();
    void ShowVideoReward();
    void OnVideoFailed();
    void Settle(const engine::Event<>& event);
    void SetButtonsClickable(bool clickable);
    void ShowTitle(EPhrase phrase, const char* english);
    engine::Routine ShowCollectLater();
    engine::Routine CollectClickableLater();

    engine::Ref<engine::Button> _rewardAdButton;
    engine::Ref<engine::Button> _collectButton;
    engine::Ref<engine::Label> _scoreText;
    engine::Ref<engine::Label> _coinsTextDisplay;
    engine::Ref<engine::Label> _coinsTextButton;
    engine::Ref<engine::Label> _multiplierCountLabel;
    engine::Ref<engine::Label> _adCoinCount;
    engine::Ref<VideoOfferNote> _videoNote;
    engine::Subscription _videoClicked;
    engine::Subscription _collectClicked;
    int _coins = 0;                // set by Init
    int _multiplier = 1;           // set by Init
    bool _videoRequested = false;  // set by a video press, cleared by a video that could not play: one request at a time
    bool _settled = false;         // set by the first event raised: one event per popup, whatever is pressed after
};

}  // namespace UI::Popups
