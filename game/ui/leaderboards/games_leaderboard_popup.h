#pragma once
// The games service's own view of its all-time board: a popup that asks the service itself (not
// ScoreManager's copy) for the best scores and the player's own entry, off the main thread, and
// shows them while the leaderboards screen stays as it was. Close (or Escape) dismisses it; a
// reply that comes after the popup closed is dropped.
//
//   auto& popup = PopupsController::Instance().Show<GamesLeaderboardPopup>();
//   popup.Load(CloudServices::Games(), leaderboardId, 30);

#include "game/ui/popups/base_popup.h"

#include "platform/games/games_service.h"

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class Label;
class Node;
class UiRect;
}  // namespace engine

namespace UI {
class LeaderboardsItem;
}

namespace UI::Popups {

class GamesLeaderboardPopup final : public BasePopup {
public:
    static constexpr std::string_view PopupKey = "GamesLeaderboardPopup";
    // Rows of the service's own view: its first page.
    static constexpr int kServicePageRows = 100;

    struct Parts {
        engine::Label& statusLabel;
        engine::UiRect& container;
        LeaderboardsItem& ownItem;
        engine::Button& closeButton;
    };
    explicit GamesLeaderboardPopup(const Parts& parts);

    static engine::Node& BuildTemplate(engine::Node& parent);

    // What one load brought back.
    struct Board {
        std::vector<platform::games::LeaderboardScore> scores;
        std::optional<platform::games::LeaderboardScore> own;
    };

    // Starts the load; without a service or a board id it says the board is unavailable at once.
    void Load(std::shared_ptr<platform::games::GamesService> games, std::string leaderboardId, int limit);
    // Fills the rows from a finished load (also for tests).
    void Show(const Board& board);
    void ShowFailure();

    const std::vector<engine::Ref<LeaderboardsItem>>& Items() const { return _items; }
    const engine::Label& StatusLabel() const { return *_statusLabel; }
    const LeaderboardsItem& OwnItem() const { return *_ownItem; }
    engine::Button* BackButton() const override { return _closeButton.Get(); }
    engine::Button* DefaultButton() const override { return _closeButton.Get(); }

    void Awake() override;
    void Update() override;

private:
    engine::Routine Fetch();

    engine::Ref<engine::Label> _statusLabel;
    engine::Ref<engine::UiRect> _container;
    engine::Ref<LeaderboardsItem> _ownItem;
    engine::Ref<engine::Button> _closeButton;
    std::vector<engine::Ref<LeaderboardsItem>> _items;  // made as the reply needs them
    // Set by Load, read by Fetch. A member, not Fetch's argument: g++ 12 handed a routine taking the
    // task by value a board without its own entry.
    engine::Task<Board> _load;
    engine::Subscription _close;
};

}  // namespace UI::Popups
