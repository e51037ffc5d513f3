/*
 * Runs as one coroutine that acts through the bot's taps and then reads the live screen to learn
 * what the taps did. A tap is followed by a wait, either for a condition or for a fixed number of
 * frames, since the next step needs the settled result. The first button leads to one of two
 * branches, the no-internet popup or the leaderboards, and each reports through Finish with its
 * own screen= value. A failed check calls Fail and returns at once, so Finish is not reached. Row
 * counts and the selected game are noted along the way and reported at the end.
 */
#include "game/autoplay/leaderboards_scenario.h"

#include "game/autoplay/autoplay.h"
#include "game/autoplay/main_menu_steps.h"
#include "game/ui/leaderboards/games_leaderboard_popup.h"
#include "game/ui/leaderboards/leaderboard_game_select.h"
#include "game/ui/leaderboards/leaderboards_item.h"
#include "game/ui/leaderboards/leaderboards_screen.h"
#include "game/ui/popups/okay_popup.h"
#include "game/ui/popups/popups_controller.h"
#include "game/ui/screens_controller.h"

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

#include <fmt/format.h>

#include <algorithm>

namespace Autoplay {
namespace {

using UI::LeaderboardsScreen;
using UI::Popups::PopupsController;

constexpr int kSettle = 40;  // frames for a screen or popup to settle, a carousel slide to end

// Looked up afresh on each call, so wait conditions can poll it; null while another screen is
// current or no controller exists.
LeaderboardsScreen* Board() {
    UI::ScreensController* screens = UI::ScreensController::Instance();
    return screens != nullptr ? screens->CurrentScreenAs<LeaderboardsScreen>() : nullptr;
}

// Sees the popup only while it is on top of the others.
UI::Popups::OkayPopup* NoInternet() { return dynamic_cast<UI::Popups::OkayPopup*>(PopupsController::Instance().TopPopup()); }

// Counts active rows only, skipping empty entries and items that are present but switched off.
std::size_t ShownRows(const LeaderboardsScreen& screen) {
    return static_cast<std::size_t>(std::count_if(screen.Items().begin(), screen.Items().end(),
                                                  [](const auto& item) { return item && item->GetNode().ActiveSelf(); }));
}

}  // namespace

engine::Routine PlayLeaderboards(Bot& bot) {
    co_await bot.WaitForScene("MainScene");
    co_await bot.WaitFor([] { return UI::ScreensController::Instance() && UI::ScreensController::Instance()->CurrentScreen(); },
                         "the main screen", 60 * 5);
    const engine::Routine consent = AnswerConsentIfAsked(bot);
    co_await consent;

    engine::Node* button = UI::ScreensController::Instance()->CurrentScreen()->GetNode().Find("Stage/Leaderboards");
    if (button == nullptr) {
        bot.Fail("the main screen has no leaderboards button");
        co_return;
    }
    co_await bot.TapNode(*button);
    // Either outcome ends the wait; the branch below then tells which one came.
    co_await bot.WaitFor([] { return Board() != nullptr || NoInternet() != nullptr; }, "the leaderboards or the no-internet popup",
                         60 * 2);
    if (NoInternet() != nullptr) {  // offline the button only says so
        co_await bot.WaitFrames(kSettle);
        co_await bot.Shot("no-internet");
        // Fetched again because frames have passed since the check above and the popup may have
        // closed meanwhile.
        UI::Popups::OkayPopup* popup = NoInternet();
        if (popup == nullptr) {
            bot.Fail("the no-internet popup went by itself");
            co_return;
        }
        co_await bot.TapNode(popup->OkButton()->GetNode());
        co_await bot.WaitFrames(kSettle / 2);
        // Both must be absent: the popup has closed and no leaderboards opened behind it.
        if (Board() != nullptr || NoInternet() != nullptr) {
            bot.Fail("OK did not leave the main screen as it was");
            co_return;
        }
        bot.Finish("screen=no-internet");
        co_return;
    }
    co_await bot.WaitFrames(kSettle);
    const engine::Ref<LeaderboardsScreen> board(Board());  // a handle: the waits below may outlive the screen
    LeaderboardsScreen& screen = *board;
    // Counted before the carousel turns, so the number belongs to the game first selected.
    const std::size_t weekly = ShownRows(screen);
    co_await bot.Shot("weekly");

    if (auto* scroll = screen.ScrollRect().GetNode().GetComponent<engine::ScrollView>()) scroll->SetPosition(1.0f);
    co_await bot.WaitFrames(4);
    co_await bot.Shot("weekly-end");

    UI::LeaderboardGameSelect& carousel = screen.GameSelector();
    co_await bot.TapNode(*carousel.GetNode().Find("LeftHolder/Left"));
    co_await bot.WaitFrames(kSettle);
    const EMiniGame left = carousel.SelectedGame();
    co_await bot.Shot("weekly-left-of-first");
    // The first right turn undoes the left one, the second reaches the game after the first.
    co_await bot.TapNode(*carousel.GetNode().Find("RightHolder/Right"));
    co_await bot.WaitFrames(kSettle);
    co_await bot.TapNode(*carousel.GetNode().Find("RightHolder/Right"));
    co_await bot.WaitFrames(kSettle);
    co_await bot.Shot("weekly-second-game");

    // Stays 0 when the all-time button is not interactable, so alltime=0 in the result can mean a
    // skipped tab as well as an empty list.
    std::size_t allTime = 0;
    if (screen.AllTimeButton().Interactable()) {
        co_await bot.TapNode(screen.AllTimeButton().GetNode());
        co_await bot.WaitFrames(kSettle / 2);
        allTime = ShownRows(screen);
        co_await bot.Shot("alltime");

        co_await bot.TapNode(*screen.GetNode().Find("Tabs/Legacy"));
        co_await bot.WaitFor([] { return dynamic_cast<UI::Popups::GamesLeaderboardPopup*>(PopupsController::Instance().TopPopup()); },
                             "the games service's board", 60);
        const engine::Ref<UI::Popups::GamesLeaderboardPopup> popup(
            dynamic_cast<UI::Popups::GamesLeaderboardPopup*>(PopupsController::Instance().TopPopup()));
        // Ends when rows arrive, the status text is no longer "...", or the popup is gone, so a
        // board without rows does not hold up the run.
        co_await bot.WaitFor([popup] { return !popup || !popup->Items().empty() || popup->StatusLabel().Text() != "..."; },
                             "the games service's board to load", 60 * 5);
        co_await bot.WaitFrames(kSettle);
        co_await bot.Shot("games-board");
        engine::Input::InjectKeyPress(engine::Key::Escape);
        co_await bot.WaitFrames(kSettle / 2);
    }

    co_await bot.TapNode(*screen.GetNode().Find("Header/Back"));
    // Checks only that the leaderboards are no longer the current screen.
    co_await bot.WaitFor([] { return Board() == nullptr; }, "the way back to the main screen", 60 * 2);
    bot.Finish(fmt::format("screen=leaderboards weekly={} left={} alltime={}", weekly, ToString(left), allTime));
}

}  // namespace Autoplay
