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
#include "game/scenes/main_scene_initialise_controller.h"
#include "game/localisation/localization_manager.h"
#include "game/meta/character_container_manager.h"
#include "game/meta/character_icons.h"
#include "game/meta/character_preview.h"
#include "game/meta/character_unlock_screen.h"
#include "game/meta/egg_panel.h"
#include "game/meta/meta_templates.h"
#include "game/ui/base_screen.h"
#include "game/ui/screens_controller.h"
#include "engine/storage/resources.h"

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

// Until the game carousel lands: a button per mini-game does what the carousel's middle card does
// (remember the game, say "let's go", load its scene).
class PlayGameOnClick final : public engine::Component {
public:
    PlayGameOnClick(engine::Button& button, EMiniGame game) : _button(button), _game(game) {}
    void OnEnable() override {
        _click = _button->OnClick.Add([game = _game] {
            UserDataManager::SetUserSelectedGame(game);
            Audio::AudioLibrary::PlayVoice(Audio::EVoiceClipName::LetsGo);
            engine::Scenes::Load(std::string(ToString(game)));
        });
    }
    void OnDisable() override { _click.Reset(); }

private:
    engine::Ref<engine::Button> _button;
    EMiniGame _game;
    engine::Subscription _click;
};

void BuildPlayButtons(Node& stage) {
    struct Entry {
        EMiniGame game;
        const char* label;
        engine::Color face;
    };
    const Entry entries[] = {{EMiniGame::Run, "Run", Rgb(0x7fb2ff)},
                             {EMiniGame::StackJump, "Stack", Rgb(0xff8fb1)},
                             {EMiniGame::FutureTwist, "Twist", Rgb(0x8fd6b4)}};
    float left = 30.0f;
    for (const Entry& e : entries) {
        auto& button = build::PushButton(stage, "Play" + std::string(ToString(e.game)), e.label,
                                         {left, 790, left + 200, 890}, e.face, Rgb(0xffffff));
        button.GetNode().AddComponent<Audio::ButtonClickSoundComponent>();
        stage.AddComponent<PlayGameOnClick>(button, e.game);
        left += 220.0f;
    }
}

// The main screen until the menus bring theirs: who plays, the selected character, the eggs.
// Collecting an egg opens the unlock screen; the characters button opens the selection.
class PlainMainScreen final : public UI::BaseScreen {
public:
    explicit PlainMainScreen(engine::Button& characters) : _characters(characters) {}
    EScreen Type() const override { return EScreen::Main; }

    void OnEnable() override {
        _click = _characters->OnClick.Add([] { UI::ScreensController::Instance()->OpenScreen(EScreen::CharacterSelect); });
        _onUnlock = CharacterContainerManager::OnCharacterUnlock.Add([](const CharactersDataScriptable& data) {
            UI::ScreensController* screens = UI::ScreensController::Instance();
            screens->OpenScreen(EScreen::CharacterUnlock);
            if (auto* unlock = screens->CurrentScreenAs<CharacterUnlockScreen>()) {
                unlock->Initialize(data);
            }
        });
        const int id = UserDataManager::UserSelectedCharacterId();
        if (CharacterContainerManager::HasCharacterData(id)) {
            RenderCharacterController::SetCharacter(CharacterContainerManager::GetCharacterData(id), true);
        }
    }
    void OnDisable() override {
        _click.Reset();
        _onUnlock.Reset();
    }

private:
    engine::Ref<engine::Button> _characters;
    engine::Subscription _click;
    engine::Subscription _onUnlock;
};

class OpenMainScreen final : public engine::Component {
public:
    void Start() override { UI::ScreensController::Instance()->OpenScreen(EScreen::Main); }
};

Node& BuildPlainMainScreen(Node& parent) {
    Node& root = parent.AddChild("MainScreen");
    root.AddComponent<engine::UiRect>().Stretch();

    Node& player = root.AddChild("Player");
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
    auto& gallery = build::PushButton(player, "Gallery", "Gallery", {640, 22, 900, 82}, kCoral, Rgb(0xffffff));
    player.AddComponent<OpenGalleryOnClick>(gallery);
    gallery.GetNode().AddComponent<Audio::ButtonClickSoundComponent>();
    player.AddComponent<PlayerPanel>(name, balance);

    Node& stage = build::Box(root, "Stage", {190, 640, 890, 1540});
    build::Rounded(stage, 64.0f, kCard);
    BuildCharacterPicture(stage, {70, 220, 630, 780});
    BuildPlayButtons(stage);
    auto& characters = build::PushButton(stage, "Characters",
                                         Localisation::LocalizationManager::GetPhrase(EPhrase::SelectCharacter),
                                         {110, 50, 590, 190}, kCoral, Rgb(0xffffff));
    characters.GetNode().AddComponent<Audio::ButtonClickSoundComponent>();

    Node& eggs = build::Box(root, "EggsCard", {40, 120, 1040, 560});
    build::Rounded(eggs, 56.0f, kCard);
    BuildEggPanel(eggs);
    root.AddComponent<PlainMainScreen>(characters);
    return root;
}

// The menu's music starts with the main scene (the clips were preloaded during start-up).
class MenuMusic final : public engine::Component {
public:
    void Start() override { Audio::AudioLibrary::PlayBgMusic(1.0f, {Audio::MusicClipName::MainMenuMusic}); }
};

}  // namespace

void BuildMainScene(engine::Scene& scene) {
    RegisterMetaTemplates();
    engine::Resources::RegisterTemplate("Screens/MainScreen", BuildPlainMainScreen);
    Node& safe = BuildBackdrop(scene);
    RenderCharacterController::Build(scene);
    scene.CreateNode("CharacterIcons").AddComponent<CharacterIconStudio>();

    Node& screens = safe.AddChild("Screens");
    screens.AddComponent<engine::UiRect>().Stretch();
    screens.AddComponent<UI::ScreensController>(
        screens, std::vector<UI::ScreenData>{{EScreen::Main, "Screens/MainScreen"},
                                             {EScreen::CharacterSelect, std::string(kCharacterSelectScreenPath)},
                                             {EScreen::CharacterUnlock, std::string(kCharacterUnlockScreenPath)}});
    screens.AddComponent<OpenMainScreen>();
    scene.CreateNode("MenuMusic").AddComponent<MenuMusic>();
    AddMainSceneInitialiseController(scene);
}

}  // namespace scenes
