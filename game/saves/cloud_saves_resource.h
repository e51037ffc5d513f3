#pragma once
// The signed-in player's store: the coin record lives in the cloud database under "Users/<id>",
// everything else is forwarded to the local store, its backup. At sign-in the two coin records
// are reconciled by their time stamps (Reconcile).

#include "game/saves/persistence_saves_resource.h"
#include "game/saves/player_saves_resource.h"
#include "game/saves/save_records.h"

#include "engine/core/task.h"
#include "platform/cloud/cloud_client.h"

#include <memory>
#include <stop_token>
#include <string>

namespace PlayerSavesResource {

class CloudSavesResource final : public IPlayerSavesResource {
public:
    CloudSavesResource(std::string id, platform::cloud::DatabaseReference databaseReference,
                       std::shared_ptr<IPlayerSavesResource> backupSaves);

    // Reads the cloud record once: the record (a new one for a new user), or none when the read
    // takes longer than `timeoutMilliSec` ("[Login][Database] TimeOut!"). A failed read, and a
    // value that is not a coin record, fault the task with a CombinedError; a stopped token
    // cancels it.
    engine::Task<std::shared_ptr<CurrencyData>> Initialize(int timeoutMilliSec, std::stop_token token);

    const std::shared_ptr<CurrencyData>& UserSaveData() const { return _userSaveData; }
    // Also makes the record this user's.
    void SetUserSaveData(std::shared_ptr<CurrencyData> value);

    // Local record L against the cloud record R for provider P; the later time stamp wins, equal
    // ones go to the cloud. A local record that wins is written to the cloud at once, so a balance
    // that could not be sent last time reaches it now.
    static void Reconcile(PersistenceSavesResource& local, CloudSavesResource& cloud,
                          const std::shared_ptr<CurrencyData>& cloudRecord, LoginProvider provider);

    std::int32_t CurrencyCount() override { return _userSaveData->CurrencyCount; }
    void SetCurrencyCount(std::int32_t value) override;
    EMiniGame SelectedGame() override { return _backupSaves->SelectedGame(); }
    void SetSelectedGame(EMiniGame value) override { _backupSaves->SetSelectedGame(value); }
    std::int32_t SelectedCharacter() override { return _backupSaves->SelectedCharacter(); }
    void SetSelectedCharacter(std::int32_t value) override { _backupSaves->SetSelectedCharacter(value); }
    std::vector<std::int32_t> GetOpenedCharactersId() override { return _backupSaves->GetOpenedCharactersId(); }
    void SaveOpenedCharacter(const std::vector<std::int32_t>& ids) override { _backupSaves->SaveOpenedCharacter(ids); }
    std::vector<EEggState> GetEggStates() override { return _backupSaves->GetEggStates(); }
    void SaveEggStates(const std::vector<EEggState>& states) override { _backupSaves->SaveEggStates(states); }
    EggOpeningData GetEggOpeningData(int slotId) override { return _backupSaves->GetEggOpeningData(slotId); }
    void SaveEggOpeningData(int slotId, const EggOpeningData& data) override { _backupSaves->SaveEggOpeningData(slotId, data); }
    std::int32_t GetHighScore(EMiniGame game, std::int64_t sinceTime) override { return _backupSaves->GetHighScore(game, sinceTime); }
    void SetNewHighScore(EMiniGame game, std::int32_t score) override { _backupSaves->SetNewHighScore(game, score); }
    std::int32_t GetBoughtEggCount(int slotId) override { return _backupSaves->GetBoughtEggCount(slotId); }
    void UpdateBoughtEggCount(int slotId, std::int32_t count) override { _backupSaves->UpdateBoughtEggCount(slotId, count); }

private:
    void WriteCloudRecord();

    platform::cloud::DatabaseReference _databaseReference;
    std::shared_ptr<IPlayerSavesResource> _backupSaves;
    std::string _dataId;
    std::shared_ptr<CurrencyData> _userSaveData = std::make_shared<CurrencyData>();
};

}  // namespace PlayerSavesResource
