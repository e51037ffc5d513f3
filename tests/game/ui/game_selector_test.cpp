// The game carousel: where each card stands after turns with three and with four cards, the tap
// and swipe thresholds, and taps that land while the cards still slide.
#include "game/ui/game_selector.h"

#include "game/saves/persistence_saves_resource.h"
#include "game/saves/player_data.h"
#include "game/saves/user_data_manager.h"
#include "game/ui/mini_game_data.h"
#include "tests/game/saves/save_test_support.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/renderer.h"
#include "engine/storage/prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using PlayerSavesResource::UserDataManager;
using UI::GameCardView;
using UI::GameSelectorController;

// In list order each game's right-hand neighbour is the next one, and the last wraps round to the
// first. Three cards fill the three middle slots, so nothing waits offscreen.
const std::vector<EMiniGame> kThree{EMiniGame::Run, EMiniGame::StackJump, EMiniGame::FutureTwist};
// A fourth card: the game value without a game, so some cards wait offscreen.
const std::vector<EMiniGame> kFour{EMiniGame::Run, EMiniGame::StackJump, EMiniGame::FutureTwist, EMiniGame::None};

// Tests that loop over cases call TearDown and SetUp themselves, so both must work repeatedly on
// one fixture object.
class GameSelectorTest : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        // The fixture object outlives a single case in the looping tests, so plays recorded by an
        // earlier case have to be cleared by hand.
        played.clear();
        app = std::make_unique<engine::App>(engine::AppOptions{.headless = true});
        engine::Prefs::Open(_dir / "prefs.json");
        PlayerSavesResource::PlayerData::Initialise(std::make_shared<PlayerSavesResource::PersistenceSavesResource>());
        auto records = UI::MiniGameTable::DefaultRecords();
        // The lookup throws for a game without a record, so the fourth card needs one of its own.
        records.emplace_back(EMiniGame::None, "", "", std::vector<UI::LocalisedNameData>{{ELanguage::English, "Soon"}});
        UI::MiniGameTable::Load(std::move(records));
        app->AddSubsystem(std::make_unique<engine::InputSystem>(false));
        ui = &app->AddSubsystem(std::make_unique<engine::UiSystem>());
        app->AddSubsystem(std::make_unique<engine::NullRenderer>());
        canvas = &engine::Scenes::Active().CreateNode("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    // Prefs closes its file while the directory still exists, and the app goes before the base
    // cleans up. Afterwards ui, canvas and selector dangle until SetUp and Build assign them
    // again.
    void TearDown() override {
        engine::Prefs::Close();
        app.reset();
        TempDataDir::TearDown();
    }

    // The saved game is written first because it decides which card starts in the middle. The
    // callback captures the fixture, so every play ends up in played.
    void Build(const std::vector<EMiniGame>& games, EMiniGame saved) {
        UserDataManager::SetUserSelectedGame(saved);
        selector = &UI::BuildGameSelector(*canvas, games, [this](EMiniGame game) { played.push_back(game); });
        app->RunFrames(2);
    }

    // Each slot and the games of the cards in it, left to right.
    std::string Layout() const {
        // Names inside a slot are joined without a separator, so two cards sharing one would read
        // as "Right:RunStackJump" and fail the comparison. An empty slot still prints its label,
        // as in "LeftOffscreen:".
        std::string out;
        engine::Node& root = selector->GetNode();
        for (const char* slot : {"LeftOffscreen", "Left", "Selected", "Right", "RightOffscreen"}) {
            out += std::string(out.empty() ? "" : " ") + slot + ":";
            engine::Node& node = *root.Find(slot);
            for (std::size_t i = 0; i < node.ChildCount(); ++i) {
                out += std::string(ToString(node.Child(i).GetComponent<GameCardView>()->GameId()));
            }
        }
        return out;
    }

    // Sends one pointer event per frame, so the card sees press, move and release separately. With
    // no drag the move is left out and the release lands exactly on the press.
    void Press(const GameCardView& card, glm::vec2 drag = {0.0f, 0.0f}) {
        // Cards change slots during a turn, so positions are laid out afresh before the pixel to
        // press is read.
        ui->Layout();
        const glm::vec2 at = card.GetComponent<engine::UiRect>()->InputPixels();
        engine::Input::InjectPointerDown(at);
        app->Frame();
        if (drag != glm::vec2(0.0f)) {
            engine::Input::InjectPointerMove(at + drag);
            app->Frame();
        }
        engine::Input::InjectPointerUp(at + drag);
        app->Frame();
    }
    void Settle() { app->RunFrames(20); }  // a third of a second: every slide is home

    // Covers the three middle slots; cards waiting offscreen are not looked at. The comparisons
    // are exact, so a slide has to end on precisely zero and on the plain scale, not merely close
    // to them.
    bool AllAtRest() const {
        for (GameCardView* card : {selector->SelectedGameCard(), selector->LeftCard(), selector->RightCard()}) {
            if (card->IsMoving() || card->GetNode().LocalPosition() != glm::vec3(0.0f)) return false;
            // Each slide hands a card to a slot of another size: its own size must not drift.
            if (card->GetNode().LocalScale() != glm::vec3(card->IsSelected() ? 1.2f : 1.0f)) return false;
        }
        return true;
    }

    std::unique_ptr<engine::App> app;
    engine::UiSystem* ui = nullptr;
    engine::Node* canvas = nullptr;
    GameSelectorController* selector = nullptr;
    std::vector<EMiniGame> played;
};

// Turns by tapping the neighbours ('R' the right-hand card, 'L' the left-hand one), each slide
// allowed to finish.
TEST_F(GameSelectorTest, TappedNeighboursTurnTheRing) {
    struct Case {
        const char* name;
        std::vector<EMiniGame> games;
        EMiniGame saved;
        std::string turns;
        std::string layout;
    };
    // A right turn moves each card one slot to the left. In "four right", None goes from Left to
    // LeftOffscreen and FutureTwist comes in from RightOffscreen. A second right turn brings None
    // round to Right, which is why "RRL" ends with it in RightOffscreen.
    const Case cases[] = {
        {"three at start", kThree, EMiniGame::StackJump, "",
         "LeftOffscreen: Left:Run Selected:StackJump Right:FutureTwist RightOffscreen:"},
        {"three right", kThree, EMiniGame::StackJump, "R",
         "LeftOffscreen: Left:StackJump Selected:FutureTwist Right:Run RightOffscreen:"},
        {"three left", kThree, EMiniGame::StackJump, "L",
         "LeftOffscreen: Left:FutureTwist Selected:Run Right:StackJump RightOffscreen:"},
        {"three full turn", kThree, EMiniGame::StackJump, "RRR",
         "LeftOffscreen: Left:Run Selected:StackJump Right:FutureTwist RightOffscreen:"},
        {"saved game without a card starts in list order", kThree, EMiniGame::None, "",
         "LeftOffscreen: Left:FutureTwist Selected:Run Right:StackJump RightOffscreen:"},
        {"four at start", kFour, EMiniGame::Run, "",
         "LeftOffscreen: Left:None Selected:Run Right:StackJump RightOffscreen:FutureTwist"},
        {"four right", kFour, EMiniGame::Run, "R",
         "LeftOffscreen:None Left:Run Selected:StackJump Right:FutureTwist RightOffscreen:"},
        {"four left", kFour, EMiniGame::Run, "L",
         "LeftOffscreen: Left:FutureTwist Selected:None Right:Run RightOffscreen:StackJump"},
        {"four there and back", kFour, EMiniGame::Run, "RRL",
         "LeftOffscreen: Left:Run Selected:StackJump Right:FutureTwist RightOffscreen:None"},
        {"four full turn", kFour, EMiniGame::Run, "RRRR",  // the hidden card now waits on the left
         "LeftOffscreen:FutureTwist Left:None Selected:Run Right:StackJump RightOffscreen:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once and will call TearDown once more at the end,
        // so this order keeps the pairs balanced while giving each case a fresh app and saved
        // game.
        TearDown();
        SetUp();
        Build(c.games, c.saved);
        for (char turn : c.turns) {
            // The neighbour is looked up again for each letter, because every turn puts a
            // different card in that slot.
            Press(turn == 'R' ? *selector->RightCard() : *selector->LeftCard());
            Settle();
        }
        EXPECT_EQ(Layout(), c.layout);
        EXPECT_TRUE(AllAtRest());
        EXPECT_TRUE(selector->SelectedGameCard()->IsSelected());
        EXPECT_FALSE(selector->RightCard()->IsSelected());
        // The saved choice must follow the middle card. In the case saved as None with three
        // cards, it is expected to have become Run.
        EXPECT_EQ(UserDataManager::UserSelectedGame(), selector->SelectedGameCard()->GameId());
        EXPECT_TRUE(played.empty());
    }
}

// Horizontal drags on the middle card, in screen pixels (the threshold is 2, both ends excluded).
TEST_F(GameSelectorTest, ShortDragsAreTapsLongerOnesSwipe) {
    struct Case {
        float dx;
        EMiniGame selected;  // after the gesture
        bool plays;
    };
    const Case cases[] = {
        {0.0f, EMiniGame::StackJump, true},  {1.5f, EMiniGame::StackJump, true},
        {-1.5f, EMiniGame::StackJump, true}, {2.0f, EMiniGame::StackJump, false},  // neither
        {3.0f, EMiniGame::Run, false},       // swiped right: the left-hand card comes in
        {-3.0f, EMiniGame::FutureTwist, false},
        {-200.0f, EMiniGame::FutureTwist, false},  // one card per swipe, however long
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        TearDown();
        SetUp();
        // SetUp creates a new UiSystem for each case, so the threshold has to be set after it.
        ui->SetDragThreshold(0.0f);  // let the card's own threshold decide
        Build(kThree, EMiniGame::StackJump);
        Press(*selector->SelectedGameCard(), {c.dx, 0.0f});
        Settle();
        EXPECT_EQ(selector->SelectedGameCard()->GameId(), c.selected);
        // Checking both results shows that no gesture does two things: a swipe selects without
        // playing, and a tap plays without turning.
        EXPECT_EQ(played, c.plays ? std::vector<EMiniGame>{EMiniGame::StackJump} : std::vector<EMiniGame>{});
    }
}

TEST_F(GameSelectorTest, TapsDuringASlideAreIgnored) {
    Build(kFour, EMiniGame::Run);
    Press(*selector->RightCard());
    // The turn has already changed the selection although the card is still sliding. Keeping the
    // reference lets the later check compare the card itself.
    GameCardView& arriving = *selector->SelectedGameCard();
    ASSERT_EQ(arriving.GameId(), EMiniGame::StackJump);
    // If the slide were already over, the next two taps would be legitimate and the test would
    // prove nothing.
    ASSERT_TRUE(arriving.IsMoving());
    Press(arriving);                   // would play the game still on its way
    Press(*selector->RightCard());     // would turn again mid-turn
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(selector->SelectedGameCard(), &arriving);

    Settle();
    // The same tap works once the card is home, so the earlier silence came from the slide and not
    // from a press that missed.
    Press(arriving);
    EXPECT_EQ(played, std::vector<EMiniGame>{EMiniGame::StackJump});
}

TEST_F(GameSelectorTest, AGameWithoutDataIsNamedInTheError) {
    UI::MiniGameTable::Load({});
    try {
        UI::MiniGameTable::GetData(EMiniGame::Run);
        // Reached when the lookup returns normally. An exception of another type is not caught
        // here and fails the test too.
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Data is empty for Mini Game Run");
    }
}

}  // namespace
