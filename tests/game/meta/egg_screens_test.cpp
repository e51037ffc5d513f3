// The egg panel, the unlock screen and the selection screen, built as the main scene builds them
// and stepped frame by frame.
#include "meta_test_support.h"

#include "game/localisation/localization_manager.h"
#include "game/meta/character_icons.h"
#include "game/meta/character_preview.h"
#include "game/meta/character_select_screen.h"
#include "game/meta/character_unlock_screen.h"
#include "game/meta/egg_panel.h"
#include "game/meta/egg_rarity_sprite_table.h"
#include "game/meta/meta_templates.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/storage/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using PlayerSavesResource::EggOpeningData;

// Runs the egg and character screens without a player: saves are filled, the manager is started, a
// screen is built on a bare canvas, and frames are stepped while the test looks at what is shown.
// Purchases go through the static egg manager, which changes the saves, and the slots of the panel
// follow, partly at once and partly after the bird's flight. The order matters, since a screen
// takes its first look from the saves and the roster, so both must be ready before it is built.
class Screens : public MetaTest {
protected:
    void SetUp() override {
        MetaTest::SetUp();
        // The tests compare labels with English texts, and without a selected language the labels
        // would get replacement texts.
        Localisation::LocalizationManager::SetLanguage(ELanguage::English);
        // Templates have to be registered before the tests instantiate the screens by path.
        RegisterMetaTemplates();
        // The screens show their character through this shared instance, so it must exist before
        // any of them is built.
        RenderCharacterController::Build(engine::Scenes::Active());
        canvas = &engine::Scenes::Active().CreateNode("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        MetaTest::TearDown();
    }
    // Call it after the saves are filled and the manager is started, because the slots are built
    // from that state.
    engine::Node& Panel() {
        engine::Node& card = canvas->AddChild("Card");
        card.AddComponent<engine::UiRect>().Place({0.5f, 0.0f}, {1000.0f, 420.0f});
        panel = &BuildEggPanel(card);
        return *panel;
    }
    EggSlotHolder& Holder() const { return *panel->GetComponent<EggSlotHolder>(); }
    // Gives null when the slot currently holds another kind of view, which is how the tests tell
    // the state a slot shows.
    template <typename View>
    View* ViewOf(int slot) const {
        return dynamic_cast<View*>(Holder().View(slot));
    }
    // A group counts as shown only if its parents are active too; a view that has no such group
    // counts as not showing it.
    bool Shown(int slot, const char* group) const {
        const engine::Node* node = Holder().View(slot)->GetNode().Find(group);
        return node && node->ActiveInTree();
    }

    engine::Node* canvas = nullptr;
    engine::Node* panel = nullptr;
};

TEST_F(Screens, AnEggThatHatchedWhileTheGameWasClosedIsReadyOnTheFirstFrame) {
    saves->states[2] = EEggState::InProgress;
    // The long long factor keeps the product in 64 bits. The egg needs 28800 seconds, or 8 hours,
    // so one started nine hours ago has been done for an hour.
    const auto nineHoursAgo = EggClock::UtcNowTicks() - 9LL * 3600 * EggClock::kTicksPerSecond;
    saves->records[2] = EggOpeningData(EEggRarity::Bronze, nineHoursAgo, 28800, 0).ToString();
    Start("CCCC");
    Panel();
    app.RunFrames(2);
    EXPECT_EQ(saves->states[2], EEggState::Ready);
    EXPECT_NE(ViewOf<EggSlotReady>(2), nullptr);
}

TEST_F(Screens, TheBirdBringsTheEggAndTheLastEggLocksEveryBuyView) {
    saves->states = {EEggState::Ready, EEggState::LockedSlotSoft, EEggState::BuyEgg, EEggState::BuyEgg};
    Start("CCC");  // two to win, one of them already in slot 0
    Coins(100000);
    Panel();
    app.Frame();
    ASSERT_TRUE(Shown(3, "Available"));
    // The egg in slot 0 and this one together claim the two characters left to win, so no further
    // egg may be sold.
    UserEggsManager::BuyEgg(2);
    EXPECT_TRUE(Shown(3, "NoNewCharacter")) << "at once, on every buy view";
    EXPECT_FALSE(Shown(3, "Available"));
    app.RunFrames(5);
    EXPECT_NE(ViewOf<EggSlotBuy>(2), nullptr) << "the buy view stays until the bird arrives";
    // The view still looks buyable during the flight, so the purchase itself has to turn down a
    // second press.
    UserEggsManager::BuyEgg(2);
    EXPECT_EQ(saves->bought[2], 1) << "pressing again meanwhile buys nothing";
    // Long enough for the bird to arrive and the slot to change its view.
    app.RunFrames(120);
    EXPECT_NE(ViewOf<EggSlotInProgress>(2), nullptr);
    EXPECT_FALSE(Holder().Delivering());
}

// An egg or an unlock asked for without the coins changes nothing, but the slot says so (a note
// and a shake of its button) for a moment; the other slots stay still.
TEST_F(Screens, AskingWithoutTheCoinsShowsTheShortfallOnThatSlotForAMoment) {
    saves->states = {EEggState::Ready, EEggState::LockedSlotSoft, EEggState::BuyEgg, EEggState::BuyEgg};
    Start("CCCC");
    Coins(10);
    Panel();
    app.Frame();
    struct Case {
        int slot;
        const char* button;
        const char* picture;  // what the note must leave in view
        std::function<void()> press;
    };
    const Case cases[] = {{2, "Available/Buy", "Available/Egg", [] { UserEggsManager::BuyEgg(2); }},
                          {1, "Unlock", "Shackle", [] { UserEggsManager::OpenSoftSlot(1); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const engine::UiRect& button = *Holder().View(c.slot)->GetNode().Find(c.button)->GetComponent<engine::UiRect>();
        // Taken before the press, since the shake moves the button and must bring it back to
        // exactly this position.
        const glm::vec2 rest = button.AnchoredPosition();
        EXPECT_FALSE(Shown(c.slot, "NotEnoughCoins"));
        c.press();
        // A few frames in, the note is up and the button is away from its resting place.
        app.RunFrames(4);
        // Stops the test here if the note is missing, as the lines below read its label and box.
        ASSERT_TRUE(Shown(c.slot, "NotEnoughCoins"));
        EXPECT_EQ(Holder().View(c.slot)->GetNode().Find("NotEnoughCoins/Text")->GetComponent<engine::Label>()->Text(),
                  "Not enough coins");
        // Both boxes are placed from the slot's bottom-left corner (the buy view's "Available" fills it).
        const auto rect = [&](const char* path) {
            return Holder().View(c.slot)->GetNode().Find(path)->GetComponent<engine::UiRect>();
        };
        const auto bottom = [&](const char* path) { return rect(path)->AnchoredPosition().y; };
        // The position is the lower edge of a box placed from the bottom-left corner, so adding
        // the height gives its upper edge.
        const auto top = [&](const char* path) { return rect(path)->AnchoredPosition().y + rect(path)->SizeDelta().y; };
        EXPECT_GE(bottom("NotEnoughCoins"), top(c.picture)) << "the note clear of the picture";
        EXPECT_NE(button.AnchoredPosition(), rest) << "shaking";
        EXPECT_FALSE(Shown(3, "NotEnoughCoins")) << "only the slot pressed";
        // Outlasts both the note and the shake, so the slot has to be back as it was.
        app.RunFrames(120);
        EXPECT_FALSE(Shown(c.slot, "NotEnoughCoins"));
        EXPECT_EQ(button.AnchoredPosition(), rest);
    }
    EXPECT_EQ(Coins(), 10);
    EXPECT_EQ(saves->states[1], EEggState::LockedSlotSoft);
    EXPECT_EQ(saves->states[2], EEggState::BuyEgg);
}

TEST_F(Screens, HidingThePanelDuringADeliveryLandsTheEgg) {
    Start("CCCC");
    Coins(100000);
    Panel();
    app.Frame();
    UserEggsManager::BuyEgg(2);
    // The bird is still on its way after five frames, so hiding the panel interrupts a delivery
    // that has not landed.
    app.RunFrames(5);
    panel->SetActive(false);
    app.Frame();
    panel->SetActive(true);
    app.Frame();
    // Only one frame has passed since the panel came back, so the egg must have been landed by the
    // hiding and not by a resumed flight.
    EXPECT_NE(ViewOf<EggSlotInProgress>(2), nullptr);
    EXPECT_FALSE(panel->Find("EggBird")->ActiveSelf()) << "the bird went home";
}

TEST_F(Screens, TheUnlockSequenceCracksTheEggThenReveals) {
    saves->opened = {1, 11};
    CharacterContainerManager::Initialise();
    // The colour is static and is set before the screen exists, so that the screen finds it when
    // it is built.
    CharacterUnlockScreen::SetEggColor(0);  // the new player's bronze egg
    engine::Node& root = engine::Resources::Instantiate(kCharacterUnlockScreenPath, *canvas);
    auto* screen = root.GetComponent<CharacterUnlockScreen>();
    screen->Initialize(CharacterContainerManager::GetCharacterData(11));
    const auto sprites = EggRaritySpriteTable::GetSprites(EEggRarity::Bronze);
    auto* egg = root.Find("Card/Egg")->GetComponent<engine::Image>();
    const engine::Node& character = *root.Find("Card/CharacterPicture");
    EXPECT_FALSE(screen->CloseButton()->GetNode().ActiveInTree());
    // Raises the loops by hand instead of waiting for the animation. Loops 3 and 4 have no crack
    // of their own and must not reach past the last sprite.
    for (int loop : {0, 1, 2, 3, 4}) {
        EggAnimation::OnEggAnimationLoop().Raise(loop);
    }
    EXPECT_EQ(egg->GetSprite(), sprites[2]) << "later loops leave the second crack";
    EXPECT_FALSE(character.ActiveInTree()) << "the character stays inside the shaking egg, none of it over it";

    // Waits for at most 360 frames and goes on as soon as the egg is gone, so the test does not
    // depend on the exact length of the sequence.
    app.RunUntil([&] { return !egg->GetNode().ActiveInTree(); }, 60 * 6);
    EXPECT_TRUE(character.ActiveInTree()) << "it pops out";
    // The character appears before the sequence is over; the close button belongs to the end of
    // it.
    app.RunUntil([&] { return screen->Revealed(); }, 60 * 6);
    EXPECT_TRUE(screen->Revealed());
    EXPECT_TRUE(screen->CloseButton()->GetNode().ActiveInTree());
    EXPECT_FALSE(egg->GetNode().ActiveInTree());
    EXPECT_EQ(RenderCharacterController::Instance()->CurrentCharacterId(), 11);
}

TEST_F(Screens, SelectionComesBackToTheSelectedCharacter) {
    saves->opened = {1, 2, 3};
    saves->character = 2;
    CharacterContainerManager::Initialise();
    engine::Node& root = engine::Resources::Instantiate(kCharacterSelectScreenPath, *canvas);
    auto* screen = root.GetComponent<CharacterSelectScreenController>();
    app.Frame();
    // Three owned out of the twelve in the shipped roster.
    EXPECT_EQ(screen->CountLabel().Text(), "3/12");
    ASSERT_NE(screen->Selector().SelectedFrame(), nullptr);
    EXPECT_EQ(screen->Selector().SelectedFrame()->CharacterId(), 2);

    // A locked character can be looked at, which moves the screen's selection but not the saved
    // choice, still 2.
    screen->Selector().FrameOf(9)->Select();  // not owned
    EXPECT_EQ(screen->SelectedCharacterId(), 9);
    EXPECT_FALSE(screen->SelectButton().GetNode().ActiveInTree()) << "no select for a locked one";

    // Hiding and showing the screen drops the browsing. The frame, the preview, the name and the
    // button must all return to the saved character together.
    root.SetActive(false);
    root.SetActive(true);
    app.Frame();
    EXPECT_EQ(screen->SelectedCharacterId(), 2);
    EXPECT_EQ(screen->Selector().SelectedFrame()->CharacterId(), 2);
    EXPECT_EQ(RenderCharacterController::Instance()->CurrentCharacterId(), 2);
    EXPECT_EQ(root.Find("CharacterInfo/Name")->GetComponent<engine::Label>()->Text(), "Bird");
    EXPECT_TRUE(screen->SelectButton().GetNode().ActiveInTree());
}

}  // namespace
