#include "game/ui/popups/splash_popup.h"

#include "game/localisation/localization_manager.h"
#include "game/ui/mini_game_data.h"

#include "game/shared/palette.h"

#include "engine/audio/audio_source.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/ui/group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "engine/video/video_player.h"

#include <algorithm>
#include <string>

namespace UI::Popups {

namespace build = engine::build;

namespace {

constexpr glm::vec2 kCardSize{880.0f, 620.0f};

constexpr float kLoadingBand = 470.0f;  // the start-up scene's loading bar

// Keeps the name card inside the panel: a landscape window leaves the panel above the loading bar
// about 600 units tall, less than the card and its margins. Once the scene it came up in is gone,
// the band shows only a strip of the next one, so it is covered too until the fade.
// The games as the menu's cards name them, in the player's language.
std::string GameNames() {
    std::string line;
    for (const EMiniGame game : {EMiniGame::Run, EMiniGame::StackJump, EMiniGame::FutureTwist}) {
        line += (line.empty() ? "" : " \u00b7 ") + MiniGameTable::GetData(game).LocalisedGameName();
    }
    return line;
}

// The splash is built before start-up picks the language; the line follows it once it does.
class GameNamesLine final : public engine::Component {
public:
    void OnEnable() override {
        Refresh();
        _onLanguageChange = Localisation::LocalizationManager::OnLanguageChange().Add([this] { Refresh(); });
    }
    void OnDisable() override { _onLanguageChange.Reset(); }

private:
    void Refresh() {
        if (auto* label = GetNode().GetComponent<engine::Label>()) label->SetText(GameNames());
    }
    engine::Subscription _onLanguageChange;
};

class FitCard final : public engine::Component {
public:
    FitCard(engine::UiRect& panel, engine::UiRect& card, engine::Node& bandCover)
        : _panel(panel), _card(card), _bandCover(bandCover) {}

    void Start() override { _scene = engine::Scenes::Active().Name(); }

    void Update() override {
        if (_bandCover && !_bandCover->ActiveSelf() && engine::Scenes::Active().Name() != _scene) {
            _bandCover->SetActive(true);
        }
        const glm::vec2 room = _panel->Size() - 2.0f * kMargin;
        if (room.x <= 0.0f || room.y <= 0.0f) return;
        const float scale = std::min({1.0f, room.x / kCardSize.x, room.y / kCardSize.y});
        if (scale == _scale) return;
        _scale = scale;
        // A card that fills the height stands in the middle; one with room to spare a little high.
        const glm::vec2 anchor{0.5f, scale < 1.0f ? 0.5f : 0.55f};
        _card->SetAnchors(anchor, anchor);
        _card->GetNode().SetLocalScale({scale, scale, 1.0f});
    }

private:
    static constexpr float kMargin = 50.0f;
    engine::Ref<engine::UiRect> _panel;
    engine::Ref<engine::UiRect> _card;
    engine::Ref<engine::Node> _bandCover;
    std::string _scene;
    float _scale = 0.0f;
};

}  // namespace

SplashPopup::SplashPopup(engine::RawImage& video, float duration, float hold) : _video(video), _duration(duration), _hold(hold) {}

engine::Node& SplashPopup::BuildTemplate(engine::Node& parent) {
    engine::Node& root = parent.AddChild(std::string(PopupKey));
    root.AddComponent<engine::UiRect>().Stretch();
    // A cover with nothing to press: taps go through to the menu loading beneath it, so nobody (a
    // player, a bot) waits on the clip or the fade before the menu answers.
    root.AddComponent<engine::Group>().SetBlocksRaycasts(false);

    // The bottom band stays open: the start-up scene's loading bar sits there.
    engine::Node& panel = root.AddChild("Panel");
    auto& panelRect = panel.AddComponent<engine::UiRect>();
    panelRect.Stretch({0.0f, kLoadingBand, 0.0f, 0.0f});
    panel.AddComponent<engine::Image>().SetColor(Palette::kLilac);

    engine::Node& card = panel.AddChild("Card");
    auto& cardRect = card.AddComponent<engine::UiRect>();
    cardRect.Place({0.5f, 0.55f}, kCardSize);
    engine::Node& bandCover = root.AddChild("BandCover");
    bandCover.AddComponent<engine::UiRect>().Stretch();
    bandCover.GetComponent<engine::UiRect>()->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    bandCover.GetComponent<engine::UiRect>()->SetPivot({0.5f, 0.0f});
    bandCover.GetComponent<engine::UiRect>()->SetSizeDelta({0.0f, kLoadingBand});
    bandCover.AddComponent<engine::Image>().SetColor(Palette::kLilac);
    bandCover.SetActive(false);
    panel.AddComponent<FitCard>(panelRect, cardRect, bandCover);
    build::Rounded(card, 72.0f, Palette::kPanel);
    build::Text(build::Box(card, "Name", {40, 380, 840, 540}), "Pocket Trio", 120.0f, Palette::kInk, engine::FontFace::Bold,
                engine::HAlign::Center);
    build::Text(build::Box(card, "Tagline", {40, 80, 840, 150}), GameNames(), 46.0f, Palette::kMuted, engine::FontFace::Regular,
                engine::HAlign::Center)
        .GetNode()
        .AddComponent<GameNamesLine>();
    // One dot per mini-game.
    const engine::Color dots[] = {Palette::kCoral, Palette::kSky, Palette::kMint};
    for (int i = 0; i < 3; ++i) {
        const float left = 215.0f + 170.0f * static_cast<float>(i);
        build::Rounded(build::Box(card, "Dot" + std::to_string(i + 1), {left, 200, left + 110, 310}), 55.0f, dots[i]);
    }

    // The publisher clip, over everything, until it ends.
    engine::Node& video = root.AddChild("Video");
    video.AddComponent<engine::UiRect>().Stretch();
    video.AddComponent<engine::Image>().SetColor(engine::Rgb(0x241f3d));
    engine::Node& picture = video.AddChild("Picture");
    picture.AddComponent<engine::UiRect>().Stretch();
    auto& raw = picture.AddComponent<engine::RawImage>();
    video.AddComponent<engine::AudioSource>();
    video.SetActive(false);

    root.AddComponent<SplashPopup>(raw);
    return root;
}

// Until this has run _canvasGroup is empty: Alpha answers 1 and FadeOut leaves the transparency
// alone.
void SplashPopup::Start() { _canvasGroup = GetNode().GetComponent<engine::Group>(); }

// The clip keeps its shape on any window: fitted inside it, the rest of the screen in its backdrop.
void SplashPopup::Update() {
    // A long first frame (the scene's loading) counts as no more than a short one.
    if (!VideoPlaying()) _cardInView += std::min(engine::Time::UnscaledDeltaTime(), 0.1f);
    if (!VideoPlaying() || !_video->GetTexture()) return;
    const glm::vec2 screen = engine::Screen::Size();
    const glm::vec2 clip = _video->GetTexture()->Size();
    if (screen.x <= 0.0f || screen.y <= 0.0f || clip.y <= 0.0f) return;
    const float widthShare = std::min(1.0f, (clip.x / clip.y) / (screen.x / screen.y));
    const float heightShare = std::min(1.0f, (screen.x / screen.y) / (clip.x / clip.y));
    _video->GetNode().GetComponent<engine::UiRect>()->SetAnchors({0.5f - widthShare / 2, 0.5f - heightShare / 2},
                                                                 {0.5f + widthShare / 2, 0.5f + heightShare / 2});
}

float SplashPopup::Alpha() const { return _canvasGroup ? _canvasGroup->Alpha() : 1.0f; }

void SplashPopup::PlayVideo(const std::filesystem::path& clip, float volume, std::function<void()> onEnded) {
    if (!_video || _player) return;
    engine::Node& video = *_video->GetNode().Parent();
    auto& player = video.AddComponent<engine::VideoPlayer>(clip);
    _player = player;
    if (!player.Prepare()) {
        if (onEnded) onEnded();
        return;
    }
    _video->SetTexture(player.GetTexture());
    if (auto* source = video.GetComponent<engine::AudioSource>()) source->SetVolume(volume);
    player.onFinished = [this, onEnded = std::move(onEnded)] {
        if (_video) _video->GetNode().Parent()->SetActive(false);
        if (onEnded) onEnded();
    };
    video.SetActive(true);
    player.Play();
}

bool SplashPopup::VideoPlaying() const { return _player && _player->IsPlaying(); }

engine::Routine SplashPopup::FadeOut(std::function<void()> onComplete) {
    while (VideoPlaying() || _hold > _cardInView) co_await engine::Wait::NextFrame();
    for (float elapsed = 0.0f; _duration > elapsed;) {
        if (_canvasGroup) _canvasGroup->SetAlpha(1.0f - elapsed / _duration);
        elapsed += engine::Time::UnscaledDeltaTime();
        co_await engine::Wait::NextFrame();
    }
    if (_canvasGroup) _canvasGroup->SetAlpha(0.0f);
    if (onComplete) onComplete();
}

void SplashPopup::CloseAsync() {
    // A second call would start another fade and another Close, so only the first counts.
    if (_closing) return;
    _closing = true;
    StartRoutine(FadeOut([this] { Close(); }));
}

}  // namespace UI::Popups
