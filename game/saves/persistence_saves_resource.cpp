/*
 * Holds three records in memory and serves the game's reads from them, going back to the files
 * only in Initialise. Setters change the records; most then call SaveData, which writes all three
 * through the data provider, while SetSelectedGame, SetSelectedCharacter, SyncId and OverrideData
 * wait for a later save. Initialise must run first: before it the records hold defaults, and a
 * save would put those over the player's files. The coin record sits behind a shared pointer, so
 * its other holders see changes at once.
 */
#include "game/saves/persistence_saves_resource.h"

#include "engine/core/log.h"
#include "game/saves/encrypted_data_writer.h"
#include "game/saves/record_recovery.h"

#include <stdexcept>

namespace PlayerSavesResource {

using Utils::DataProvider::ReadOrReplaceDamaged;

namespace {

// Checked access that hands back a reference into the list, so a caller can assign through it, as
// the egg setters do. With four entries, index 3 is the last accepted; 4 and -1 throw, and the
// message carries both the parameter's name and the value.
template <typename List>
auto& At(List& list, int index, const char* what) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        throw std::out_of_range(fmt::format("Index was out of range. (Parameter '{}', value {})", what, index));
    }
    return list[static_cast<std::size_t>(index)];
}

}  // namespace

PersistenceSavesResource::PersistenceSavesResource()
    : PersistenceSavesResource(std::make_unique<Utils::DataProvider::Local::LocalDataProvider>(
          std::make_unique<Utils::DataProvider::Local::EncryptedDataWriter>())) {}

PersistenceSavesResource::PersistenceSavesResource(std::unique_ptr<Utils::DataProvider::IDataProvider> dataProvider)
    : _dataProvider(std::move(dataProvider)) {}

std::int64_t PersistenceSavesResource::NewTimeStamp() { return NowUnixMilliseconds(); }

// Missing files are created first, so the reads below find a file for each record type. Files that
// already exist are not rewritten here.
void PersistenceSavesResource::Initialise() {
    if (!_dataProvider->ModelExist<PlayerSavesResource::CurrencyData>()) {
        _dataProvider->SaveModel(PlayerSavesResource::CurrencyData{});
    }
    if (!_dataProvider->ModelExist<UserProgression>()) {
        _dataProvider->SaveModel(UserProgression{});
    }
    if (!_dataProvider->ModelExist<BackupScore>()) {
        _dataProvider->SaveModel(BackupScore{});
    }
    _userProgression = ReadOrReplaceDamaged(*_dataProvider, UserProgression{});
    // This makes a new shared record, so a pointer copied from UserSaveData before this call keeps
    // the old object and no longer follows the player's coins.
    _currencyData = std::make_shared<PlayerSavesResource::CurrencyData>(
        ReadOrReplaceDamaged(*_dataProvider, PlayerSavesResource::CurrencyData{}));
    _backupScore = ReadOrReplaceDamaged(*_dataProvider, BackupScore{});
}

// Every save writes all three records, whichever one changed. That is how values set only in
// memory, such as the selected game, reach the disk.
void PersistenceSavesResource::SaveData() {
    // The coin record's Version moves on each save, even when only an egg or a score changed, and
    // it must be set before the record is written below.
    _currencyData->Version = NewTimeStamp();
    _dataProvider->SaveModel(*_currencyData);
    _dataProvider->SaveModel(_userProgression);
    _dataProvider->SaveModel(_backupScore);
}

void PersistenceSavesResource::SyncId(std::string newId) { _currencyData->Id = std::move(newId); }

void PersistenceSavesResource::OverrideData(std::shared_ptr<PlayerSavesResource::CurrencyData> newData,
                                            LoginProvider provider) {
    if (!newData) {
        throw std::invalid_argument("OverrideData needs a record");
    }
    // Logged before the records are replaced, while the local id and version can still be read.
    engine::log::Error("[Login] User data cleared.\nlocal:{}/{} \nremote:{}/{} \nprovider:{}", _currencyData->Id,
                       _currencyData->Version, newData->Id, newData->Version, ToString(provider));
    _backupScore = BackupScore{};
    _userProgression = UserProgression{};
    // The pointer is swapped rather than the contents copied: from here on this store and the
    // caller share the new record, and holders of the old one are left with the old data.
    _currencyData = std::move(newData);
}

std::int32_t PersistenceSavesResource::CurrencyCount() { return _currencyData->CurrencyCount; }

void PersistenceSavesResource::SetCurrencyCount(std::int32_t value) {
    _currencyData->CurrencyCount = value;
    SaveData();
}

EMiniGame PersistenceSavesResource::SelectedGame() { return _userProgression.SelectedGame; }
void PersistenceSavesResource::SetSelectedGame(EMiniGame value) { _userProgression.SelectedGame = value; }
std::int32_t PersistenceSavesResource::SelectedCharacter() { return _userProgression.SelectedCharacter; }
void PersistenceSavesResource::SetSelectedCharacter(std::int32_t value) { _userProgression.SelectedCharacter = value; }

// The fallback {1} applies only when the progression has no list at all; a stored empty list comes
// back empty. The egg states follow the same rule with their own default.
std::vector<std::int32_t> PersistenceSavesResource::GetOpenedCharactersId() {
    return _userProgression.OpenedCharactersId.value_or(std::vector<std::int32_t>{1});
}

void PersistenceSavesResource::SaveOpenedCharacter(const std::vector<std::int32_t>& charactersIds) {
    _userProgression.OpenedCharactersId = charactersIds;
    SaveData();
}

std::vector<EEggState> PersistenceSavesResource::GetEggStates() {
    return _userProgression.EggStates.value_or(_defaultEggStates);
}

void PersistenceSavesResource::SaveEggStates(const std::vector<EEggState>& eggStates) {
    _userProgression.EggStates = eggStates;
    SaveData();
}

// Unlike the save below, a read doesn't create the missing list: it throws, and the progression
// stays as it was.
EggOpeningData PersistenceSavesResource::GetEggOpeningData(int slotId) {
    if (!_userProgression.EggOpeningData) {
        throw std::out_of_range("The progression holds no egg slots");
    }
    return EggOpeningData::ToData(At(*_userProgression.EggOpeningData, slotId, "slotId"));
}

void PersistenceSavesResource::SaveEggOpeningData(int slotId, const EggOpeningData& eggOpeningData) {
    // Like the bought-egg counts: a progression read without the list gets four empty slots.
    if (!_userProgression.EggOpeningData) {
        _userProgression.EggOpeningData = std::vector<std::string>(4);
    }
    // A bad slot throws here, before SaveData, so nothing is written to the files.
    At(*_userProgression.EggOpeningData, slotId, "slotId") = eggOpeningData.ToString();
    SaveData();
}

// A read that can change state: one time stamp covers all three games, so a stale one clears all
// their scores, not just the score asked for. With a stamp of 1000, sinceTime 1000 keeps the
// scores and 1001 resets them. For stamps from the clock, 0 never resets.
std::int32_t PersistenceSavesResource::GetHighScore(EMiniGame game, std::int64_t sinceTime) {
    if (_backupScore.TimeStamp < sinceTime) {
        // Older than the period asked about: start the period at zero, written with the next save.
        _backupScore = BackupScore{};
    }
    return _backupScore.GetScore(game);
}

void PersistenceSavesResource::SetNewHighScore(EMiniGame game, std::int32_t highScore) {
    // Only a lower score is refused. An equal one passes, which renews the time stamp and saves.
    if (highScore < _backupScore.GetScore(game)) {
        engine::log::Error("New high score for {} is smaller than current", ToString(game));
        return;
    }
    switch (game) {
        case EMiniGame::StackJump: _backupScore.StackGameScore = highScore; break;
        case EMiniGame::Run: _backupScore.RunGameScore = highScore; break;
        case EMiniGame::FutureTwist: _backupScore.FutureTwistGameScore = highScore; break;
        case EMiniGame::None: break;
    }
    _backupScore.TimeStamp = NewTimeStamp();
    SaveData();
}

// A missing list or a bad slot is logged and counts as 0, so a caller can add to the count before
// the list exists.
std::int32_t PersistenceSavesResource::GetBoughtEggCount(int slotId) {
    const auto& counts = _userProgression.BoughtInSlotEggsCount;
    if (!counts || slotId < 0 || static_cast<std::size_t>(slotId) >= counts->size()) {
        engine::log::Error("IndexOutOfRangeException: Index was outside the bounds of the array");
        return 0;
    }
    return (*counts)[static_cast<std::size_t>(slotId)];
}

// Creates the list on first use, then sets the count outright; adding one is up to the caller. A
// slot outside the list still throws.
void PersistenceSavesResource::UpdateBoughtEggCount(int slotId, std::int32_t count) {
    if (!_userProgression.BoughtInSlotEggsCount) {
        _userProgression.BoughtInSlotEggsCount = std::vector<std::int32_t>(4, 0);
    }
    At(*_userProgression.BoughtInSlotEggsCount, slotId, "slotId") = count;
    SaveData();
}

}  // namespace PlayerSavesResource
