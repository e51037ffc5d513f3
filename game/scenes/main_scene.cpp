#include "game/scenes/main_scene.h"

#include "engine/app/gallery.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "game/saves/player_data_links.h"
#include "game/saves/user_data_manager.h"
#include "game/audio/audio_library.h"
#include "game/audio/button_click_sound_component.h"
#include "game/scenes/backdrop.h"

#include <string>

namespace scenes {
namespace {

using engine::Node;
using engine::Rgb;
using PlayerSavesResource::UserDataManager;
namespace build = engine::build;

// Shows who plays and their coins, and keeps the balance current.
class PlayerPanel final : public engine::Component {
public:
    PlayerPanel(engine::Label& name, engine::Label& coins) : _name(name), _coins(coins) {}

    void OnEnable() override {
        _onCoins = UserDataManager::OnUserCurrencyChangeEvent.Add([this](int balance) { ShowCoins(balance); });
    }
    void OnDisable() override { _onCoins.Reset(); }
    void Start() override {
        const bool offline = PlayerSavesResource::PlayerDataLinks::CurrentProvider() == LoginProvider::None;
        _name->SetText(offline ? "Offline" : UserDataManager::UserName());
        ShowCoins(UserDataManager::CurrencyCount());
        engine::log::Info("[MainScene] Player {} ({}) with {} coins", UserDataManager::UserId(),
                          offline ? "offline" : UserDataManager::UserName(), UserDataManager::CurrencyCount());
    }

private:
    void ShowCoins(int balance) { _coins->SetText(std::to_string(balance) + (balance == 1 ? " coin" : " coins")); }

    engine::Ref<engine::Label> _name;
    engine::Ref<engine::Label> _coins;
    engine::Subscription _onCoins;
};

class OpenGalleryOnClick final : public engine::Component {
public:
    explicit OpenGalleryOnClick(engine::Button& button) : _button(button) {}
    void OnEnable() override {
        _click = _button->OnClick.Add([] { engine::Scenes::Load(std::string(engine::kGalleryScene)); });
    }
    void OnDisable() override { _click.Reset(); }

private:
    engine::Ref<engine::Button> _button;
    engine::Subscription _click;
};

// The menu's music starts with the main scene (the clips were preloaded during start-up).
class MenuMusic final : public engine::Component {
public:
    void Start() override { Audio::AudioLibrary::PlayBgMusic(1.0f, {Audio::MusicClipName::MainMenuMusic}); }
};

}  // namespace

void BuildMainScene(engine::Scene& scene) {
    Node& safe = BuildBackdrop(scene);

    Node& player = safe.AddChild("Player");
    player.AddComponent<engine::UiRect>().Place({0.5f, 1.0f}, {960.0f, 260.0f}, {0.0f, -80.0f});
    build::Rounded(player, 56.0f, kCard);
    build::Text(build::Box(player, "Greeting", {60, 170, 900, 230}), "Playing as", 38.0f, kMuted,
                engine::FontFace::Regular, engine::HAlign::Left);
    engine::Label& name = build::Text(build::Box(player, "Name", {60, 90, 600, 170}), "", 62.0f, kInk,
                                      engine::FontFace::Bold, engine::HAlign::Left);
    Node& coins = build::Box(player, "Coins", {600, 95, 900, 165});
    build::Rounded(coins, 35.0f, Rgb(0xffe9a8));
    engine::Label& balance = build::Text(build::Box(coins, "Balance", {20, 8, 280, 62}), "", 40.0f, Rgb(0x8a5a00),
                                         engine::FontFace::Bold, engine::HAlign::Center);
    build::Text(build::Box(player, "Games", {60, 30, 900, 80}), "Run · Stack Jump · Future Twist", 36.0f, kMuted,
                engine::FontFace::Regular, engine::HAlign::Left);
    player.AddComponent<PlayerPanel>(name, balance);

    Node& card = safe.AddChild("Card");
    card.AddComponent<engine::UiRect>().Place({0.5f, 0.0f}, {960.0f, 360.0f}, {0.0f, 80.0f});
    build::Rounded(card, 56.0f, kCard);
    build::Text(build::Box(card, "Status", {40, 250, 920, 320}), "The mini-games are on their way.", 40.0f, kInk,
                engine::FontFace::Bold, engine::HAlign::Center);
    auto& gallery = build::PushButton(card, "Gallery", "Engine gallery", {180, 60, 780, 200}, kCoral, Rgb(0xffffff));
    card.AddComponent<OpenGalleryOnClick>(gallery);
    gallery.GetNode().AddComponent<Audio::ButtonClickSoundComponent>();
    scene.CreateNode("MenuMusic").AddComponent<MenuMusic>();
}

}  // namespace scenes
