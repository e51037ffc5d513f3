/*
 * Builds the main menu scene: a backdrop, the character preview, the screens and the menu music.
 * BuildMainScene registers the screen templates first, then creates the controller that refers to
 * them by path, and OpenMainScreen opens the main one. BuildMainScreen lays out that screen's
 * nodes and attaches small components that do the live work: filling in the player's labels,
 * answering clicks and rearranging the blocks for the window's shape. Subscriptions made in
 * OnEnable are reset in OnDisable, so a disabled component does not react. Starting a game goes
 * through the free PlayGame function, which ends by loading another scene.
 */
#include "game/scenes/main_scene.h"

#include "engine/app/gallery.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/storage/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "game/audio/audio_library.h"
#include "game/audio/button_click_sound_component.h"
#include "game/audio/music_manager.h"
#include "game/audio/sound_manager.h"
#include "game/localisation/localization_manager.h"
#include "game/meta/character_container_manager.h"
#include "game/meta/character_icons.h"
#include "game/meta/character_preview.h"
#include "game/meta/character_unlock_screen.h"
#include "game/meta/egg_panel.h"
#include "game/meta/meta_templates.h"
#include "game/saves/player_data_links.h"
#include "game/saves/user_data_manager.h"
#include "game/scenes/backdrop.h"
#include "game/scenes/main_scene_initialise_controller.h"
#include "game/services/push_notifications_controller.h"
#include "game/shared/dev_tools.h"
#include "game/shared/palette.h"
#include "game/ui/base_screen.h"
#include "game/ui/game_selector.h"
#include "game/ui/leaderboards/leaderboards_screen.h"
#include "game/ui/popups/end_of_game_look.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/popups/settings_popup.h"
#include "game/ui/screens_controller.h"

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
        _onCoins = UserDataManager::OnUserCurrencyChangeEvent().Add([this](int balance) { ShowCoins(balance); });
    }
    void OnDisable() override { _onCoins.Reset(); }
    void Start() override {
        const bool offline = PlayerSavesResource::PlayerDataLinks::CurrentProvider() == LoginProvider::None;
        _name->SetText(offline ? Localisation::LocalizationManager::GetPhrase(EPhrase::OfflinePlayer)
                               : UserDataManager::UserName());
        // The event reports changes, so the balance at the start has to be read here.
        ShowCoins(UserDataManager::CurrencyCount());
        engine::log::Info("[MainScene] Player {} ({}) with {} coins", UserDataManager::UserId(),
                          offline ? "offline" : UserDataManager::UserName(), UserDataManager::CurrencyCount());
    }

private:
    void ShowCoins(int balance) { _coins->SetText(std::to_string(balance)); }

    engine::Ref<engine::Label> _name;
    engine::Ref<engine::Label> _coins;
    engine::Subscription _onCoins;
};

// Loads the engine's gallery scene on a click. It sits on the player card rather than on the
// button itself, hence the button reference.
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

// Remembers the game, drops the menu music and loads the game's scene (named after the game).
void PlayGame(EMiniGame game) {
    // None has no scene to load, so it leaves before the music, the voice or the stored selection
    // is touched.
    if (game == EMiniGame::None) return;
    if (Audio::MusicManager* music = Audio::SoundManager::Music()) {
        music->Stop();
        music->ChangeVolume(0.8f);
    }
    Audio::AudioLibrary::PlayVoice(Audio::EVoiceClipName::LetsGo);
    engine::log::Info("Play game {}", ToString(game));
    UserDataManager::SetUserSelectedGame(game);
    // The scene is found by the game's string form, so ToString has to give exactly a name used in
    // RegisterScenes, such as "StackJump".
    engine::Scenes::Load(std::string(ToString(game)));
}

// Who plays, the selected character, the eggs and the game carousel. Collecting an egg opens the
// unlock screen; the characters button opens the selection; the leaderboards need a signed-in player.
class MainScreen final : public UI::BaseScreen {
public:
    MainScreen(engine::Button& characters, engine::Button& leaderboards, engine::Button& settings)
        : _characters(characters), _leaderboards(leaderboards), _settings(settings) {}
    EScreen Type() const override { return EScreen::Main; }

    // The button under the carousel plays the game stored as selected.
    static void PlayGame() { scenes::PlayGame(UserDataManager::UserSelectedGame()); }
    // The scenes:: prefix matters: without it the call would find this same member and recurse
    // without end.
    static void PlayGame(EMiniGame game) { scenes::PlayGame(game); }

    void Awake() override {
        // Read once and captured by value, so the leaderboard click goes by the provider found at
        // Awake.
        const bool offline = PlayerSavesResource::PlayerDataLinks::CurrentProvider() == LoginProvider::None;
        // The leaderboard and settings clicks are subscribed here and outlast a disable, unlike
        // the two subscriptions in OnEnable.
        _leaderboardClick = _leaderboards->OnClick.Add([offline] {
            if (offline) {
                UI::Popups::PopupsController::Instance().NoInternetPopup();
            } else {
                UI::ScreensController::Instance()->OpenScreen(EScreen::LeaderBoard);
            }
        });
        _settingsClick =
            _settings->OnClick.Add([] { UI::Popups::PopupsController::Instance().Show<UI::Popups::SettingsPopup>(); });
    }

    void OnEnable() override {
        _click = _characters->OnClick.Add([] { UI::ScreensController::Instance()->OpenScreen(EScreen::CharacterSelect); });
        _onUnlock = CharacterContainerManager::OnCharacterUnlock().Add([](const CharacterData& data) {
            UI::ScreensController* screens = UI::ScreensController::Instance();
            // The unlock screen has to be open before it can be found as the current one and given
            // its character. If the current screen is not of that type, nothing is filled in.
            screens->OpenScreen(EScreen::CharacterUnlock);
            if (auto* unlock = screens->CurrentScreenAs<CharacterUnlockScreen>()) {
                unlock->Initialize(data);
            }
        });
        // Done on each enable rather than once, so the preview follows the stored selection when
        // the screen comes back. An id without data is not passed on.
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
    engine::Ref<engine::Button> _leaderboards;
    engine::Ref<engine::Button> _settings;
    engine::Subscription _click;
    engine::Subscription _leaderboardClick;
    engine::Subscription _settingsClick;
    engine::Subscription _onUnlock;
};

// Stacks the four blocks in a portrait window; side by side (who plays and the hero on the left, the
// games and the eggs on the right) in a landscape one. Follows the window as it resizes.
class MainScreenLayout final : public engine::Component {
public:
    struct Block {
        engine::Ref<engine::UiRect> rect;
        glm::vec2 size;
    };
    MainScreenLayout(engine::UiRect& root, std::vector<Block> blocks) : _root(root), _blocks(std::move(blocks)) {}

    void Update() override {
        const glm::vec2 size = _root->Size();
        // A root without a width has no usable shape yet; waiting keeps it from being laid out as
        // portrait by mistake.
        if (size.x <= 0.0f) return;
        const int landscape = size.x > size.y ? 1 : 0;
        // _landscape starts at -1, which matches neither value, so the first update with a size
        // places the blocks. After that the work is repeated when the orientation flips; a resize
        // within one orientation is left to the anchors.
        if (landscape == _landscape) return;
        _landscape = landscape;
        // Player, Stage, Games, Eggs: anchor (= pivot), offset, scale.
        struct Place {
            glm::vec2 anchor, pivot, offset;
            float scale;
        };
        // Offsets run from the anchored edge. The player card is 260 tall at -80 and so ends 340
        // below the top, 20 above the stage at -360. The eggs are measured from the bottom edge,
        // so a taller window widens the gap above them.
        static constexpr Place kPortrait[] = {{{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -80.0f}, 1.0f},
                                              {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -360.0f}, 1.0f},
                                              {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -810.0f}, 1.0f},
                                              {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 90.0f}, 1.0f}};
        // The right-hand blocks hang from the right edge by their middle. The eggs, 1000 wide at
        // 0.85, take 850 units centred 450 from the edge, so they span 25 to 875 units from it.
        static constexpr Place kLandscape[] = {{{0.0f, 1.0f}, {0.0f, 1.0f}, {40.0f, -60.0f}, 1.0f},
                                               {{0.0f, 1.0f}, {0.0f, 1.0f}, {20.0f, -360.0f}, 1.0f},
                                               {{1.0f, 1.0f}, {0.5f, 1.0f}, {-450.0f, -30.0f}, 0.85f},
                                               {{1.0f, 0.0f}, {0.5f, 0.0f}, {-450.0f, 40.0f}, 0.85f}};
        const Place* places = landscape ? kLandscape : kPortrait;
        // Blocks are matched to places by index, so the list given to the constructor must be in
        // the tables' order; the bound of 4 keeps extra blocks from reading past them.
        for (std::size_t i = 0; i < _blocks.size() && i < 4; ++i) {
            engine::UiRect& rect = *_blocks[i].rect;
            rect.SetAnchors(places[i].anchor, places[i].anchor);
            rect.SetPivot(places[i].pivot);
            rect.SetSizeDelta(_blocks[i].size);
            rect.SetAnchoredPosition(places[i].offset);
            rect.GetNode().SetLocalScale({places[i].scale, places[i].scale, 1.0f});
        }
    }

private:
    engine::Ref<engine::UiRect> _root;
    std::vector<Block> _blocks;
    int _landscape = -1;
};

// Sits on the same node as the ScreensController and is added after it, because it needs the
// controller's instance to exist.
class OpenMainScreen final : public engine::Component {
public:
    void Start() override { UI::ScreensController::Instance()->OpenScreen(EScreen::Main); }
};

// Builds the node tree for EScreen::Main, registered as the template "Screens/MainScreen". Child
// boxes are left, bottom, right, top within their parent, so the coins box {600, 95, 900, 165} is
// 300 by 70.
Node& BuildMainScreen(Node& parent) {
    Node& root = parent.AddChild("MainScreen");
    root.AddComponent<engine::UiRect>().Stretch();

    Node& player = root.AddChild("Player");
    // The placings of the four blocks are starting ones: MainScreenLayout overrides them at its
    // first update with a size. Inner boxes are measured against the block's size, which must
    // agree with the list at the end.
    player.AddComponent<engine::UiRect>().Place({0.5f, 1.0f}, {960.0f, 260.0f}, {0.0f, -80.0f});
    build::Rounded(player, 56.0f, kCard);
    build::Text(build::Box(player, "Greeting", {60, 170, 900, 230}),
                Localisation::LocalizationManager::GetPhrase(EPhrase::PlayingAs), 38.0f, kMuted, engine::FontFace::Regular,
                engine::HAlign::Left);
    engine::Label& name = build::Text(build::Box(player, "Name", {60, 90, 600, 170}), "", 62.0f, kInk, engine::FontFace::Bold,
                                      engine::HAlign::Left);
    Node& coins = build::Box(player, "Coins", {600, 95, 900, 165});
    build::Rounded(coins, 35.0f, Rgb(0xffe9a8));
    UI::Popups::CoinBadge(coins, {14, 10, 64, 60});  // a bare number did not read as money
    engine::Label& balance = build::Text(build::Box(coins, "Balance", {70, 8, 286, 62}), "", 40.0f, Rgb(0x8a5a00),
                                         engine::FontFace::Bold, engine::HAlign::Center);
    // The engine showcase is for the people who make the game: the settings take its place otherwise.
    const bool devTools = UI::DevToolsOn();
    if (devTools) {
        auto& gallery = build::PushButton(player, "Gallery", Localisation::LocalizationManager::GetPhrase(EPhrase::Gallery),
                                          {640, 22, 900, 82}, kCoral, Rgb(0xffffff));
        player.AddComponent<OpenGalleryOnClick>(gallery);
        gallery.GetNode().AddComponent<Audio::ButtonClickSoundComponent>();
    }
    // With the gallery button in the right-hand slot, settings moves one slot to the left; both
    // slots are 260 by 60.
    auto& settings = build::PushButton(player, "Settings", Localisation::LocalizationManager::GetPhrase(EPhrase::SettingsScreen),
                                       devTools ? glm::vec4{340, 22, 600, 82} : glm::vec4{640, 22, 900, 82}, UI::Palette::kLilac,
                                       Rgb(0xffffff));
    settings.GetNode().AddComponent<Audio::ButtonClickSoundComponent>();
    player.AddComponent<PlayerPanel>(name, balance);

    Node& stage = build::Box(root, "Stage", {40, 1100, 1040, 1560});
    build::Rounded(stage, 56.0f, kCard);
    BuildCharacterPicture(stage, {20, 10, 500, 450});
    auto& characters =
        build::PushButton(stage, "Characters", Localisation::LocalizationManager::GetPhrase(EPhrase::SelectCharacter),
                          {520, 250, 980, 390}, kCoral, Rgb(0xffffff));
    characters.GetNode().AddComponent<Audio::ButtonClickSoundComponent>();
    auto& leaderboards =
        build::PushButton(stage, "Leaderboards", Localisation::LocalizationManager::GetPhrase(EPhrase::Leaderboards),
                          {520, 80, 980, 210}, UI::Palette::kSky, Rgb(0xffffff));
    leaderboards.GetNode().AddComponent<Audio::ButtonClickSoundComponent>();

    Node& games = build::Box(root, "Games", {0, 590, 1080, 1090});
    // The callback uses a static member, so it does not depend on the MainScreen component, which
    // is added further down.
    UI::BuildGameSelector(games, {EMiniGame::Run, EMiniGame::StackJump, EMiniGame::FutureTwist},
                          [](EMiniGame game) { MainScreen::PlayGame(game); });

    Node& eggs = build::Box(root, "EggsCard", {40, 120, 1040, 560});
    build::Rounded(eggs, 56.0f, kCard);
    BuildEggPanel(eggs);
    PushNotifications::PushNotificationsController::AddTokenLabel(root);
    root.AddComponent<MainScreen>(characters, leaderboards, settings);
    // The result is dereferenced unchecked: a node passed here must already have a UiRect.
    auto rect = [](Node& n) -> engine::UiRect& { return *n.GetComponent<engine::UiRect>(); };
    // Player, stage, games, eggs: the order MainScreenLayout's tables expect, with the same sizes
    // as the boxes above, for instance 1040 - 40 by 1560 - 1100 for the stage.
    root.AddComponent<MainScreenLayout>(rect(root), std::vector<MainScreenLayout::Block>{{rect(player), {960.0f, 260.0f}},
                                                                                         {rect(stage), {1000.0f, 460.0f}},
                                                                                         {rect(games), {1080.0f, 500.0f}},
                                                                                         {rect(eggs), {1000.0f, 440.0f}}});
    return root;
}

// The menu's music starts with the main scene (the clips were preloaded during start-up), back at
// full level: a mini-game left it at 0.8.
class MenuMusic final : public engine::Component {
public:
    void Start() override {
        if (Audio::MusicManager* music = Audio::SoundManager::Music()) music->ChangeVolume(1.0f);
        Audio::AudioLibrary::PlayBgMusic(1.0f, {Audio::MusicClipName::MainMenuMusic});
    }
};

}  // namespace

void BuildMainScene(engine::Scene& scene) {
    // Templates come before the ScreensController, which names its screens by these paths.
    RegisterMetaTemplates();
    UI::RegisterLeaderboardsTemplates();
    engine::Resources::RegisterTemplate("Screens/MainScreen", BuildMainScreen);
    Node& safe = BuildBackdrop(scene);
    // MainScreen hands the selected character to this preview through a static call as it is
    // enabled, so the preview is built before a screen opens.
    RenderCharacterController::Build(scene);
    scene.CreateNode("CharacterIcons").AddComponent<CharacterIconStudio>();

    Node& screens = safe.AddChild("Screens");
    screens.AddComponent<engine::UiRect>().Stretch();
    screens.AddComponent<UI::ScreensController>(
        screens, std::vector<UI::ScreenData>{{EScreen::Main, "Screens/MainScreen"},
                                             {EScreen::CharacterSelect, std::string(kCharacterSelectScreenPath)},
                                             {EScreen::CharacterUnlock, std::string(kCharacterUnlockScreenPath)},
                                             {EScreen::LeaderBoard, std::string(UI::LeaderboardsScreen::TemplatePath)}});
    screens.AddComponent<OpenMainScreen>();
    scene.CreateNode("MenuMusic").AddComponent<MenuMusic>();
    AddMainSceneInitialiseController(scene);
}

}  // namespace scenes
