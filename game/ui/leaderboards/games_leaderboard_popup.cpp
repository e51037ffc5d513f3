/*
 * Shows a games service's score board in a popup. BuildTemplate lays out the window once and hands
 * the parts that change to the component. Load fetches the scores and the player's own entry on a
 * worker, while the Fetch routine waits for that task and passes its Board to Show, or calls
 * ShowFailure. Rows are kept in _items and reused between loads, so Show both adds rows and hides
 * spare ones.
 */
#include "game/ui/leaderboards/games_leaderboard_popup.h"

#include "game/localisation/localization_manager.h"
#include "game/saves/user_data_manager.h"
#include "game/shared/palette.h"
#include "game/ui/leaderboards/leaderboards_item.h"
#include "game/ui/popups/popup_frame.h"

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

#include <algorithm>
#include <climits>
#include <utility>

namespace UI::Popups {
namespace {

namespace build = engine::build;
using Localisation::LocalizationManager;

// The width is fixed, but the height is only an upper limit: Update takes less on a low screen.
constexpr glm::vec2 kPanel{940.0f, 1500.0f};
constexpr float kMargin = 40.0f;  // kept between the window and the screen's top and bottom

// A strip across the window, `offset` from its top (or bottom) edge, `inset` from both sides.
engine::Node& Edge(engine::Node& panel, std::string name, bool top, float offset, float height, float inset) {
    engine::Node& node = panel.AddChild(std::move(name));
    auto& rect = node.AddComponent<engine::UiRect>();
    // One value serves as anchor and pivot, so a strip hangs from its own edge and grows inwards
    // whatever the window's height.
    const float y = top ? 1.0f : 0.0f;
    rect.SetAnchors({0.0f, y}, {1.0f, y});
    rect.SetPivot({0.5f, y});
    // The anchors already span the full width, so the delta is what to take off it: an inset of 50
    // gives -100, a strip 840 wide in the 940 window.
    rect.SetSizeDelta({-2.0f * inset, height});
    rect.SetAnchoredPosition({0.0f, top ? -offset : offset});
    return node;
}

// Scores above what a row shows are shown at the row's limit rather than wrapped.
int RowScore(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

}  // namespace

GamesLeaderboardPopup::GamesLeaderboardPopup(const Parts& p)
    : _statusLabel(p.statusLabel), _container(p.container), _ownItem(p.ownItem), _closeButton(p.closeButton) {}

engine::Node& GamesLeaderboardPopup::BuildTemplate(engine::Node& parent) {
    // kPanel is the size at full height; the offsets below are measured from the nearer edge and
    // hold when the window gets shorter.
    const PopupFrame frame = BuildPopupFrame(parent, std::string(PopupKey), kPanel);
    // Everything hangs from the window's top or bottom edge, so Update may shorten the window to
    // fit a landscape screen; the shadow follows it.
    frame.root.Find("Window/Shadow")->GetComponent<engine::UiRect>()->Stretch({6.0f, -18.0f, 6.0f, 18.0f});
    // A dark band across the top sets the service's view apart from the game's own screen.
    build::Rounded(Edge(frame.panel, "Band", true, 0.0f, 170.0f, 0.0f), 48.0f, engine::Rgb(0x2b2540));
    build::Text(
        Edge(frame.panel, "Title", true, 20.0f, 130.0f, 50.0f),
        LocalizationManager::GetPhrase(EPhrase::Leaderboards) + " \xc2\xb7 " + LocalizationManager::GetPhrase(EPhrase::AllTime),
        56.0f, Palette::kWhite, engine::FontFace::Bold, engine::HAlign::Center);
    engine::Label& status = build::Text(Edge(frame.panel, "Status", true, 190.0f, 70.0f, 50.0f), "...", 38.0f, Palette::kMuted,
                                        engine::FontFace::Regular, engine::HAlign::Center);

    engine::Node& viewport = frame.panel.AddChild("ScrollView");
    // The insets clear the strips around the list. At the bottom the own row ends at 190 + 130 =
    // 320, so 340 leaves a gap of 20; at the top the status line ends at 190 + 70 = 260, so 270
    // leaves 10. Moving either strip means changing these too.
    viewport.AddComponent<engine::UiRect>().Stretch({30.0f, 340.0f, 30.0f, 270.0f});
    engine::UiRect& contentRect = BuildRowList(viewport);

    engine::Node& ownBox = Edge(frame.panel, "Own", false, 190.0f, 130.0f, 30.0f);
    build::Rounded(ownBox, 40.0f, Palette::kCoral);
    engine::Node& own = engine::Resources::Instantiate(LeaderboardsItem::TemplatePath, ownBox);
    auto& ownRect = *own.GetComponent<engine::UiRect>();
    // The row stretches with its box, 8 units short of it on each side, and stays centred in
    // height.
    ownRect.SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
    ownRect.SetPivot({0.5f, 0.5f});
    ownRect.SetSizeDelta({-16.0f, LeaderboardsItem::kHeight});

    engine::Node& closeBox = Edge(frame.panel, "CloseBox", false, 40.0f, 120.0f, 280.0f);
    // The width repeats the box's: 280 off each side of the window is 560 in all, which leaves
    // 380.
    engine::Button& close =
        build::PushButton(closeBox, "Close", "OK", {0, 0, kPanel.x - 560, 120}, Palette::kCoral, Palette::kWhite);
    // Added last, since Parts holds references to nodes that must already exist.
    frame.root.AddComponent<GamesLeaderboardPopup>(Parts{
        .statusLabel = status, .container = contentRect, .ownItem = *own.GetComponent<LeaderboardsItem>(), .closeButton = close});
    return frame.root;
}

// Fits the window to the popup's current height every frame, so a resized or rotated screen is
// followed. A height of 1200 gives min(1500, 1200 - 80) = 1120; one of 1600 gives the full 1500. A
// height of zero or less is skipped, as it would make the window's size negative.
void GamesLeaderboardPopup::Update() {
    const float height = GetComponent<engine::UiRect>()->Size().y;
    engine::Node* window = GetNode().Find("Window");
    if (height <= 0.0f || window == nullptr) return;
    window->GetComponent<engine::UiRect>()->SetSizeDelta({kPanel.x, std::min(kPanel.y, height - 2.0f * kMargin)});
}

void GamesLeaderboardPopup::Awake() {
    _close = _closeButton->OnClick.Add([this] { Close(); });
    // Until a reply comes the row carries the locally saved name, with -1 for both rank and score,
    // as Show does for a player without an entry.
    _ownItem->SetValues(-1, PlayerSavesResource::UserDataManager::UserName(), -1);
}

void GamesLeaderboardPopup::Load(std::shared_ptr<platform::games::GamesService> games, std::string leaderboardId, int limit) {
    // Nothing is started in this case, so the status changes before Load returns.
    if (!games || leaderboardId.empty()) {
        ShowFailure();
        return;
    }
    // The worker owns the service pointer and the id and captures nothing of the popup, so it can
    // finish even if the popup has gone.
    _load = engine::RunOnWorker([games = std::move(games), id = std::move(leaderboardId), limit] {
        Board board;
        board.scores = games->LoadScores(id, limit);
        board.own = games->LoadPlayerScore(id);
        if (board.own && board.own->userName.empty()) board.own->userName = games->LocalUserName();  // "me" gives no name
        return board;
    });
    // Started after _load is assigned, because the routine reads that member.
    StartRoutine(Fetch());
}

engine::Routine GamesLeaderboardPopup::Fetch() {
    co_await engine::Wait::Until([this] { return _load.IsDone(); });
    const engine::Task<Board> load = _load;
    if (load.Status() != engine::TaskStatus::Succeeded) {
        // Result rethrows what the worker threw; it is called here only to get the message for the
        // log.
        try {
            (void)load.Result();
        } catch (const std::exception& e) {
            engine::log::Error("[LD] The games service's board did not load: {}", e.what());
        }
        ShowFailure();
        co_return;
    }
    Show(load.Result());
}

void GamesLeaderboardPopup::Show(const Board& board) {
    for (std::size_t i = 0; i < board.scores.size(); ++i) {
        // Rows are only ever added. With five rows made, a reply of eight scores creates three
        // more; a later reply of two reuses the first two, and the loop below hides the other six.
        while (_items.size() <= i) {
            engine::Node& row = engine::Resources::Instantiate(LeaderboardsItem::TemplatePath, _container->GetNode());
            _items.emplace_back(row.GetComponent<LeaderboardsItem>());
        }
        const platform::games::LeaderboardScore& s = board.scores[i];
        _items[i]->GetNode().SetActive(true);
        // The service's own ranks, as its view shows them.
        _items[i]->SetValues(s.rank, s.userName, RowScore(s.value));
    }
    for (std::size_t i = board.scores.size(); i < _items.size(); ++i) _items[i]->GetNode().SetActive(false);
    // Clears the "..." the template starts with; an empty board shows the same "--" as a failed
    // load.
    _statusLabel->SetText(board.scores.empty() ? "--" : "");
    // A player the board does not hold yet still sees their own row, named, as on the screen.
    const std::string& ownName =
        board.own && !board.own->userName.empty() ? board.own->userName : PlayerSavesResource::UserDataManager::UserName();
    // The own entry is separate from the list, so it shows even when the player's rank lies beyond
    // the loaded rows.
    if (board.own) {
        _ownItem->SetValues(board.own->rank, ownName, RowScore(board.own->value));
    } else {
        _ownItem->SetValues(-1, ownName, -1);
    }
}

// Rows from an earlier load are hidden, not destroyed, and the own row keeps what it last showed.
void GamesLeaderboardPopup::ShowFailure() {
    _statusLabel->SetText("--");
    for (auto& item : _items) item->GetNode().SetActive(false);
}

}  // namespace UI::Popups
