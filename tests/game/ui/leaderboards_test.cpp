// The leaderboards screen: what a row shows for each rank, the list reusing and hiding rows, the
// player's row without an entry, and the game carousel wrapping from the first game to the last.
#include "game/ui/leaderboards/games_leaderboard_popup.h"
#include "game/ui/leaderboards/leaderboards_screen.h"

#include "game/saves/persistence_saves_resource.h"
#include "game/saves/player_data.h"
#include "game/saves/user_data_manager.h"
#include "game/scores/score_manager.h"
#include "game/shared/palette.h"
#include "game/shared/user_info.h"
#include "game/startup/credential_manager.h"
#include "game/ui/leaderboards/leaderboard_game_select.h"
#include "game/ui/leaderboards/leaderboard_sprites.h"
#include "game/ui/leaderboards/leaderboards_item.h"
#include "game/ui/mini_game_data.h"
#include "tests/game/saves/save_test_support.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/renderer.h"
#include "engine/storage/prefs.h"
#include "engine/storage/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using PlayerSavesResource::UserDataManager;
using UI::LeaderboardsItem;
using UI::LeaderboardsScreen;

// The player whose name the own-row tests expect. Its id matches none of the score rows used
// below, so "Pia" cannot come from one of them.
class Player final : public IUserInfo {
public:
    std::string UserId() const override { return "u-pia"; }
    std::string DisplayName() const override { return "Pia"; }
    std::string Email() const override { return {}; }
    std::optional<std::string> PhotoUrl() const override { return std::nullopt; }
    std::string ProviderId() const override { return "guest"; }
};

// Stands in for a signed-in player. GetCredential yields an empty optional, so there is no real
// credential behind it.
class SignedIn final : public ICredential {
public:
    LoginProvider ProviderType() const override { return LoginProvider::GamesService; }
    bool IsLoggedIn() const override { return true; }
    std::string LeaderboardId() const override { return "board"; }
    engine::Task<std::optional<std::string>> GetCredential() override { return engine::FromResult(std::optional<std::string>{}); }
    void Initialize() override {}
};

// TearDown does not reset the credential manager, so a test that sets a credential has to leave it
// cleared for the tests that expect a guest.
class LeaderboardsTest : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        app = std::make_unique<engine::App>(engine::AppOptions{.headless = true});
        engine::Prefs::Open(_dir / "prefs.json");
        UserDataManager::Initialize(std::make_shared<Player>());
        PlayerSavesResource::PlayerData::Initialise(std::make_shared<PlayerSavesResource::PersistenceSavesResource>());
        UI::MiniGameTable::Load(UI::MiniGameTable::DefaultRecords());
        app->AddSubsystem(std::make_unique<engine::InputSystem>(false));
        ui = &app->AddSubsystem(std::make_unique<engine::UiSystem>());
        app->AddSubsystem(std::make_unique<engine::NullRenderer>());
        canvas = &engine::Scenes::Active().CreateNode("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::UiRect>().Stretch();
        // Screen and the row test create their nodes by template path, so the templates are
        // registered before any test body runs.
        UI::RegisterLeaderboardsTemplates();
    }
    void TearDown() override {
        engine::Prefs::Close();
        app.reset();
        TempDataDir::TearDown();
    }

    // Each call adds another screen to the same canvas; a test that wants a second one destroys
    // the first. The two frames let the new screen start up before anything reads it.
    LeaderboardsScreen& Screen() {
        engine::Node& node = engine::Resources::Instantiate(LeaderboardsScreen::TemplatePath, *canvas);
        app->RunFrames(2);
        return *node.GetComponent<LeaderboardsScreen>();
    }

    // The result points into rows, so the vector passed in must stay alive and unchanged while the
    // pointers are used. Every caller passes a named vector for that reason.
    static std::vector<const IScoreData*> Pointers(const std::vector<UserScoreData>& rows) {
        std::vector<const IScoreData*> out;
        for (const UserScoreData& row : rows) out.push_back(&row);
        return out;
    }

    // Rank text and name of each row, "-" for a hidden one.
    static std::string Shown(const LeaderboardsScreen& screen) {
        // A hidden row may still hold old text, so the active flag is checked before any label is
        // read.
        std::string out;
        for (const auto& item : screen.Items()) {
            out += out.empty() ? "" : " ";
            out += item->GetNode().ActiveSelf() ? item->RankText().Text() + ":" + item->NameText().Text() : "-";
        }
        return out;
    }

    // A press and release on the middle of a button, as a mouse gives them, then the frame that handles it.
    void Tap(const engine::Button& button) {
        ui->Layout();
        const glm::vec2 at = button.GetComponent<engine::UiRect>()->InputPixels();
        // Both events are queued before a single frame, so the button has to recognise a click
        // whose press and release arrive together.
        engine::Input::InjectPointerDown(at);
        engine::Input::InjectPointerUp(at);
        app->Frame();
    }

    std::unique_ptr<engine::App> app;
    engine::UiSystem* ui = nullptr;
    engine::Node* canvas = nullptr;
};

TEST_F(LeaderboardsTest, RowShowsRankMedalBackgroundAndGroupedScore) {
    const UI::LeaderboardSprites& sprites = UI::LeaderboardSprites::Get();
    struct Case {
        int rank;
        int score;
        const char* rankText;
        const char* scoreText;
        bool even;
        const std::shared_ptr<engine::Sprite>* medal;  // null: medal off
        bool top3Color;
    };
    // Rank 4 is the plain case: even background, no medal, muted text. Ranks 0 and -1 also go
    // without a medal but keep the ink colour. The dashes stand in different places: rank 0 has
    // "--" for its rank and a real score, while -1 has an empty rank and "--" for its score.
    const Case cases[] = {
        {1, 1234567, "1", "1,234,567", false, &sprites.gold, true},
        {2, 20, "2", "20", true, &sprites.silver, true},
        {3, 10, "3", "10", false, &sprites.bronze, true},
        {4, 9, "4", "9", true, nullptr, false},
        {0, 5, "--", "5", true, nullptr, true},    // ranked 51st or worse
        {-1, -1, "", "--", false, nullptr, true},  // no entry: -1 counts as odd
    };
    engine::Node& row = engine::Resources::Instantiate(LeaderboardsItem::TemplatePath, *canvas);
    app->RunFrames(1);
    LeaderboardsItem& item = *row.GetComponent<LeaderboardsItem>();
    // One row serves all cases in turn, so each SetValues must also undo the previous one. Rank 4,
    // for example, has to switch off the bronze medal left by rank 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        item.SetValues(c.rank, "Ana", c.score);
        EXPECT_EQ(item.RankText().Text(), c.rankText);
        EXPECT_EQ(item.ScoreText().Text(), c.scoreText);
        EXPECT_EQ(item.Background().GetSprite(), c.even ? sprites.evenRow : sprites.oddRow);
        EXPECT_EQ(item.NumberBackground().GetNode().ActiveSelf(), c.medal != nullptr);
        // The sprite of a hidden medal image is left unchecked, since it may still be the one from
        // an earlier rank.
        if (c.medal != nullptr) {
            EXPECT_EQ(item.NumberBackground().GetSprite(), *c.medal);
        }
        EXPECT_EQ(item.RankText().GetColor(), c.top3Color ? UI::Palette::kInk : UI::Palette::kMuted);
    }
}

TEST_F(LeaderboardsTest, ShorterListHidesSurplusRowsAndMissingEntriesKeepTheirRank) {
    LeaderboardsScreen& screen = Screen();
    const std::vector<UserScoreData> five = {
        {"a", "A", 50, 1}, {"b", "B", 40, 2}, {"c", "C", 30, 3}, {"d", "D", 20, 4}, {"e", "E", 10, 5}};
    screen.DisplayData(Pointers(five));
    EXPECT_EQ(Shown(screen), "1:A 2:B 3:C 4:D 5:E");

    const std::vector<UserScoreData> two = {{"x", "X", 9, 1}, {"y", "Y", 8, 2}};
    std::vector<const IScoreData*> withGap = Pointers(two);
    // The list becomes X, nothing, Y. Y's own data says rank 2, yet the third row is expected to
    // show 3: the displayed rank comes from the position in the list, not from the stored rank.
    withGap.insert(withGap.begin() + 1, nullptr);
    screen.DisplayData(withGap);
    // Row 2 still shows B from the first list because a null entry neither fills nor hides its
    // row. Rows 4 and 5 lie past the end of the list and are hidden.
    EXPECT_EQ(Shown(screen), "1:X 2:B 3:Y - -") << "the skipped entry's row is left as it was";

    // An empty list is the extreme of the same rule: no row has an entry, so all five are hidden.
    screen.DisplayData({});
    EXPECT_EQ(Shown(screen), "- - - - -");
    EXPECT_EQ(screen.Items().size(), 5U) << "rows are reused, never destroyed";
}

TEST_F(LeaderboardsTest, PlayerRowWithoutEntryShowsNameAndDashes) {
    LeaderboardsScreen& screen = Screen();  // no tables: the player has no entry anywhere
    const LeaderboardsItem& own = screen.CurrentUserItem();
    // The same look as rank -1 in the row test, but with the name filled in from the current user.
    EXPECT_EQ(own.RankText().Text(), "");
    EXPECT_EQ(own.NameText().Text(), "Pia");
    EXPECT_EQ(own.ScoreText().Text(), "--");
    EXPECT_FALSE(own.NumberBackground().GetNode().ActiveSelf());
    EXPECT_FALSE(screen.AllTimeButton().Interactable()) << "not signed in";
}

// The all-time tab under a real pointer: it switches the board for a signed-in player; for a guest
// it is plainly unavailable and a line says why, instead of a tab that looks live and does nothing.
TEST_F(LeaderboardsTest, AllTimeTabUnderThePointer) {
    // The guest comes last on purpose: that pass leaves the credential manager empty, so no
    // signed-in state leaks into later tests.
    for (const bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "guest");
        if (signedIn)
            CredentialManager::SetForTests(std::make_shared<SignedIn>());
        else
            CredentialManager::SetForTests(nullptr);
        // The credential is set before the screen is built, because the note and the caption
        // colour are checked before any tap.
        LeaderboardsScreen& screen = Screen();
        engine::Node& tabs = *screen.GetNode().Find("Tabs");
        const engine::Label& caption = *screen.AllTimeButton().GetNode().Find("Label")->GetComponent<engine::Label>();
        EXPECT_EQ(tabs.Find("SignInNote")->ActiveSelf(), !signedIn);
        EXPECT_EQ(caption.GetColor(), signedIn ? UI::Palette::kInk : UI::Palette::kMuted);

        // The guest's tap is sent as well, to show that the disabled tab ignores it: the carousel
        // stays visible and the caption stays muted.
        Tap(screen.AllTimeButton());
        EXPECT_EQ(screen.GameSelector().GetNode().ActiveSelf(), !signedIn) << "the all-time board has no game carousel";
        // For the signed-in player the caption goes from ink to white once its tab is the chosen
        // one.
        EXPECT_EQ(caption.GetColor(), signedIn ? UI::Palette::kWhite : UI::Palette::kMuted);
        // For the signed-in player this brings the hidden carousel back. For the guest it was not
        // hidden, so the check is that it stays.
        Tap(*tabs.Find("Weekly")->GetComponent<engine::Button>());
        EXPECT_TRUE(screen.GameSelector().GetNode().ActiveSelf());
        // The next pass puts its screen on the same canvas, where a leftover one could overlap it
        // and take the taps.
        engine::Destroy(screen.GetNode());
        app->RunFrames(1);
    }
}

// The games service's own view names the player's row whether or not its board holds them (its
// "me" answer carries no name, and none at all without a score).
TEST_F(LeaderboardsTest, TheGamesServiceViewNamesThePlayersOwnRow) {
    using Board = UI::Popups::GamesLeaderboardPopup::Board;
    struct Case {
        const char* name;
        std::optional<platform::games::LeaderboardScore> own;
        std::string rank, score;
    };
    // The player's entry carries an empty name, so the row would go blank if the popup copied the
    // name from the reply.
    const Case cases[] = {
        {"not on the board", std::nullopt, "", "--"},
        {"on the board", platform::games::LeaderboardScore{"g-pia", 1234, 4, ""}, "4", "1,234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Node& node = UI::Popups::GamesLeaderboardPopup::BuildTemplate(*canvas);
        auto& popup = *node.GetComponent<UI::Popups::GamesLeaderboardPopup>();
        app->RunFrames(1);
        // The name is already there before Show is called, so it comes from the current user and
        // not from the board.
        EXPECT_EQ(popup.OwnItem().NameText().Text(), "Pia") << "before the reply";
        // The list holds the same single row for Ana in both cases, so a different result can only
        // come from own.
        popup.Show(Board{.scores = {{"g-ana", 9000, 1, "Ana"}}, .own = c.own});
        EXPECT_EQ(popup.OwnItem().NameText().Text(), "Pia");
        EXPECT_EQ(popup.OwnItem().RankText().Text(), c.rank);
        EXPECT_EQ(popup.OwnItem().ScoreText().Text(), c.score);
        engine::Destroy(node);
        app->RunFrames(1);
    }
}

TEST_F(LeaderboardsTest, MovingLeftFromTheFirstGameSelectsTheLast) {
    LeaderboardsScreen& screen = Screen();
    UI::LeaderboardGameSelect& carousel = screen.GameSelector();
    // The wrap is tested only if the carousel starts on the first game, so the test stops here if
    // it does not.
    ASSERT_EQ(carousel.SelectedGame(), EMiniGame::Run);
    int raised = 0;
    // The subscription is kept in a variable for the rest of the test. It is declared after raised
    // and therefore destroyed first, so the handler's reference stays valid for as long as it is
    // subscribed.
    const engine::Subscription counting = carousel.OnSelectedGameEvent.Add([&raised] { ++raised; });

    carousel.MoveLeft();
    // No frame has run since the move: the selection changes and the event is raised at once, and
    // the slide only catches up on screen.
    EXPECT_EQ(carousel.SelectedGame(), EMiniGame::FutureTwist);
    EXPECT_EQ(raised, 1);
    app->RunFrames(40);  // past the 0.4 s slide
    EXPECT_FALSE(carousel.IsSliding());
    const auto& frames = carousel.GamesFrames();
    const UI::LeaderboardGame& active = *frames[static_cast<std::size_t>(carousel.ActiveGameFrame())];
    // Two frames take turns showing the game, so one minus the active index is the other: 1 gives
    // 0 and 0 gives 1.
    const UI::LeaderboardGame& other = *frames[1 - static_cast<std::size_t>(carousel.ActiveGameFrame())];
    EXPECT_EQ(active.MiniGame(), EMiniGame::FutureTwist);
    // Anchors from 0 to 1 span the full width of the parent, so the new frame fills the view. The
    // old one starts at 1, just past the right edge.
    EXPECT_EQ(active.GetComponent<engine::UiRect>()->AnchorMin().x, 0.0f);
    EXPECT_EQ(active.GetComponent<engine::UiRect>()->AnchorMax().x, 1.0f);
    EXPECT_EQ(other.GetComponent<engine::UiRect>()->AnchorMin().x, 1.0f) << "the old frame left to the right";

    // The slide is over by now, so this move starts from rest. As before, the selection is read
    // without running a frame.
    carousel.MoveRight();
    EXPECT_EQ(carousel.SelectedGame(), EMiniGame::Run) << "and right from the last wraps to the first";
}

}  // namespace
