#pragma once
// The player's data in three encrypted files on the device: the coin record, the progression and
// the best scores. The only store when offline, and the cloud store's backup for all but coins.

#include "game/saves/local_data_provider.h"
#include "game/saves/player_saves_resource.h"
#include "game/saves/save_records.h"

#include <memory>
#include <string>

namespace PlayerSavesResource {

class PersistenceSavesResource final : public IPlayerSavesResource {
public:
    PersistenceSavesResource();  // files under the data folder, the game's pass phrase
    explicit PersistenceSavesResource(std::unique_ptr<Utils::DataProvider::IDataProvider> dataProvider);

    // Creates missing files with new records, then reads all three. A damaged file is kept aside
    // and its record starts from defaults (see record_recovery.h).
    void Initialise();

    // The coin record itself, shared with whoever else holds it (the cloud store).
    const std::shared_ptr<CurrencyData>& UserSaveData() const { return _currencyData; }
    void SyncId(std::string newId);
    // Replaces everything by a fresh player around the cloud's coin record; saved with the next save.
    void OverrideData(std::shared_ptr<CurrencyData> newData, LoginProvider provider);

    std::int32_t CurrencyCount() override;
    void SetCurrencyCount(std::int32_t value) override;
    EMiniGame SelectedGame() override;
    void SetSelectedGame(EMiniGame value) override;  // written with the next save of any kind
    std::int32_t SelectedCharacter() override;
    void SetSelectedCharacter(std::int32_t value) override;  // likewise
    std::vector<std::int32_t> GetOpenedCharactersId() override;
    void SaveOpenedCharacter(const std::vector<std::int32_t>& charactersIds) override;
    std::vector<EEggState> GetEggStates() override;
    void SaveEggStates(const std::vector<EEggState>& eggStates) override;
    // std::out_of_range for a slot the progression does not have; the text's parse error otherwise.
    EggOpeningData GetEggOpeningData(int slotId) override;
    void SaveEggOpeningData(int slotId, const EggOpeningData& eggOpeningData) override;
    std::int32_t GetHighScore(EMiniGame game, std::int64_t sinceTime) override;
    void SetNewHighScore(EMiniGame game, std::int32_t highScore) override;
    std::int32_t GetBoughtEggCount(int slotId) override;
    // std::out_of_range for a slot outside the list.
    void UpdateBoughtEggCount(int slotId, std::int32_t count) override;

private:
    static std::int64_t NewTimeStamp();
    void SaveData();

    std::shared_ptr<CurrencyData> _currencyData = std::make_shared<CurrencyData>();
    UserProgression _userProgression;
    BackupScore _backupScore;
    std::unique_ptr<Utils::DataProvider::IDataProvider> _dataProvider;
    const std::vector<EEggState> _defaultEggStates{EEggState::BuyEgg, EEggState::LockedSlotSoft, EEggState::BuyEgg,
                                                   EEggState::BuyEgg};
};

}  // namespace PlayerSavesResource
