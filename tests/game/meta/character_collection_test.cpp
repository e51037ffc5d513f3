// The roster, the owned set, the draws and the character assets as shipped.
#include "meta_test_support.h"

#include "game/meta/character_models.h"
#include "game/meta/character_resource_resolver.h"
#include "game/shared/resources_loader.h"

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks which characters can be drawn, counted and shown for a given set of owned ids. A test
// fills the saved ids first and then starts the manager with a string holding one rarity letter
// per character, numbered from 1, or with the shipped roster. After that it calls the static
// manager, whose results show in return values, the unlock event and the saves. The last tests
// build the shipped models and check their names and materials.
class Collection : public MetaTest {};

TEST_F(Collection, FullRosterRollsAndUnlocksNothing) {
    saves->opened = {1, 2, 3};
    Start("CRL");
    int unlocks = 0;
    auto sub = CharacterContainerManager::OnCharacterUnlock().Add([&](const CharacterData&) { ++unlocks; });
    for (auto r : {ECharacterRarity::None, ECharacterRarity::Common, ECharacterRarity::Rare, ECharacterRarity::Legendary}) {
        // With nothing left to draw, both calls answer -1, whichever rarity is asked for; None
        // stands for any rarity.
        EXPECT_EQ(CharacterContainerManager::RollNewCharacter(r), -1);
        EXPECT_EQ(CharacterContainerManager::UnlockNewCharacter(r), -1);
    }
    EXPECT_FALSE(CharacterContainerManager::IsNewCharacterAvailable(0));
    EXPECT_EQ(unlocks, 0);
    // A failed unlock must leave the saves alone, so not even an unchanged list is written.
    EXPECT_EQ(saves->openedWrites, 0);
}

TEST_F(Collection, NewCharacterAvailableBoundaries) {
    struct Case {
        std::vector<std::int32_t> opened;
        int lockedSlots;
        bool available;
    };
    // The roster has ten characters, and opened plus locked must stay below that. 8 + 2 = 10
    // leaves nothing to win, while 7 + 2 = 9 leaves one.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8}, 2, false},
        {{1, 2, 3, 4, 5, 6, 7}, 2, true},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, true},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, false},
    };
    for (const Case& c : cases) {
        saves->opened = c.opened;
        Start("CCCCCRRRLL");
        EXPECT_EQ(CharacterContainerManager::IsNewCharacterAvailable(c.lockedSlots), c.available)
            << c.opened.size() << " opened, " << c.lockedSlots << " locked";
    }
}

TEST_F(Collection, RollsKeepToUnopenedOfTheRarity) {
    saves->opened = {1, 3, 5};
    Start("CRRRCRL");  // rare: 2, 3, 4, 6; opened among them: 3
    std::set<int> seen;
    // With three candidates, 300 draws make it practically impossible to miss one by chance, so
    // the exact comparison below is stable.
    for (int i = 0; i < 300; ++i) {
        seen.insert(CharacterContainerManager::RollNewCharacter(ECharacterRarity::Rare));
    }
    EXPECT_EQ(seen, (std::set<int>{2, 4, 6})) << "each unopened rare one, and only those";
}

TEST_F(Collection, OpenedCountsWithAnIdThatLostItsData) {
    saves->opened = {1, 2, 99};
    Start("CCR");
    // Asked without a rarity, the count takes in each saved id, even 99. Asked for one rarity, it
    // needs the character's data and so leaves 99 out.
    EXPECT_EQ(CharacterContainerManager::GetOpenedCharacterCount(ECharacterRarity::None), 3);
    EXPECT_EQ(CharacterContainerManager::GetOpenedCharacterCount(ECharacterRarity::Common), 2);
    EXPECT_EQ(CharacterContainerManager::GetAvailableCharacterCount(ECharacterRarity::Rare), 1);
    // The gone id stands for no character of the roster: the rare one can still be won.
    EXPECT_TRUE(CharacterContainerManager::IsNewCharacterAvailable(0));
    // Character 3 is the only one left, so this random draw has a single possible result.
    EXPECT_EQ(CharacterContainerManager::RollNewCharacter(ECharacterRarity::None), 3);
    // An id outside the roster throws, so callers must not pass saved ids on unchecked.
    EXPECT_THROW(CharacterContainerManager::GetCharacterData(99), std::out_of_range);
}

TEST_F(Collection, AnEggOfARarityWithNoneLeftOpensAnotherRarity) {
    saves->opened = {1};
    Start("CCL");
    saves->opened = {1, 2};
    // Starting the manager again makes it take up the changed saves. Both common characters are
    // now owned, and only the legendary 3 is left to win.
    CharacterContainerManager::Initialise(Roster("CCL"));
    std::vector<int> unlocked;
    auto sub = CharacterContainerManager::OnCharacterUnlock().Add([&](const CharacterData& d) { unlocked.push_back(d.Id()); });
    // The common egg falls back to any rarity instead of answering -1, so it is not wasted while a
    // character remains.
    EXPECT_EQ(CharacterContainerManager::UnlockNewCharacter(ECharacterRarity::Common), 3);
    EXPECT_EQ(unlocked, (std::vector<int>{3}));
    EXPECT_EQ(saves->opened, (std::vector<std::int32_t>{1, 2, 3})) << "saved in the order opened";
}

TEST_F(Collection, MaterialsOnlyForOwnedCharacters) {
    EXPECT_EQ(ResourcesLoader::CharacterMaterialPath(3, "Bob"), "CharactersData/Materials/3.BobMaterial");
    saves->opened = {1, 3};
    CharacterContainerManager::Initialise();  // the shipped roster: 3 is the frog
    engine::Node& holder = engine::Scenes::Active().CreateNode("Holder");
    // 2 is not owned and 3 is, so one pass covers both the locked and the painted look.
    for (int id : {2, 3}) {
        engine::Node& look =
            CharacterContainerManager::GetCharacterData(id).Create(holder, CharacterContainerManager::IsCharacterOpened(id));
        EXPECT_EQ(look.GetComponent<CharacterResourceResolver>()->HasMaterial(), id == 3) << id;
        const auto* body = look.Find("Body/Body")->GetComponent<engine::MeshRenderer>();
        EXPECT_EQ(body->GetColor() == kLockedSilhouette, id == 2) << "the locked look is the silhouette";
    }
}

// What ships: enough characters, the rarity mix, a model and both names for each, and materials
// that paint every shape of their model.
TEST_F(Collection, ShippedRoster) {
    saves->opened = {};
    CharacterContainerManager::Initialise();
    const auto roster = CharacterContainerManager::GetListOfAllCharactersData();
    ASSERT_GE(roster.size(), 12u);
    const double n = static_cast<double>(roster.size());
    // The tolerance leaves room for a small roster: with 12 characters, 5 to 7 common ones pass,
    // and 3 to 5 rare ones.
    EXPECT_NEAR(CharacterContainerManager::GetAllCharacterCount(ECharacterRarity::Common) / n, 0.5, 0.09);
    EXPECT_NEAR(CharacterContainerManager::GetAllCharacterCount(ECharacterRarity::Rare) / n, 0.33, 0.09);
    EXPECT_GE(CharacterContainerManager::GetAllCharacterCount(ECharacterRarity::Legendary), 1);

    std::set<std::string> models;
    bool bird = false;
    engine::Node& holder = engine::Scenes::Active().CreateNode("Holder");
    for (const auto& data : roster) {
        SCOPED_TRACE(data->Name());
        bird |= data->Name() == "Bird";
        EXPECT_TRUE(HasCharacterModel(data->Model()));
        models.insert(data->Model());
        // The fallback name is what a missing entry gives, so getting it here means the roster
        // lacks that language.
        EXPECT_NE(data->GetLocalisedName(ELanguage::English), "No Seted Name");
        EXPECT_NE(data->GetLocalisedName(ELanguage::Spanish), "No Seted Name");
        engine::Node& look = BuildCharacterModel(data->Model(), holder);
        auto* resolver = look.GetComponent<CharacterResourceResolver>();
        // The model is built directly and not through the character's data, so the resolver has to
        // be told the id and name that select the material.
        resolver->Initialize(data->Id(), data->Name());
        // Stops the test here, because without a material the colour checks below would say
        // nothing about the paint.
        ASSERT_TRUE(resolver->HasMaterial());
        std::vector<engine::MeshRenderer*> shapes;
        look.GetComponentsInChildren(shapes, true);
        for (auto* shape : shapes) {
            EXPECT_NE(shape->GetColor(), kLockedSilhouette) << shape->GetNode().Name() << " left unpainted";
        }
    }
    EXPECT_TRUE(bird);
    // The set drops repeated models, so equal sizes prove that no two characters share one.
    EXPECT_EQ(models.size(), roster.size()) << "each character its own model";
}

TEST_F(Collection, MissingNameFallsBack) {
    const CharacterData data(5, "Nameless", ECharacterRarity::Rare, "Chick", {{ELanguage::English, "Nameless"}});
    EXPECT_EQ(data.GetLocalisedName(ELanguage::Spanish), "No Seted Name");
    // Data with only an id is refused by throwing, not filled in with defaults.
    EXPECT_THROW(CharacterData::FromJson(nlohmann::ordered_json{{"_id", 1}}), std::runtime_error);
}

}  // namespace
