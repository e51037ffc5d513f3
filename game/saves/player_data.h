#pragma once
// The door to the player's progression and scores: those operations go to the active save resource
// (local, or the cloud one after sign-in); the balance and the selection go through
// UserDataManager, their owner. The device-local flags (sound, vibration, popups shown, the
// tracking choice) live in the preference store and are never synchronised.
//
// Main thread only. Player-data operations before start-up has set a resource are a logic_error.
// The resource is the current App's (player_data_state.h).

#include "game/saves/player_saves_resource.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace PlayerSavesResource {

enum class EAppTrackingStatus : std::int32_t { None = 0, Allow = 1, Deny = 2 };

class PlayerData {
public:
    PlayerData() = delete;

    static void Initialise(std::shared_ptr<IPlayerSavesResource> playerSavesResource);

    // Forwarded unchanged to the active resource. The balance and the selection go through
    // UserDataManager, which keeps them.
    static std::vector<std::int32_t> GetOpenedCharactersId();
    static void SaveOpenedCharacter(const std::vector<std::int32_t>& charactersIds);
    static std::vector<EEggState> GetEggStates();
    static void SaveEggStates(const std::vector<EEggState>& eggStates);
    static EggOpeningData GetEggOpeningData(int slotId);
    static void SaveEggOpeningData(int slotId, const EggOpeningData& eggOpeningData);
    static std::int32_t GetHighScore(EMiniGame game, std::int64_t sinceTime);
    static std::int32_t GetBoughtEggCount(int slotId);

    // Stores the best score and, unless offline, sends it and the all-time sum to the leaderboards.
    static void SetNewHighScore(EMiniGame game, std::int32_t score);
    static void IncreaseBoughtEggsCount(int slotId);

    // Device-local flags. Stored as ints, 1 = on; anything else reads as off.
    static bool EnabledSound();
    static void SetEnabledSound(bool value);
    static bool EnabledVibrations();
    static void SetEnabledVibrations(bool value);
    static bool WasRateUsPopupShown();
    static void SetWasRateUsPopupShown(bool value);
    static bool WasAdExperiencePopupShown();
    static void SetWasAdExperiencePopupShown(bool value);
    // One byte: the stored int is cut to its low 8 bits both ways.
    static std::uint8_t AdExperiencePopupShownCounter();
    static void SetAdExperiencePopupShownCounter(std::uint8_t value);
    static EAppTrackingStatus AppTrackingPermission();
    static void SetAppTrackingPermission(EAppTrackingStatus value);
    // Stored as "yyyy-MM-dd HH:mm:ssZ"; the earliest date (year 1) when never set. A stored text
    // not exactly in that form throws std::invalid_argument; a date outside years 1 to 9999 given
    // to the setter throws std::out_of_range.
    static std::chrono::sys_seconds LastAdExperiencePopupShown();
    static void SetLastAdExperiencePopupShown(std::chrono::sys_seconds value);

    // The universal sortable form and its exact reading, for callers that show or compare dates.
    static std::string FormatUniversalSortable(std::chrono::sys_seconds value);
    static std::chrono::sys_seconds ParseUniversalSortable(std::string_view text);
};

}  // namespace PlayerSavesResource
