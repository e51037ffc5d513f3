/*
 * Lets the collection and egg slot managers run against a save that tests can edit and inspect
 * directly. SetUp() hands one shared save object to PlayerData, so the fixture and the managers
 * work on the same data. A test changes the save's fields, calls Start() to load the roster and
 * the slots, and then drives the managers. Coins are the exception: they go through
 * UserDataManager, which holds its own balance.
 */
#pragma once
// A player save in memory with egg slots, and a fixture that points the collection and the slots
// at it, in a private data folder.

#include "game/meta/character_container_manager.h"
#include "game/meta/egg_clock.h"
#include "game/meta/user_eggs_manager.h"
#include "game/saves/player_data.h"
#include "game/saves/player_data_links.h"
#include "game/saves/player_saves_resource.h"
#include "game/saves/save_test_support.h"
#include "game/saves/user_data_manager.h"

#include "engine/core/app.h"
#include "engine/storage/prefs.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The fields are public and unchecked on purpose: tests plant damaged lists here and read back
// what the managers stored. The lists are indexed by slot, and the defaults describe a new player
// who owns character 1.
class MemorySaves final : public PlayerSavesResource::IPlayerSavesResource {
public:
    using EggOpeningData = PlayerSavesResource::EggOpeningData;

    std::int32_t coins = 0;
    std::int32_t character = 1;
    std::vector<std::int32_t> opened{1};
    std::vector<EEggState> states{EEggState::Ready, EEggState::LockedSlotSoft, EEggState::BuyEgg, EEggState::BuyEgg};
    // An egg started at tick 0 with a one-second duration has long hatched, which fits the Ready
    // state of slot 0. The other slots have no egg, and reading their empty text throws.
    std::vector<std::string> records{EggOpeningData(EEggRarity::Bronze, 0, 1, 0).ToString(), "", "", ""};
    std::vector<std::int32_t> bought{0, 0, 0, 0};
    // Counts the calls, so a test can tell a second write of the same list from no write at all.
    int openedWrites = 0;

    std::int32_t CurrencyCount() override { return coins; }
    void SetCurrencyCount(std::int32_t value) override { coins = value; }
    // The selected game and the scores are not kept: the setters drop their value and the getters
    // return constants.
    EMiniGame SelectedGame() override { return EMiniGame::Run; }
    void SetSelectedGame(EMiniGame) override {}
    std::int32_t SelectedCharacter() override { return character; }
    void SetSelectedCharacter(std::int32_t value) override { character = value; }
    std::vector<std::int32_t> GetOpenedCharactersId() override { return opened; }
    void SaveOpenedCharacter(const std::vector<std::int32_t>& ids) override {
        opened = ids;
        ++openedWrites;
    }
    std::vector<EEggState> GetEggStates() override { return states; }
    void SaveEggStates(const std::vector<EEggState>& s) override { states = s; }
    // Like the file store: an empty or damaged text does not parse.
    EggOpeningData GetEggOpeningData(int slot) override {
        // Two inputs throw here: a slot outside the list, through at(), and a text that does not
        // parse. A negative slot turns into a huge index and is caught the same way.
        return EggOpeningData::ToData(records.at(static_cast<std::size_t>(slot)));
    }
    void SaveEggOpeningData(int slot, const EggOpeningData& d) override {
        records.at(static_cast<std::size_t>(slot)) = d.ToString();
    }
    std::int32_t GetHighScore(EMiniGame, std::int64_t) override { return 0; }
    void SetNewHighScore(EMiniGame, std::int32_t) override {}
    std::int32_t GetBoughtEggCount(int slot) override { return bought.at(static_cast<std::size_t>(slot)); }
    void UpdateBoughtEggCount(int slot, std::int32_t count) override { bought.at(static_cast<std::size_t>(slot)) = count; }

    EggOpeningData Record(int slot) { return GetEggOpeningData(slot); }
};

// Characters 1..n with the given rarities (C, R, L), on the real models in turn.
inline std::vector<CharacterData> Roster(const std::string& rarities) {
    std::vector<CharacterData> roster;
    for (std::size_t i = 0; i < rarities.size(); ++i) {
        // Letters other than C and R count as Legendary, so a mistyped roster is not refused.
        const ECharacterRarity r = rarities[i] == 'C'   ? ECharacterRarity::Common
                                   : rarities[i] == 'R' ? ECharacterRarity::Rare
                                                        : ECharacterRarity::Legendary;
        // Ids start at 1 to match the default opened list, so the first letter describes the
        // character already owned. "CRL" gives 1 Common, 2 Rare and 3 Legendary.
        roster.emplace_back(static_cast<int>(i) + 1, "Hero" + std::to_string(i + 1), r, "Chick",
                            std::vector<Localisation::LocalisedNameData>{{ELanguage::English, "Hero"}});
    }
    return roster;
}

class MetaTest : public TempDataDir {
protected:
    void SetUp() override {
        TempDataDir::SetUp();
        // The base set-up comes first, since the preferences file is placed in its folder.
        // TearDown() goes the other way and closes the file before the folder is dealt with.
        engine::Prefs::Open(_dir / "prefs.json");
        saves = std::make_shared<MemorySaves>();
        PlayerSavesResource::PlayerData::Initialise(saves);
    }
    void TearDown() override {
        engine::Prefs::Close();
        TempDataDir::TearDown();
    }
    // Loads the roster and the slots from the save as start-up does.
    void Start(const std::string& rarities) {
        // The collection is loaded before the slots, because which eggs can be sold depends on the
        // characters still to be won.
        CharacterContainerManager::Initialise(Roster(rarities));
        UserEggsManager::Initialise();
    }
    // Sets the balance rather than adding to it: with 30 coins, Coins(100) adds 70 and Coins(0)
    // adds -30.
    void Coins(int coins) {
        // Through the owner, which keeps the balance it has read.
        PlayerSavesResource::UserDataManager::AddCoin(coins - PlayerSavesResource::UserDataManager::CurrencyCount());
    }
    int Coins() const { return PlayerSavesResource::UserDataManager::CurrencyCount(); }

    // As a member it exists before SetUp() and until after TearDown(). The fixed seed keeps the
    // engine's random draws the same from run to run.
    engine::App app{engine::AppOptions{.headless = true, .seed = 7}};
    std::shared_ptr<MemorySaves> saves;
};
