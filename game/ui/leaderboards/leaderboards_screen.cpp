/*
 * Shows the leaderboards: a weekly board per game, chosen in a carousel, and an all-time board
 * without one. BuildTemplate assembles the node tree and attaches the screen to it; Awake then
 * connects the buttons and the carousel, and Start settles what a guest may use and shows the
 * weekly board. Both boards take the same path: fetch rows, fill a reused pool of row items, fill
 * the player's own row, then mark the tab and rewind the list. The third tab opens a popup
 * instead. Update watches the window's shape and rearranges the blocks when it turns.
 */
#include "game/ui/leaderboards/leaderboards_screen.h"

#include "game/audio/audio_library.h"
#include "game/audio/button_click_sound_component.h"
#include "game/localisation/localization_manager.h"
#include "game/saves/user_data_manager.h"
#include "game/scores/score_manager.h"
#include "game/shared/palette.h"
#include "game/shared/resources_loader.h"
#include "game/startup/cloud_services.h"
#include "game/startup/credential_manager.h"
#include "game/ui/leaderboards/games_leaderboard_popup.h"
#include "game/ui/leaderboards/leaderboard_game_select.h"
#include "game/ui/leaderboards/leaderboards_item.h"
#include "game/ui/popups/popups_controller.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/storage/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/list_layout.h"
#include "engine/ui/mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

#include <span>

namespace UI {
namespace {

namespace build = engine::build;
using Localisation::LocalizationManager;

constexpr glm::vec2 kBlock{1000.0f, 130.0f};  // header and tabs, as authored
constexpr glm::vec2 kPlayerBlock{1000.0f, 150.0f};
constexpr float kLandscapeScale = 0.72f;        // the left column's blocks in a landscape window
// The shares differ because the board's height does: a quarter of 1210 in portrait is 302.5 and
// 0.30 of 1000 in landscape is 300, so the carousel stays nearly the same height.
constexpr float kPortraitCarouselFrom = 0.75f;  // the carousel's share of the board, from its top
constexpr float kLandscapeCarouselFrom = 0.70f;

// Without a credential provider the player counts as signed out.
bool IsLoggedIn() {
    const auto& credential = CredentialManager::UserCredentialProvider();
    return credential && credential->IsLoggedIn();
}

// The result points into `rows`, so that vector must stay alive and unchanged while the pointers
// are in use. The callers keep it in a local for this.
std::vector<const IScoreData*> Rows(const std::vector<UserScoreData>& rows) {
    std::vector<const IScoreData*> out;
    out.reserve(rows.size());
    for (const UserScoreData& row : rows) out.push_back(&row);
    return out;
}

// The node must already have a UiRect; there is no check.
engine::UiRect& Rect(engine::Node& node) { return *node.GetComponent<engine::UiRect>(); }

// The top-centre placement is provisional: LayOut sets anchors, size, offset and scale once the
// window's shape is known.
engine::Node& Block(engine::Node& root, std::string name, glm::vec2 size) {
    engine::Node& node = root.AddChild(std::move(name));
    node.AddComponent<engine::UiRect>().Place({0.5f, 1.0f}, size);
    return node;
}

// Reads the button's interactable state, so set that before painting. An active tab gets the
// active colours even if it can't be pressed.
void Paint(engine::Button& tab, bool active) {
    // An unavailable tab reads as one: muted on the inset colour, not ink on white.
    const bool off = !tab.Interactable();
    if (engine::Graphic* face = tab.Target()) face->SetColor(active ? Palette::kCoral : off ? Palette::kWell : Palette::kWhite);
    if (engine::Node* caption = tab.GetNode().Find("Label")) {
        if (auto* label = caption->GetComponent<engine::Label>())
            label->SetColor(active ? Palette::kWhite : off ? Palette::kMuted : Palette::kInk);
    }
}

}  // namespace

LeaderboardsScreen::LeaderboardsScreen(const Parts& p)
    : _gameSelector(p.gameSelector),
      _weeklyButton(p.weeklyButton),
      _allTimeButton(p.allTimeButton),
      _legacyButton(p.legacyButton),
      _backButton(p.backButton),
      _scrollView(p.scrollView),
      _container(p.container),
      _currentUserItemHolder(p.currentUserItemHolder),
      _currentUserItem(p.currentUserItem),
      _header(p.header),
      _tabs(p.tabs),
      _board(p.board),
      _player(p.player) {}

engine::Node& LeaderboardsScreen::BuildTemplate(engine::Node& parent) {
    engine::Node& root = parent.AddChild("LeaderboardsScreen");
    root.AddComponent<engine::UiRect>().Stretch();

    engine::Node& header = Block(root, "Header", kBlock);
    engine::Button& back = build::PushButton(header, "Back", "<", {0, 0, 160, 130}, Palette::kWell, Palette::kInk);
    back.GetNode().AddComponent<Audio::ButtonClickSoundComponent>();
    build::Text(build::Box(header, "Title", {190, 10, 1000, 120}), LocalizationManager::GetPhrase(EPhrase::Leaderboards), 72.0f,
                Palette::kInk, engine::FontFace::Bold, engine::HAlign::Left);

    engine::Node& tabs = Block(root, "Tabs", kBlock);
    engine::Button& weekly = build::PushButton(tabs, "Weekly", LocalizationManager::GetPhrase(EPhrase::Weekly), {0, 0, 300, 130},
                                               Palette::kCoral, Palette::kWhite);
    engine::Button& allTime = build::PushButton(tabs, "AllTime", LocalizationManager::GetPhrase(EPhrase::AllTime),
                                                {320, 0, 640, 130}, Palette::kWhite, Palette::kInk);
    // The games service's own board: its star, named, since a bare star says nothing to a new player.
    engine::Button& legacy =
        build::PushButton(tabs, "Legacy", "\xe2\x98\x85 " + LocalizationManager::GetPhrase(EPhrase::LeaderboardsServiceBoard),
                          {660, 0, 1000, 130}, Palette::kSun, Palette::kInk);
    // Both boards of the games service need its sign-in; a guest is told so rather than met by
    // tabs that look tappable and do nothing.
    build::Text(build::Box(tabs, "SignInNote", {0, -44, 1000, -6}),
                LocalizationManager::GetPhrase(EPhrase::LeaderboardsNeedSignIn), 32.0f, Palette::kMuted)
        .GetNode()
        .SetActive(false);
    for (engine::Button* b : {&weekly, &allTime, &legacy}) b->GetNode().AddComponent<Audio::ButtonClickSoundComponent>();

    engine::Node& board = Block(root, "Board", {1000.0f, 1210.0f});
    build::Rounded(board, 56.0f, Palette::kCard);
    engine::Node& selectorBox = board.AddChild("Selector");
    auto& selectorRect = selectorBox.AddComponent<engine::UiRect>();
    selectorRect.Stretch({16.0f, 0.0f, 16.0f, 16.0f});
    // Stretch spans the whole board, so the lower anchor is raised after it to leave just the top
    // share. The list's upper anchor below is lowered to the same line.
    selectorRect.SetAnchorMin({0.0f, kPortraitCarouselFrom});
    LeaderboardGameSelect& selector =
        LeaderboardGameSelect::Build(selectorBox, {EMiniGame::Run, EMiniGame::StackJump, EMiniGame::FutureTwist});

    engine::Node& viewport = board.AddChild("ScrollView");
    auto& viewRect = viewport.AddComponent<engine::UiRect>();
    viewRect.Stretch({24.0f, 24.0f, 24.0f, 8.0f});
    viewRect.SetAnchorMax({1.0f, kPortraitCarouselFrom});
    engine::UiRect& contentRect = BuildRowList(viewport);

    engine::Node& player = Block(root, "Player", kPlayerBlock);
    build::Rounded(player, 48.0f, Palette::kCoral);
    build::Rounded(build::Box(player, "Inner", {8, 8, kPlayerBlock.x - 8, kPlayerBlock.y - 8}), 42.0f, Palette::kWhite);
    engine::Node& holder = player.AddChild("CurrentUser");
    holder.AddComponent<engine::UiRect>().Stretch({12.0f, 0.0f, 12.0f, 0.0f});
    // Comes from the same template as the list's rows, so the row builder has to be registered
    // under that path before this one runs.
    engine::Node& own = engine::Resources::Instantiate(LeaderboardsItem::TemplatePath, holder);
    auto& ownRect = Rect(own);
    // The template hangs a row from its parent's top; here it is centred instead. At 112 high in a
    // block of 150 it leaves 19 above and below.
    ownRect.SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
    ownRect.SetPivot({0.5f, 0.5f});

    // Attached last because the parts are references to nodes and components that must exist by
    // now.
    root.AddComponent<LeaderboardsScreen>(Parts{.gameSelector = selector,
                                                .weeklyButton = weekly,
                                                .allTimeButton = allTime,
                                                .legacyButton = legacy,
                                                .backButton = back,
                                                .scrollView = viewRect,
                                                .container = contentRect,
                                                .currentUserItemHolder = holder,
                                                .currentUserItem = *own.GetComponent<LeaderboardsItem>(),
                                                .header = Rect(header),
                                                .tabs = Rect(tabs),
                                                .board = Rect(board),
                                                .player = Rect(player)});
    return root;
}

// Turning the carousel and pressing the weekly tab lead to the same refresh. The row limits are
// set here so that they are ready for the first request in Start.
void LeaderboardsScreen::Awake() {
    _onSelectedGame = _gameSelector->OnSelectedGameEvent.Add([this] { DisplayWeeklyLeaderboard(); });
    _weaklyLimitCount = 50;
    _allTimeLimitCount = 30;
    _weekly = _weeklyButton->OnClick.Add([this] { DisplayWeeklyLeaderboard(); });
    _allTime = _allTimeButton->OnClick.Add([this] { DisplayAllTimeLeaderboard(); });
    _legacy = _legacyButton->OnClick.Add([this] { LegacyLeaderboard(); });
    _back = _backButton->OnClick.Add([this] { HideScreen(); });
}

// The handlers capture `this`, so the subscriptions are dropped before the screen goes away.
void LeaderboardsScreen::OnDestroy() {
    _onSelectedGame.Reset();
    _weekly.Reset();
    _allTime.Reset();
    _legacy.Reset();
    _back.Reset();
}

void LeaderboardsScreen::OnEnable() {
    try {
        using Audio::EVoiceClipName;
        Audio::AudioLibrary::PlayVoice({EVoiceClipName::LeaderboardGreeting1, EVoiceClipName::LeaderboardGreeting2});
    } catch (const std::exception& e) {
        engine::log::Error("[LD] {}", e.what());  // a missing clip costs the greeting, not the screen
    }
}

// The interactable flags come first, since Paint picks the muted look from them, both here and in
// the ShowTab call that ends the weekly display. The service tab is painted here just for a guest,
// as ShowTab leaves it alone; a signed-in player sees it in its built colours.
void LeaderboardsScreen::Start() {
    const bool signedIn = IsLoggedIn();
    _allTimeButton->SetInteractable(signedIn);
    _legacyButton->SetInteractable(signedIn);  // its request does nothing without sign-in either
    if (!signedIn) Paint(*_legacyButton, false);
    if (engine::Node* note = _tabs->GetNode().Find("SignInNote")) note->SetActive(!signedIn);
    DisplayWeeklyLeaderboard();
}

void LeaderboardsScreen::Update() {
    const glm::vec2 size = Rect(GetNode()).Size();
    // Without a width there is no shape to judge yet, so the layout waits for a later frame.
    if (size.x <= 0.0f) return;
    // A square window counts as portrait.
    const int landscape = size.x > size.y ? 1 : 0;
    if (landscape != _landscape) LayOut(landscape == 1);
}

// Portrait stacks the blocks down the middle: header from 50 to 180 below the top, tabs 200 to
// 330, board 400 to 1610, player 1635 to 1785. Landscape puts header, tabs and player in a left
// column and the board at the right. The column is 1000 * 0.72 = 720 wide and ends at 780, which
// is where the board begins in a window 1920 wide (1920 - 60 - 1080).
void LeaderboardsScreen::LayOut(bool landscape) {
    _landscape = landscape ? 1 : 0;
    struct Place {
        engine::UiRect& rect;
        glm::vec2 anchor;  // also the pivot
        glm::vec2 size;
        glm::vec2 offset;
        float scale;
    };
    const Place portrait[] = {{*_header, {0.5f, 1.0f}, kBlock, {0.0f, -50.0f}, 1.0f},
                              {*_tabs, {0.5f, 1.0f}, kBlock, {0.0f, -200.0f}, 1.0f},
                              {*_board, {0.5f, 1.0f}, {1000.0f, 1210.0f}, {0.0f, -400.0f}, 1.0f},
                              {*_player, {0.5f, 1.0f}, kPlayerBlock, {0.0f, -1635.0f}, 1.0f}};
    const Place wide[] = {{*_header, {0.0f, 1.0f}, kBlock, {60.0f, -50.0f}, kLandscapeScale},
                          {*_tabs, {0.0f, 1.0f}, kBlock, {60.0f, -200.0f}, kLandscapeScale},
                          {*_board, {1.0f, 1.0f}, {1080.0f, 1000.0f}, {-60.0f, -40.0f}, 1.0f},
                          {*_player, {0.0f, 1.0f}, kPlayerBlock, {60.0f, -385.0f}, kLandscapeScale}};
    for (const Place& p : landscape ? std::span<const Place>(wide) : std::span<const Place>(portrait)) {
        p.rect.SetAnchors(p.anchor, p.anchor);
        // With the pivot on the anchor, the scale below shrinks a block towards that point, so its
        // offset from the window's edge holds at either scale.
        p.rect.SetPivot(p.anchor);
        p.rect.SetSizeDelta(p.size);
        p.rect.SetAnchoredPosition(p.offset);
        p.rect.GetNode().SetLocalScale({p.scale, p.scale, 1.0f});
    }
    _gameSelector->GetNode().Parent()->GetComponent<engine::UiRect>()->SetAnchorMin(
        {0.0f, landscape ? kLandscapeCarouselFrom : kPortraitCarouselFrom});
    // The list's top follows the carousel's lower edge, which has just moved. Passing the current
    // state back in recomputes it without showing or hiding the carousel.
    EnableGameSelector(_gameSelector->GetNode().ActiveSelf());
}

// Has no sign-in check, so a guest gets this board too. The selected game decides both the list
// and the player's own score, so both are fetched again on every turn of the carousel.
void LeaderboardsScreen::DisplayWeeklyLeaderboard() {
    EnableGameSelector(true);
    const EMiniGame game = _gameSelector->SelectedGame();
    const std::vector<UserScoreData> rows = ScoreManager::GetMiniGameLeaderboard(game, _weaklyLimitCount);
    DisplayData(Rows(rows));
    SetCurrentUserScoreView(game);
    ShowTab(true);
}

// Sign-in is checked again at the press, because the button's state was settled once in Start.
// With no single game to name, the player's own score is requested with None.
void LeaderboardsScreen::DisplayAllTimeLeaderboard() {
    if (!IsLoggedIn()) return;
    EnableGameSelector(false);
    const std::vector<UserScoreData> rows = ScoreManager::GetAlltimeLeaderboard(_allTimeLimitCount);
    DisplayData(Rows(rows));
    SetCurrentUserScoreView(EMiniGame::None);
    ShowTab(false);
}

void LeaderboardsScreen::LegacyLeaderboard() {
    // The provider is dereferenced below, and this check is what guarantees that it exists.
    if (!IsLoggedIn()) return;
    engine::log::Info("[LD] Show legacy popup");
    auto& popup = Popups::PopupsController::Instance().Show<Popups::GamesLeaderboardPopup>();
    // The service's own view is its whole first page, not the screen's 30 again.
    popup.Load(CloudServices::Games(), CredentialManager::UserCredentialProvider()->LeaderboardId(),
               Popups::GamesLeaderboardPopup::kServicePageRows);
}

// `_scrollView` is the viewport's rectangle; the scroll component sits on the same node. Movement
// is stopped before the offset is reset, or a running fling could carry the new list away from its
// top.
void LeaderboardsScreen::ShowTab(bool weekly) {
    Paint(*_weeklyButton, weekly);
    Paint(*_allTimeButton, !weekly);
    if (auto* scroll = _scrollView->GetNode().GetComponent<engine::ScrollView>()) {
        scroll->StopMovement();
        scroll->SetOffset(0.0f);  // a new list starts at its top
    }
}

// A row's number is its position in the list plus one, not the rank stored in the entry. Items are
// kept between calls and refilled, so switching boards creates rows just when the list is longer
// than any before.
void LeaderboardsScreen::DisplayData(const std::vector<const IScoreData*>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const IScoreData* entry = list[i];
        if (entry == nullptr) continue;
        // A loop rather than a single step, because skipped null entries create no row of their
        // own. With an empty pool and a null at index 1, index 2 adds two rows, and the visible
        // ones read 1 and 3.
        while (_leaderboardItems.size() <= i) {
            engine::Node& row = engine::Resources::Instantiate(LeaderboardsItem::TemplatePath, _container->GetNode());
            row.SetActive(false);  // a row for a skipped entry stays as it was: hidden, never filled
            _leaderboardItems.emplace_back(row.GetComponent<LeaderboardsItem>());
        }
        LeaderboardsItem* item = _leaderboardItems[i].Get();
        if (item == nullptr) continue;
        item->GetNode().SetActive(true);
        item->SetValues(static_cast<int>(i) + 1, entry->UserName(), entry->ScoreCount());
    }
    // Surplus rows are hidden, not destroyed: going from 50 entries to 30 hides indices 30 to 49.
    // An empty list hides the whole pool.
    for (std::size_t i = list.size(); i < _leaderboardItems.size(); ++i) {
        if (_leaderboardItems[i]) _leaderboardItems[i]->GetNode().SetActive(false);
    }
}

// Without the carousel the list's upper anchor goes to 1 and it fills the board; with it, the list
// stops at the carousel's lower anchor, 0.75 in portrait or 0.70 in landscape.
void LeaderboardsScreen::EnableGameSelector(bool enable) {
    _gameSelector->GetNode().SetActive(enable);
    const float top = enable ? _gameSelector->GetNode().Parent()->GetComponent<engine::UiRect>()->AnchorMin().y : 1.0f;
    _scrollView->SetAnchorMax({_scrollView->AnchorMax().x, top});
}

// Uses the rank that comes with the score, since the player may stand below the last row listed,
// say 73rd when 50 are shown. Without a score the row still names the player, with a blank rank
// and "--".
void LeaderboardsScreen::SetCurrentUserScoreView(EMiniGame game) {
    const std::optional<UserScoreData> own = ScoreManager::GetCurrentUserScore(game);
    if (!own) {
        _currentUserItem->SetValues(-1, PlayerSavesResource::UserDataManager::UserName(), -1);
        return;
    }
    _currentUserItem->SetValues(own->Rank(), own->UserName(), own->ScoreCount());
}

// Has to run before these paths are instantiated. The screen's builder itself instantiates the row
// template, and the popup's path is derived from its key.
void RegisterLeaderboardsTemplates() {
    engine::Resources::RegisterTemplate(LeaderboardsItem::TemplatePath, LeaderboardsItem::BuildTemplate);
    engine::Resources::RegisterTemplate(LeaderboardsScreen::TemplatePath, LeaderboardsScreen::BuildTemplate);
    engine::Resources::RegisterTemplate(ResourcesLoader::PopupPath(Popups::GamesLeaderboardPopup::PopupKey),
                                        Popups::GamesLeaderboardPopup::BuildTemplate);
}

}  // namespace UI
