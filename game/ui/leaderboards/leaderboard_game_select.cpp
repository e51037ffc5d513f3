/*
 * Lets the player step through mini-games with two arrows, one picture frame sliding out as the
 * next slides in. Two frames take turns: ChangeBy fills the free one with the new game, sets it
 * beside the view, queues a slide for both and makes it the active one. FixedUpdate then moves the
 * queued slides. Positions are horizontal anchors within the strip, so they hold at any width, and
 * the strip's mask hides what lies outside it.
 */
#include "game/ui/leaderboards/leaderboard_game_select.h"

#include "game/audio/button_click_sound_component.h"
#include "game/shared/palette.h"
#include "game/ui/mini_game_data.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/mask.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <glm/common.hpp>

#include <algorithm>

namespace UI {
namespace {

namespace build = engine::build;

// Space kept for an arrow at each side of the strip; the arrow itself is 8 units narrower, which
// leaves a gap.
constexpr float kArrowWidth = 104.0f;
constexpr float kBandAspect = 3.2f;  // width to height of the picture a frame shows

// The middle band of a landscape thumbnail, as wide to high as a frame is.
std::shared_ptr<engine::Sprite> Band(const std::shared_ptr<engine::Sprite>& picture) {
    // Without a texture there is no size to crop by, so the picture goes back as it came.
    if (!picture || !picture->texture) return picture;
    // A copy, because the thumbnail is shared and cropping it in place would change it for every
    // other user.
    auto band = std::make_shared<engine::Sprite>(*picture);
    const glm::vec2 size = picture->PixelSize();
    // The share of the height to keep. A 1600 by 900 picture needs 1600 / 3.2 = 500 rows, so about
    // 0.556 of it; one already wider than the band is capped at 1 and kept whole. The inner max
    // avoids dividing by a zero height.
    const float keep = std::min(1.0f, size.x / kBandAspect / std::max(size.y, 1.0f));
    // Half of what is dropped goes below the band. With v from 0 to 1 and 0.556 kept, the band
    // runs from about 0.222 to 0.778. Working from the picture's own v range keeps this right for
    // a sprite that is only part of its texture.
    const float v0 = picture->uv.y + (picture->uv.w - picture->uv.y) * (1.0f - keep) * 0.5f;
    band->uv.y = v0;
    band->uv.w = v0 + (picture->uv.w - picture->uv.y) * keep;
    return band;
}

engine::UiRect& Stretched(engine::Node& node, glm::vec4 insets = glm::vec4(0.0f)) {
    auto& rect = node.AddComponent<engine::UiRect>();
    rect.Stretch(insets);
    return rect;
}

LeaderboardGame& BuildFrame(engine::Node& strip, int index) {
    engine::Node& frame = strip.AddChild("Frame" + std::to_string(index));
    Stretched(frame);
    engine::Node& picture = frame.AddChild("Picture");
    Stretched(picture);
    auto& image = picture.AddComponent<engine::Image>();
    image.SetColor(Palette::kWhite);
    image.SetRaycastTarget(false);
    engine::Node& ribbon = frame.AddChild("Ribbon");
    auto& ribbonRect = ribbon.AddComponent<engine::UiRect>();
    ribbonRect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    // Pinned to the frame's bottom edge, so the 84 units of height extend upwards over the
    // picture.
    ribbonRect.SetPivot({0.5f, 0.0f});
    ribbonRect.SetSizeDelta({0.0f, 84.0f});
    ribbon.AddComponent<engine::Image>().SetColor(engine::Rgb(0x2b2540, 0.55f));
    engine::Node& name = ribbon.AddChild("Name");
    Stretched(name, {24.0f, 0.0f, 24.0f, 0.0f});
    engine::Label& label = build::Text(name, "", 52.0f, Palette::kWhite, engine::FontFace::Bold, engine::HAlign::Center);
    return frame.AddComponent<LeaderboardGame>(image, label);
}

engine::Button& BuildArrow(engine::Node& carousel, const char* name, float anchorX, const char* glyph) {
    engine::Node& holder = carousel.AddChild(std::string(name) + "Holder");
    auto& rect = holder.AddComponent<engine::UiRect>();
    rect.SetAnchors({anchorX, 0.5f}, {anchorX, 0.5f});
    // The pivot equals the anchor, which keeps the holder inside the carousel at either end: at 0
    // it reaches right from the left edge, at 1 it reaches left from the right edge.
    rect.SetPivot({anchorX, 0.5f});
    rect.SetSizeDelta({kArrowWidth - 8.0f, 150.0f});
    engine::Button& button = build::PushButton(holder, name, glyph, {0, 0, kArrowWidth - 8.0f, 150.0f}, Palette::kSky, Palette::kWhite);
    button.GetNode().AddComponent<Audio::ButtonClickSoundComponent>();
    return button;
}

}  // namespace

// ---- frame

engine::UiRect& LeaderboardGame::RectTransform() {
    // Looked up on first use and kept, as Place and SlideTo ask for it on each turn.
    if (!_rectTransform) _rectTransform = GetComponent<engine::UiRect>();
    return *_rectTransform;
}

void LeaderboardGame::SetMiniGameData(EMiniGame game) {
    const MiniGameData& data = MiniGameTable::GetData(game);
    // Set before RefreshName, which takes the name from this member.
    _miniGame = game;
    _bgImage->SetSprite(Band(data.ThumbnailLandscape()));
    RefreshName();
}

void LeaderboardGame::OnEnable() {
    if (_miniGame != EMiniGame::None) RefreshName();  // the language may have changed
}

void LeaderboardGame::RefreshName() { _gameNameLabel->SetText(MiniGameTable::GetData(_miniGame).LocalisedGameName()); }

// ---- carousel

LeaderboardGameSelect::LeaderboardGameSelect(const Parts& p)
    : _miniGames(p.miniGames),
      _rectTransform(p.rectTransform),
      _leftArrow(p.leftArrow),
      _rightArrow(p.rightArrow),
      _animDuration(p.animDuration) {
    // Null entries are kept so that indices match the caller's list; Place and SlideTo skip them.
    for (LeaderboardGame* frame : p.gamesFrames) _gamesFrames.emplace_back(frame);
}

LeaderboardGameSelect& LeaderboardGameSelect::Build(engine::Node& parent, std::vector<EMiniGame> miniGames) {
    engine::Node& carousel = parent.AddChild("GameSelector");
    engine::UiRect& rect = Stretched(carousel);
    engine::Node& strip = carousel.AddChild("Strip");
    Stretched(strip, {kArrowWidth, 12.0f, kArrowWidth, 12.0f});
    build::Rounded(strip, 40.0f, Palette::kWell);
    // Clips the waiting frame, which otherwise would show beside the strip.
    strip.AddComponent<engine::Mask>();
    std::vector<LeaderboardGame*> frames = {&BuildFrame(strip, 0), &BuildFrame(strip, 1)};
    engine::Button& left = BuildArrow(carousel, "Left", 0.0f, "<");
    engine::Button& right = BuildArrow(carousel, "Right", 1.0f, ">");
    return carousel.AddComponent<LeaderboardGameSelect>(
        Parts{.miniGames = std::move(miniGames), .gamesFrames = std::move(frames), .rectTransform = rect, .leftArrow = &left, .rightArrow = &right});
}

EMiniGame LeaderboardGameSelect::SelectedGame() const {
    if (_miniGames.empty()) return EMiniGame::None;
    // The clamp keeps the lookup inside the list whatever the stored index is.
    return _miniGames[static_cast<std::size_t>(std::clamp(_selectedIndex, 0, static_cast<int>(_miniGames.size()) - 1))];
}

// Wraps past either end to the opposite one: with three games, 3 becomes 0 and -1 becomes 2. It is
// not a modulo, so a larger overshoot lands on that same end game.
void LeaderboardGameSelect::SetSelectedIndex(int index) {
    const int count = static_cast<int>(_miniGames.size());
    if (index < 0) index = count - 1;
    if (index >= count) index = 0;
    _selectedIndex = index;
}

// Moves a frame at once; only the horizontal anchors vary, and the frame always fills the strip's
// height.
void LeaderboardGameSelect::Place(std::size_t frame, glm::vec2 horizontalAnchors) {
    if (frame >= _gamesFrames.size() || !_gamesFrames[frame]) return;
    engine::UiRect& rect = _gamesFrames[frame]->RectTransform();
    rect.SetAnchors({horizontalAnchors.x, 0.0f}, {horizontalAnchors.y, 1.0f});
}

void LeaderboardGameSelect::SlideTo(std::size_t frame, glm::vec2 horizontalAnchors) {
    if (frame >= _gamesFrames.size() || !_gamesFrames[frame]) return;
    engine::UiRect& rect = _gamesFrames[frame]->RectTransform();
    // The slide starts from where the frame stands now, so a frame must be placed before it is
    // slid, and one caught in mid-turn carries on from there.
    _slides.push_back({.rect = engine::Ref<engine::UiRect>(&rect), .from = {rect.AnchorMin().x, rect.AnchorMax().x}, .to = horizontalAnchors});
}

void LeaderboardGameSelect::Awake() {
    // Only the first frame starts in view; the others wait to its right until a turn places them.
    for (std::size_t i = 0; i < _gamesFrames.size(); ++i) Place(i, i == 0 ? kInView : kRightOfView);
    if (_leftArrow) _left = _leftArrow->OnClick.Add([this] { MoveLeft(); });
    if (_rightArrow) _right = _rightArrow->OnClick.Add([this] { MoveRight(); });
}

void LeaderboardGameSelect::Start() {
    _selectedIndex = 0;
    _activeGameFrame = 0;
    if (!_gamesFrames.empty() && _gamesFrames[0] && !_miniGames.empty()) _gamesFrames[0]->SetMiniGameData(_miniGames[0]);
}

void LeaderboardGameSelect::OnEnable() {
    // A negative index means there is no active frame to arrange the others around.
    if (_activeGameFrame < 0 || _gamesFrames.empty()) return;
    const std::size_t count = _gamesFrames.size();
    const auto active = static_cast<std::size_t>(_activeGameFrame);
    // The order matters with few frames. With two, both neighbours are the same frame and the
    // second call leaves it on the right; with one, all three calls hit the same frame and the
    // last brings it into view.
    Place((active + 1) % count, kLeftOfView);
    Place((active + count - 1) % count, kRightOfView);
    Place(active, kInView);
}

void LeaderboardGameSelect::ChangeBy(int delta) {
    if (delta == 0 || _miniGames.empty() || _activeGameFrame < 0 || _gamesFrames.empty()) return;
    // Done first, since the free frame is filled from the new index. With three games and two
    // frames, going right from index 2 with frame 1 active gives index 0 shown in frame 0.
    SetSelectedIndex(_selectedIndex + delta);
    const auto active = static_cast<std::size_t>(_activeGameFrame);
    const std::size_t free = (active + 1) % _gamesFrames.size();
    _gamesFrames[free]->SetMiniGameData(_miniGames[static_cast<std::size_t>(_selectedIndex)]);
    if (free != active) {  // with a single frame the game just changes in place
        // Going right, the new frame enters from the right and the old one leaves to the left;
        // going left mirrors this. Only the sign of delta counts here.
        Place(free, delta > 0 ? kRightOfView : kLeftOfView);
        SlideTo(free, kInView);
        SlideTo(active, delta > 0 ? kLeftOfView : kRightOfView);
    }
    _activeGameFrame = static_cast<int>(free);
    // Raised last, so a listener that asks for SelectedGame gets the new game; the slide itself
    // has not begun yet.
    OnSelectedGameEvent.Raise();
}

void LeaderboardGameSelect::FixedUpdate() {
    const float step = engine::Time::FixedDeltaTime();
    // A frame turned again in mid-slide has two entries. The newer stands later in the list, so
    // its position is the one that stays, and the older runs out first.
    for (Slide& slide : _slides) {
        if (!slide.rect) continue;
        slide.elapsed += step;
        // Progress from 0 to 1, capped so a long step cannot overshoot. A duration of zero or less
        // finishes on the first step.
        const float t = _animDuration > 0.0f ? std::min(slide.elapsed / _animDuration, 1.0f) : 1.0f;
        const glm::vec2 at = t >= 1.0f ? slide.to : glm::mix(slide.from, slide.to, t);
        slide.rect->SetAnchors({at.x, 0.0f}, {at.y, 1.0f});
    }
    // Removed after the loop, since erasing inside it would invalidate the iteration. Slides whose
    // frame is gone are dropped too.
    std::erase_if(_slides, [this](const Slide& s) { return !s.rect || s.elapsed >= _animDuration; });
}

void LeaderboardGameSelect::OnDestroy() {
    // The click handlers capture this, so they are released with the component.
    _left.Reset();
    _right.Reset();
}

}  // namespace UI
