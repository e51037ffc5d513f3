#include "game/saves/user_data_migration.h"

#include "game/saves/aes256_cbc_encrypter.h"
#include "game/saves/encrypted_data_writer.h"
#include "game/saves/save_records.h"
#include "game/shared/json_fields.h"

#include "engine/core/log.h"

namespace PlayerSavesResource {

UserDataMigration::UserDataMigration()
    : UserDataMigration(std::make_unique<Utils::DataProvider::Local::LocalDataProvider>(
          std::make_unique<Utils::DataProvider::Local::EncryptedDataWriter>())) {}

UserDataMigration::UserDataMigration(std::unique_ptr<Utils::DataProvider::IDataProvider> dataProvider)
    : _dataProvider(std::move(dataProvider)) {}

void UserDataMigration::RunMigration() {
    if (!_dataProvider->ModelExist<UserSaveData>() || _dataProvider->ModelExist<PlayerSavesResource::CurrencyData>()) {
        engine::log::Info("[Migration] Can't run migration");
        return;
    }
    std::optional<UserSaveData> old;
    try {
        old = _dataProvider->GetModel<UserSaveData>();
    } catch (const Utils::DataProvider::Local::EncryptionError& e) {
        // Left in place for support; the save resource then starts this player from defaults.
        engine::log::Error("[Migration] {} cannot be read ({})", UserSaveData::FullName, e.what());
        return;
    } catch (const json_fields::JsonFieldError& e) {
        engine::log::Error("[Migration] {} cannot be read ({})", UserSaveData::FullName, e.what());
        return;
    }
    if (!old) {
        engine::log::Info("[Migration] Can't run migration");
        return;
    }
    // The progression goes first: the coin record marks the migration as done, so a crash between
    // the two writes must leave the marker missing and let the next start finish the job.
    if (!_dataProvider->ModelExist<UserProgression>()) {
        UserProgression progression;
        progression.EggStates = old->EggStates;
        progression.SelectedCharacter = old->SelectedCharacter;
        progression.SelectedGame = old->SelectedGame;
        progression.EggOpeningData = old->EggOpeningData;
        progression.OpenedCharactersId = old->OpenedCharactersId;
        progression.BoughtInSlotEggsCount = old->BoughtInSlotEggsCount;
        _dataProvider->SaveModel(progression);
    }
    PlayerSavesResource::CurrencyData currency;
    currency.CurrencyCount = old->CurrencyCount;
    currency.Version = old->Version;
    _dataProvider->SaveModel(currency);
    engine::log::Info("[Migration] Done!");
}

}  // namespace PlayerSavesResource
