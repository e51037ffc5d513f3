#pragma once
// The store of one player's data. The game holds exactly one active store (the App's
// PlayerDataState, set through PlayerData::Initialise) and never knows which kind
// it is.

#include "game/saves/save_records.h"
#include "game/shared/types.h"

#include <cstdint>
#include <vector>

namespace PlayerSavesResource {

class IPlayerSavesResource {
public:
    virtual ~IPlayerSavesResource() = default;

    virtual std::int32_t CurrencyCount() = 0;
    virtual void SetCurrencyCount(std::int32_t value) = 0;
    virtual EMiniGame SelectedGame() = 0;
    virtual void SetSelectedGame(EMiniGame value) = 0;
    virtual std::int32_t SelectedCharacter() = 0;
    virtual void SetSelectedCharacter(std::int32_t value) = 0;
    virtual std::vector<std::int32_t> GetOpenedCharactersId() = 0;
    virtual void SaveOpenedCharacter(const std::vector<std::int32_t>& charactersIds) = 0;
    virtual std::vector<EEggState> GetEggStates() = 0;
    virtual void SaveEggStates(const std::vector<EEggState>& eggStates) = 0;
    virtual EggOpeningData GetEggOpeningData(int slotId) = 0;
    virtual void SaveEggOpeningData(int slotId, const EggOpeningData& eggOpeningData) = 0;
    // `sinceTime`: Unix milliseconds; scores recorded before it count as 0. 0 for no limit.
    virtual std::int32_t GetHighScore(EMiniGame game, std::int64_t sinceTime) = 0;
    virtual void SetNewHighScore(EMiniGame game, std::int32_t highScore) = 0;
    virtual std::int32_t GetBoughtEggCount(int slotId) = 0;
    virtual void UpdateBoughtEggCount(int slotId, std::int32_t count) = 0;
};

}  // namespace PlayerSavesResource
