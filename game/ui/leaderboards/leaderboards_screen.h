#pragma once
// The leaderboards screen: the weekly board of the game the carousel shows, or the all-time board
// of the games service, with the player's own row always below the list, and a button to the games
// service's own board view. Everything it shows comes from ScoreManager, loaded at start-up: the
// screen never waits for the network.
//
// Portrait, it stacks the title, the tabs, the board (carousel over the list) and the player's row;
// landscape, the board stands on the right and the rest on the left. It follows the window.

#include "game/scores/user_score_data.h"
#include "game/shared/types.h"
#include "game/ui/base_screen.h"
#include "game/ui/screen_type.h"

#include "engine/core/event.h"
#include "engine/core/object.h"

#include <string_view>
#include <vector>

namespace engine {
class Button;
class Node;
class ScrollView;
class UiRect;
}  // namespace engine

namespace UI {

class LeaderboardGameSelect;
class LeaderboardsItem;

class LeaderboardsScreen final : public BaseScreen {
public:
    static constexpr std::string_view TemplatePath = "Screens/LeaderboardsScreen";

    struct Parts {
        LeaderboardGameSelect& gameSelector;
        engine::Button& weeklyButton;
        engine::Button& allTimeButton;
        engine::Button& legacyButton;
        engine::Button& backButton;
        engine::UiRect& scrollView;
        engine::UiRect& container;
        engine::Node& currentUserItemHolder;
        LeaderboardsItem& currentUserItem;
        // The blocks the layout moves with the window's orientation.
        engine::UiRect& header;
        engine::UiRect& tabs;
        engine::UiRect& board;
        engine::UiRect& player;
    };
    explicit LeaderboardsScreen(const Parts& parts);

    static engine::Node& BuildTemplate(engine::Node& parent);

    EScreen Type() const override { return EScreen::LeaderBoard; }

    // The three tabs.
    void DisplayWeeklyLeaderboard();
    void DisplayAllTimeLeaderboard();
    void LegacyLeaderboard();

    // Rows for the list, best first; a null entry is skipped, its rank number used up.
    void DisplayData(const std::vector<const IScoreData*>& list);
    void EnableGameSelector(bool enable);
    void SetCurrentUserScoreView(EMiniGame game);

    LeaderboardGameSelect& GameSelector() const { return *_gameSelector; }
    const std::vector<engine::Ref<LeaderboardsItem>>& Items() const { return _leaderboardItems; }
    LeaderboardsItem& CurrentUserItem() const { return *_currentUserItem; }
    engine::Button& AllTimeButton() const { return *_allTimeButton; }
    engine::UiRect& ScrollRect() const { return *_scrollView; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowTab(bool weekly);
    void LayOut(bool landscape);

    engine::Ref<LeaderboardGameSelect> _gameSelector;
    engine::Ref<engine::Button> _weeklyButton;
    engine::Ref<engine::Button> _allTimeButton;
    engine::Ref<engine::Button> _legacyButton;
    engine::Ref<engine::Button> _backButton;
    engine::Ref<engine::UiRect> _scrollView;
    engine::Ref<engine::UiRect> _container;
    engine::Ref<engine::Node> _currentUserItemHolder;
    engine::Ref<LeaderboardsItem> _currentUserItem;
    std::vector<engine::Ref<LeaderboardsItem>> _leaderboardItems;  // made on demand, reused, never destroyed
    engine::Ref<engine::UiRect> _header;
    engine::Ref<engine::UiRect> _tabs;
    engine::Ref<engine::UiRect> _board;
    engine::Ref<engine::UiRect> _player;
    int _weaklyLimitCount = 10;   // 50 from Awake
    int _allTimeLimitCount = 10;  // 30 from Awake
    int _landscape = -1;          // the orientation last laid out, -1 before the first
    engine::Subscription _onSelectedGame;
    engine::Subscription _weekly;
    engine::Subscription _allTime;
    engine::Subscription _legacy;
    engine::Subscription _back;
};

// Registers the screen's, the row's and the games service board popup's templates.
void RegisterLeaderboardsTemplates();

}  // namespace UI
