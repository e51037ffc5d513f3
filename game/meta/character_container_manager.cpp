#include "game/meta/character_container_manager.h"

#include "game/saves/user_preference_saves_manager.h"
#include "game/services/analytics_manager.h"
#include "game/shared/resources_loader.h"

#include "engine/core/log.h"
#include "engine/core/random.h"

#include <fmt/format.h>
#include <algorithm>
#include <stdexcept>

using PlayerSavesResource::UserPreferenceSavesManager;

void CharacterContainerManager::Initialise() {
    std::vector<CharactersDataScriptable> roster;
    for (const auto& asset : ResourcesLoader::LoadCharactersData()) {
        try {
            roster.push_back(CharactersDataScriptable::FromJson(asset));
        } catch (const std::exception& e) {
            // One broken asset must not cost the player the rest of the roster.
            engine::log::Error("[Characters] Skipped a character asset: {}", e.what());
        }
    }
    Initialise(roster);
}

void CharacterContainerManager::Initialise(const std::vector<CharactersDataScriptable>& roster) {
    _charactersDataDictionary.clear();
    _loadOrder.clear();
    for (const auto& data : roster) {
        if (!_charactersDataDictionary.contains(data.Id())) {
            _loadOrder.push_back(data.Id());
        }
        _charactersDataDictionary[data.Id()] = std::make_shared<const CharactersDataScriptable>(data);
    }
    _openedCharacterIds = UserPreferenceSavesManager::GetOpenedCharactersId();
    _initialised = true;
}

std::vector<std::shared_ptr<const CharactersDataScriptable>> CharacterContainerManager::GetListOfAllCharactersData() {
    std::vector<std::shared_ptr<const CharactersDataScriptable>> list;
    list.reserve(_loadOrder.size());
    for (int id : _loadOrder) {
        list.push_back(_charactersDataDictionary.at(id));
    }
    return list;
}

const CharactersDataScriptable& CharacterContainerManager::GetCharacterData(int id) {
    const auto it = _charactersDataDictionary.find(id);
    if (it == _charactersDataDictionary.end()) {
        throw std::out_of_range(fmt::format("Can't find character data with {}", id));
    }
    return *it->second;
}

int CharacterContainerManager::GetAllCharacterCount(ECharacterRarity rarity) {
    return static_cast<int>(std::count_if(_charactersDataDictionary.begin(), _charactersDataDictionary.end(), [&](const auto& e) {
        return rarity == ECharacterRarity::None || e.second->Rarity() == rarity;
    }));
}

int CharacterContainerManager::GetOpenedCharacterCount(ECharacterRarity rarity) {
    if (rarity == ECharacterRarity::None) {
        return static_cast<int>(_openedCharacterIds.size());
    }
    return static_cast<int>(std::count_if(_openedCharacterIds.begin(), _openedCharacterIds.end(), [&](int id) {
        const auto it = _charactersDataDictionary.find(id);
        return it != _charactersDataDictionary.end() && it->second->Rarity() == rarity;
    }));
}

int CharacterContainerManager::GetAvailableCharacterCount(ECharacterRarity rarity) {
    return GetAllCharacterCount(rarity) - GetOpenedCharacterCount(rarity);
}

bool CharacterContainerManager::IsCharacterOpened(int id) {
    return std::find(_openedCharacterIds.begin(), _openedCharacterIds.end(), id) != _openedCharacterIds.end();
}

bool CharacterContainerManager::IsNewCharacterAvailable(int lockedSlots) {
    // Only owned ids that still have data count: a saved id whose character left the roster does
    // not stand for a character of it, and counting it would stop sales while some remain.
    const auto owned = std::count_if(_openedCharacterIds.begin(), _openedCharacterIds.end(),
                                     [](int id) { return _charactersDataDictionary.contains(id); });
    return lockedSlots + static_cast<int>(owned) < static_cast<int>(_charactersDataDictionary.size());
}

int CharacterContainerManager::RollNewCharacter(ECharacterRarity rarity) {
    // The candidates themselves, rather than the counts, decide: a saved id without data cannot
    // make the counts say "none left" while unopened characters remain.
    std::vector<int> candidates;
    for (int id : _loadOrder) {
        const auto& data = *_charactersDataDictionary.at(id);
        if ((rarity == ECharacterRarity::None || data.Rarity() == rarity) && !IsCharacterOpened(id)) {
            candidates.push_back(id);
        }
    }
    if (candidates.empty()) {
        return -1;
    }
    return candidates[static_cast<std::size_t>(engine::Random::RangeInt(0, static_cast<int>(candidates.size())))];
}

int CharacterContainerManager::UnlockNewCharacter(ECharacterRarity rarity) {
    int id = RollNewCharacter(rarity);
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

int CharacterContainerManager::Unlock(int id) {
    _openedCharacterIds.push_back(id);
    const CharactersDataScriptable& data = GetCharacterData(id);
    engine::log::Info("Open new character {} with id {}", data.Name(), id);
    OnCharacterUnlock.Raise(data);
    AnalyticsManager::UnlockCharacter(static_cast<int>(_openedCharacterIds.size()), data.Name());
    UserPreferenceSavesManager::SaveOpenedCharacter(_openedCharacterIds);
    return id;
}
