#pragma once
// The roster and the characters the player owns. Initialise once at start-up, after the save is
// available; afterwards the opened list only grows, and each growth is saved at once. The state is
// the current App's: a new App starts with an empty roster.

#include "game/meta/character_data.h"
#include "game/shared/types.h"

#include "engine/core/event.h"

#include <memory>
#include <vector>

class CharacterContainerManager {
public:
    CharacterContainerManager() = delete;

    static engine::Event<const CharacterData&>& OnCharacterUnlock();

    // Loads every character asset and the saved opened ids.
    static void Initialise();
    // The same from a given roster (tests, tools); later entries replace earlier ones of their id.
    static void Initialise(const std::vector<CharacterData>& roster);
    static bool IsInitialised();

    static std::vector<std::shared_ptr<const CharacterData>> GetListOfAllCharactersData();
    // std::out_of_range "Can't find character data with {id}".
    static const CharacterData& GetCharacterData(int id);
    static bool HasCharacterData(int id);

    // `None` counts every rarity.
    static int GetAllCharacterCount(ECharacterRarity rarity);
    // `None` counts every opened id, including ids whose data is gone.
    static int GetOpenedCharacterCount(ECharacterRarity rarity);
    static int GetAvailableCharacterCount(ECharacterRarity rarity);
    static bool IsCharacterOpened(int id);
    static bool IsNewCharacterAvailable(int lockedSlots);

    // A random unopened id of `rarity` (`None`: any), or -1.
    static int RollNewCharacter(ECharacterRarity rarity);
    // Opens a random unopened character of `rarity`; when there is none of it, one of another
    // rarity, so a collected egg never comes up empty. Returns the id, or -1 when all are owned.
    static int UnlockNewCharacter(ECharacterRarity rarity);
    static void UnlockAllCharacterDebug() {}

private:
    static int Unlock(int id);
};
