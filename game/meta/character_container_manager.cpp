/*
 * Holds the character roster and the list of owned ids for the current App, and opens new
 * characters at random. Initialise fills the roster from assets and the owned ids from the save;
 * the counts and the roll compare the two. Opening runs from UnlockNewCharacter through
 * RollNewCharacter, which only picks, to Unlock, which records the id, raises the event, reports
 * to analytics and saves. An owned id may have no data in the roster, so code that goes from an
 * owned id to its data has to check first.
 */
#include "game/meta/character_container_manager.h"

#include "game/saves/player_data.h"
#include "game/services/analytics_manager.h"
#include "game/shared/resources_loader.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

#include <fmt/format.h>
#include <algorithm>
#include <map>
#include <stdexcept>

using PlayerSavesResource::PlayerData;

namespace {

struct Roster {
    engine::Event<const CharacterData&> onCharacterUnlock;
    std::map<int, std::shared_ptr<const CharacterData>> charactersDataDictionary;
    // Holds each key of the dictionary exactly once, in the order the roster first named it, while
    // the map itself sorts by id. That match is why at(id) on these ids finds its entry.
    std::vector<int> loadOrder;
    std::vector<int> openedCharacterIds;
    bool initialised = false;
};

Roster& R() { return engine::App::Current().Local<Roster>(); }

}  // namespace

engine::Event<const CharacterData&>& CharacterContainerManager::OnCharacterUnlock() { return R().onCharacterUnlock; }
bool CharacterContainerManager::IsInitialised() { return R().initialised; }
bool CharacterContainerManager::HasCharacterData(int id) { return R().charactersDataDictionary.contains(id); }

// Parses everything before touching the Roster, then hands the list to the overload, which
// replaces the old contents.
void CharacterContainerManager::Initialise() {
    std::vector<CharacterData> roster;
    for (const auto& asset : ResourcesLoader::LoadCharactersData()) {
        try {
            roster.push_back(CharacterData::FromJson(asset));
        } catch (const std::exception& e) {
            // One broken asset must not cost the player the rest of the roster.
            engine::log::Error("[Characters] Skipped a character asset: {}", e.what());
        }
    }
    Initialise(roster);
}

void CharacterContainerManager::Initialise(const std::vector<CharacterData>& roster) {
    Roster& r = R();
    r.charactersDataDictionary.clear();
    r.loadOrder.clear();
    for (const auto& data : roster) {
        // A repeated id keeps its first place but takes the last data: ids 3, 5, 3 give the order
        // 3, 5 with the second record for 3.
        if (!r.charactersDataDictionary.contains(data.Id())) {
            r.loadOrder.push_back(data.Id());
        }
        // Each record is a new shared object, so lists handed out before another Initialise keep
        // their old records alive. A plain reference from GetCharacterData has no such hold.
        r.charactersDataDictionary[data.Id()] = std::make_shared<const CharacterData>(data);
    }
    // Replaces the owned ids with the saved ones. Subscribers to the unlock event are kept when
    // the roster is initialised again.
    r.openedCharacterIds = PlayerData::GetOpenedCharactersId();
    r.initialised = true;
}

std::vector<std::shared_ptr<const CharacterData>> CharacterContainerManager::GetListOfAllCharactersData() {
    Roster& r = R();
    std::vector<std::shared_ptr<const CharacterData>> list;
    list.reserve(r.loadOrder.size());
    for (int id : r.loadOrder) {
        list.push_back(r.charactersDataDictionary.at(id));
    }
    return list;
}

const CharacterData& CharacterContainerManager::GetCharacterData(int id) {
    Roster& r = R();
    const auto it = r.charactersDataDictionary.find(id);
    if (it == r.charactersDataDictionary.end()) {
        throw std::out_of_range(fmt::format("Can't find character data with {}", id));
    }
    return *it->second;
}

int CharacterContainerManager::GetAllCharacterCount(ECharacterRarity rarity) {
    Roster& r = R();
    return static_cast<int>(
        std::count_if(r.charactersDataDictionary.begin(), r.charactersDataDictionary.end(),
                      [&](const auto& e) { return rarity == ECharacterRarity::None || e.second->Rarity() == rarity; }));
}

int CharacterContainerManager::GetOpenedCharacterCount(ECharacterRarity rarity) {
    Roster& r = R();
    if (rarity == ECharacterRarity::None) {
        return static_cast<int>(r.openedCharacterIds.size());
    }
    // The rarity comes from the character's data, so owned ids without data are left out here,
    // although the None case above counts them.
    return static_cast<int>(std::count_if(r.openedCharacterIds.begin(), r.openedCharacterIds.end(), [&](int id) {
        const auto it = r.charactersDataDictionary.find(id);
        return it != r.charactersDataDictionary.end() && it->second->Rarity() == rarity;
    }));
}

int CharacterContainerManager::GetAvailableCharacterCount(ECharacterRarity rarity) {
    return GetAllCharacterCount(rarity) - GetOpenedCharacterCount(rarity);
}

bool CharacterContainerManager::IsCharacterOpened(int id) {
    Roster& r = R();
    return std::find(r.openedCharacterIds.begin(), r.openedCharacterIds.end(), id) != r.openedCharacterIds.end();
}

bool CharacterContainerManager::IsNewCharacterAvailable(int lockedSlots) {
    Roster& r = R();
    // Only owned ids that still have data count: a saved id whose character left the roster does
    // not stand for a character of it, and counting it would stop sales while some remain.
    const auto owned = std::count_if(r.openedCharacterIds.begin(), r.openedCharacterIds.end(),
                                     [&r](int id) { return r.charactersDataDictionary.contains(id); });
    // Locked slots count as characters already taken. With 10 in the roster and 7 owned, 2 locked
    // slots give 9 < 10 and true, while 3 give 10 < 10 and false.
    return lockedSlots + static_cast<int>(owned) < static_cast<int>(r.charactersDataDictionary.size());
}

// Picks without recording anything: two calls with no Unlock between them can return the same id.
int CharacterContainerManager::RollNewCharacter(ECharacterRarity rarity) {
    Roster& r = R();
    // The candidates themselves, rather than the counts, decide: a saved id without data cannot
    // make the counts say "none left" while unopened characters remain.
    std::vector<int> candidates;
    // Walking loadOrder keeps the candidates in a fixed order, so the same roster, owned ids and
    // random number give the same character.
    for (int id : r.loadOrder) {
        const auto& data = *r.charactersDataDictionary.at(id);
        if ((rarity == ECharacterRarity::None || data.Rarity() == rarity) && !IsCharacterOpened(id)) {
            candidates.push_back(id);
        }
    }
    if (candidates.empty()) {
        return -1;
    }
    // Needs RangeInt to leave out its upper bound: with 3 candidates the index must be 0, 1 or 2.
    return candidates[static_cast<std::size_t>(engine::Random::RangeInt(0, static_cast<int>(candidates.size())))];
}

int CharacterContainerManager::UnlockNewCharacter(ECharacterRarity rarity) {
    int id = RollNewCharacter(rarity);
    // A roll for None has already considered every rarity, so a second one could find nothing
    // more.
    if (id == -1 && rarity != ECharacterRarity::None) {
        // Several eggs of one rarity outran its characters: the paid egg still opens someone.
        id = RollNewCharacter(ECharacterRarity::None);
        if (id != -1) {
            engine::log::Warning("[Characters] No {} character left, opening a {} one", ToString(rarity),
                                 ToString(GetCharacterData(id).Rarity()));
        }
    }
    if (id == -1) {
        engine::log::Warning("User already opened all characters");
        return -1;
    }
    return Unlock(id);
}

// Expects an id that has data and is not yet owned, as RollNewCharacter returns; nothing here
// checks for a duplicate.
int CharacterContainerManager::Unlock(int id) {
    Roster& r = R();
    // Must come before the event: the icon studio redraws the character in its handler and asks
    // IsCharacterOpened which look to build.
    r.openedCharacterIds.push_back(id);
    const CharacterData& data = GetCharacterData(id);
    engine::log::Info("Open new character {} with id {}", data.Name(), id);
    r.onCharacterUnlock.Raise(data);
    // The count already includes the character just opened.
    AnalyticsManager::UnlockCharacter(static_cast<int>(r.openedCharacterIds.size()), data.Name());
    // Writes the whole list, not just the new id.
    PlayerData::SaveOpenedCharacter(r.openedCharacterIds);
    return id;
}
