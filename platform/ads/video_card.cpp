/*
 * Builds the ad card as a hidden node tree and keeps it up to date while it is on screen. Build
 * creates the nodes and passes the changing ones to the component, which holds them as references
 * and tests each before use. Activating the card runs OnEnable, which resets the clock and
 * caption. From then on Present, called from outside with the time left, sets the countdown and
 * bar, while Update refits the card and moves the blocks each frame. _earned links Present and
 * SetTexts, so a change of language keeps the right caption.
 */
#include "platform/ads/video_card.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/color.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace platform::ads {
namespace {

using engine::FontFace;
using engine::HAlign;
using engine::Rgb;
namespace build = engine::build;

// The service's own look: a night-blue "broadcast" around a bright card, unlike the game's menus,
// so a player can tell the video from the game.
constexpr engine::Color kScreen = Rgb(0x1c1733);
constexpr engine::Color kCard = Rgb(0xfff4e6);
constexpr engine::Color kSky = Rgb(0x9fd8ff);
constexpr engine::Color kInk = Rgb(0x2e2650);
constexpr engine::Color kPill = Rgb(0x000000, 0.45f);
constexpr engine::Color kWhite = Rgb(0xffffff);
constexpr engine::Color kBar = Rgb(0x2e2650, 0.12f);  // the track, on the card
constexpr engine::Color kFill = Rgb(0xffc94d);
constexpr std::array<engine::Color, VideoCard::kBlocks> kBlockColors{Rgb(0xff7a6e), Rgb(0xffd966), Rgb(0x7fdcb4), Rgb(0x82b4ff),
                                                                     Rgb(0xc3a6ff)};
// Build and Update both derive a block's resting height from these two, as kBlockBase - 300 + 96 *
// i: 30, 126, 222, 318 and 414. Change the formula in both places or the tower jumps on its first
// frame.
constexpr float kBlockHeight = 96.0f;
constexpr float kBlockBase = 330.0f;
constexpr glm::vec2 kCardSize{920.0f, 1320.0f};
constexpr float kMargin = 40.0f;
constexpr float kCornerBand = 180.0f;  // the countdown pill and the close button, from the top
constexpr float kPillWidth = 560.0f;   // "Reward earned!" on one line, in either language

std::string RewardIn(const std::string& pattern, int seconds) {
    try {
        // The pattern is known only at run time, so fmt reports a bad one by throwing. A phrase
        // without a placeholder is no error: it prints as it stands, with no seconds.
        return fmt::format(fmt::runtime(pattern), seconds);
    } catch (const fmt::format_error&) {
        return std::to_string(seconds);  // a damaged phrase still counts down
    }
}

}  // namespace

VideoCard::VideoCard(const Parts& parts)
    : _countdown(parts.countdown),
      _caption(parts.caption),
      _subline(parts.subline),
      _card(parts.card),
      _progress(parts.progress),
      _close(parts.close) {
    for (std::size_t i = 0; i < _blocks.size(); ++i) {
        _blocks[i] = parts.blocks[i];
    }
}

VideoCard& VideoCard::Build(engine::Node& parent, int sortOrder) {
    engine::Node& root = parent.AddChild("RewardedVideo");
    root.AddComponent<engine::Canvas>().SetSortOrder(sortOrder);
    engine::Node& screen = root.AddChild("Screen");
    screen.AddComponent<engine::UiRect>().Stretch();
    screen.AddComponent<engine::Image>().SetColor(kScreen);  // takes every tap: nothing beneath reacts

    engine::Node& card = screen.AddChild("Card");
    auto& cardRect = card.AddComponent<engine::UiRect>();
    cardRect.Place({0.5f, 0.5f}, kCardSize);
    build::Rounded(card, 64.0f, kCard);
    build::Rounded(build::Box(card, "Sky", {40, 560, 880, 1280}), 48.0f, kSky);
    build::Text(build::Box(card, "Title", {60, 400, 860, 520}), "Pocket Trio", 96.0f, kInk, FontFace::Bold, HAlign::Center);
    engine::Label& caption = build::Text(build::Box(card, "Caption", {60, 300, 860, 390}), "Stack it. Run it. Twist it.", 52.0f,
                                         kInk, FontFace::Regular, HAlign::Center);
    engine::Label& subline = build::Text(build::Box(card, "Store", {60, 120, 860, 220}), "Three games in your pocket", 44.0f,
                                         Rgb(0x6e6690), FontFace::Regular, HAlign::Center);

    std::array<engine::UiRect*, kBlocks> blocks{};
    // The name must match the box created above, as the result is dereferenced unchecked.
    engine::Node& sky = *card.Find("Sky");
    for (int i = 0; i < kBlocks; ++i) {
        // Widths shrink from 520 to 200 going up, each centred on 420, the middle of the 840 wide
        // sky. Taking 8 off the height leaves a gap between neighbours.
        const float w = 520.0f - 80.0f * static_cast<float>(i);
        const float y = kBlockBase - 300.0f + kBlockHeight * static_cast<float>(i);
        engine::Node& block = build::Box(sky, fmt::format("Block{}", i), {420 - w / 2, y, 420 + w / 2, y + kBlockHeight - 8});
        build::Rounded(block, 22.0f, kBlockColors[static_cast<std::size_t>(i)]);
        blocks[static_cast<std::size_t>(i)] = block.GetComponent<engine::UiRect>();
    }

    // The pill and the close button hang on the screen, not the card, so they keep their size and
    // corners when FitToScreen scales the card.
    engine::Node& pill = screen.AddChild("Countdown");
    pill.AddComponent<engine::UiRect>().Place({0.0f, 1.0f}, {kPillWidth, 110.0f}, {40.0f, -40.0f});
    build::Rounded(pill, 55.0f, kPill);
    engine::Node& countdownText = pill.AddChild("Text");
    countdownText.AddComponent<engine::UiRect>().Stretch({30.0f, 0.0f, 30.0f, 0.0f});
    engine::Label& countdown = build::Text(countdownText, "", 48.0f, kWhite, FontFace::Bold, HAlign::Center);
    countdown.SetWrap(false);  // one line, smaller if it must be: two would not fit the pill

    engine::Node& closeNode = screen.AddChild("Close");
    closeNode.AddComponent<engine::UiRect>().Place({1.0f, 1.0f}, {130.0f, 130.0f}, {-40.0f, -30.0f});
    build::Rounded(closeNode, 65.0f, kPill);
    engine::Button& close = closeNode.AddComponent<engine::Button>();
    engine::Node& cross = closeNode.AddChild("Label");
    cross.AddComponent<engine::UiRect>().Stretch();
    build::Text(cross, "\u00d7", 84.0f, kWhite, FontFace::Bold, HAlign::Center);

    // Inside the card, under its last line, so it scales with it and never crosses the text.
    engine::Node& bar = build::Box(card, "Progress", {60, 56, 860, 80});
    build::Rounded(bar, 12.0f, kBar);
    engine::Node& fill = bar.AddChild("Fill");
    auto& fillRect = fill.AddComponent<engine::UiRect>();
    fillRect.Stretch();
    // Both side anchors start at 0, which makes an empty bar; Present moves the right one.
    fillRect.SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    build::Rounded(fill, 12.0f, kFill);

    // Hidden before the component is added, so the card waits for its owner to activate it.
    root.SetActive(false);
    return root.AddComponent<VideoCard>(Parts{countdown, caption, subline, cardRect, fillRect, close, blocks});
}

void VideoCard::Present(float total, float left) {
    if (_countdown) {
        // Rounded up, so 4.2 seconds left reads 5 and 0.3 reads 1; the countdown never shows 0
        // before the reward text replaces it.
        _countdown->SetText(left > 0.0f ? RewardIn(_texts.rewardIn, static_cast<int>(std::ceil(left))) : _texts.rewardEarned);
    }
    if (_progress) {
        // With 2 of 5 seconds left the bar stands at 0.6. A video of no length counts as finished,
        // which also avoids dividing by zero.
        const float done = total > 0.0f ? std::clamp(1.0f - left / total, 0.0f, 1.0f) : 1.0f;
        _progress->SetAnchors({0.0f, 0.0f}, {done, 1.0f});
    }
    _earned = left <= 0.0f;
    if (_caption && _earned) {
        _caption->SetText(_texts.thanks);
    }
}

void VideoCard::SetTexts(VideoCardTexts texts) {
    _texts = std::move(texts);
    // The countdown is not rewritten here; it takes the new words at the next Present.
    if (_caption) _caption->SetText(_earned ? _texts.thanks : _texts.tagline);
    if (_subline) _subline->SetText(_texts.subline);
}

// The whole card inside the window, whatever its shape: beside the corner buttons when the window
// is wide enough, below them otherwise.
void VideoCard::FitToScreen() {
    if (!_card) return;
    const engine::Node* screen = _card->GetNode().Parent();
    const auto* screenRect = screen ? screen->GetComponent<engine::UiRect>() : nullptr;
    if (screenRect == nullptr) return;
    const glm::vec2 size = screenRect->Size();
    // Without this, an empty size would give a negative scale, which the clamp below would turn
    // into a card at a tenth of its size.
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    const float wide = std::min((size.x - 2 * kMargin) / kCardSize.x, (size.y - 2 * kMargin) / kCardSize.y);
    // In a 2400 x 1080 window the scale is 0.76 and each side has about 850 free, more than the
    // 640 needed, so the card stays centred. At 1080 x 1920 only 40 is free, so it goes below the
    // corners, 70 under the centre.
    const bool besideCorners = (size.x - kCardSize.x * wide) / 2 >= kMargin + kPillWidth + kMargin;
    float scale =
        besideCorners ? wide : std::min((size.x - 2 * kMargin) / kCardSize.x, (size.y - kCornerBand - kMargin) / kCardSize.y);
    // The card is never enlarged past its designed size, and in a tiny window it stops shrinking
    // at a tenth.
    scale = std::clamp(scale, 0.1f, 1.0f);
    _card->GetNode().SetLocalScale({scale, scale, 1.0f});
    // Centred in what the corner band leaves when the card sits below it.
    _card->SetAnchoredPosition({0.0f, besideCorners ? 0.0f : (kMargin - kCornerBand) / 2});
}

void VideoCard::OnEnable() {
    // The same card serves every video, so without this reset the next one would open with the
    // thanks of the last.
    _clock = 0.0f;
    _earned = false;
    if (_caption) {
        _caption->SetText(_texts.tagline);
    }
}

// The tower breathes: each block bobs a little after the one below it.
void VideoCard::Update() {
    // Refitted every frame, so a resized or rotated window is picked up without an event.
    FitToScreen();
    _clock += engine::Time::UnscaledDeltaTime();
    for (std::size_t i = 0; i < _blocks.size(); ++i) {
        if (!_blocks[i]) continue;
        const float phase = _clock * 3.2f - 0.55f * static_cast<float>(i);
        // The negative half of the sine is cut off, so a block rests for half of each two-second
        // cycle. The peak grows with height, from 14 for the lowest block to 70 for the top one,
        // and each starts about 0.17 seconds after the one below.
        const float lift = 14.0f * static_cast<float>(i + 1) * std::max(0.0f, std::sin(phase));
        glm::vec2 at = _blocks[i]->AnchoredPosition();
        // Worked out from the resting height and not added to the current one, so errors cannot
        // build up; x keeps the value from Build.
        at.y = kBlockBase - 300.0f + kBlockHeight * static_cast<float>(i) + lift;
        _blocks[i]->SetAnchoredPosition(at);
    }
}

}  // namespace platform::ads
