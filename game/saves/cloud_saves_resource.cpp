/*
 * Keeps one coin record in step between the cloud database and the local store. Initialize fetches
 * the cloud record and Reconcile picks a winner between it and the local one; SetCurrencyCount
 * then changes memory, backup and cloud together. `_dataId` decides both the database path and the
 * owner written there, whatever id the shared record carries.
 */
#include "game/saves/cloud_saves_resource.h"

#include "common/wire.h"
#include "engine/core/log.h"

namespace PlayerSavesResource {

CloudSavesResource::CloudSavesResource(std::string id, platform::cloud::DatabaseReference databaseReference,
                                       std::shared_ptr<IPlayerSavesResource> backupSaves)
    : _databaseReference(std::move(databaseReference)), _backupSaves(std::move(backupSaves)), _dataId(std::move(id)) {}

engine::Task<std::shared_ptr<CurrencyData>> CloudSavesResource::Initialize(int timeoutMilliSec, std::stop_token token) {
    const engine::Task<nlohmann::json> read = _databaseReference.Root().Child("Users").Child(_dataId).ReadOnceAsync(token);
    const engine::Task<void> limit = engine::Delay(timeoutMilliSec, token);
    const engine::Task<std::size_t> race = engine::WhenAny(read, limit);
    co_await race;
    // The read is tested first, so it wins when both tasks are done. A stopped token can also end
    // the delay, so a canceled limit is told apart from a real timeout, which returns nullptr and
    // leaves `_userSaveData` as it was.
    if (!read.IsDone()) {
        if (limit.Status() == engine::TaskStatus::Canceled) throw engine::TaskCanceled();
        engine::log::Error("[Login][Database] TimeOut!");
        co_return nullptr;
    }
    auto record = std::make_shared<CurrencyData>(_dataId);
    try {
        const nlohmann::json value = read.Result();
        // Null means nothing is stored for this id, so the fresh record stands.
        if (!value.is_null()) {
            // Refused whole when it is not a coin record: the local record stays.
            *record = nlohmann::ordered_json::parse(value.dump()).get<CurrencyData>();
        }
    } catch (const engine::TaskCanceled&) {
        throw;
    } catch (const std::exception&) {
        throw engine::CombinedError({std::current_exception()});
    }
    SetUserSaveData(record);
    co_return record;
}

void CloudSavesResource::SetUserSaveData(std::shared_ptr<CurrencyData> value) {
    _userSaveData = std::move(value);
    _userSaveData->Id = _dataId;
}

void CloudSavesResource::SetCurrencyCount(std::int32_t value) {
    _userSaveData->CurrencyCount = value;
    _backupSaves->SetCurrencyCount(value);
    WriteCloudRecord();
}

void CloudSavesResource::WriteCloudRecord() {
    const std::string path = "Users/" + _dataId;
    // A guest's record is shared with the local store, which keeps no owner id; the cloud copy
    // always names its owner, or the server refuses it.
    CurrencyData owned = *_userSaveData;
    owned.Id = _dataId;
    const nlohmann::ordered_json record = owned;
    _databaseReference.Client().StartWrites(
        {{path, record.dump()}, {path + "/Version", pt::common::wire::ServerTimePlaceholder().dump()}});
}

void CloudSavesResource::Reconcile(PersistenceSavesResource& local, CloudSavesResource& cloud,
                                   const std::shared_ptr<CurrencyData>& cloudRecord, LoginProvider provider) {
    const std::shared_ptr<CurrencyData> localRecord = local.UserSaveData();
    const bool platform = provider == LoginProvider::GamesService;
    // A local record stamped 200 beats a cloud one stamped 100 only if it has the same id or none.
    // With equal stamps or another user's id, the cloud record is kept.
    const bool localWins =
        localRecord->Version > cloudRecord->Version && (localRecord->Id == cloudRecord->Id || localRecord->Id.empty());
    if (localWins) {
        cloud.SetUserSaveData(localRecord);
        if (platform) local.SyncId(cloudRecord->Id);
    } else if (platform && localRecord->Id != cloudRecord->Id) {
        local.OverrideData(cloudRecord, provider);  // logs "[Login] User data cleared..."
    }
    if (provider == LoginProvider::Guest && !local.UserSaveData()->Id.empty()) {
        local.SyncId("");
    }
    if (localWins) {
        // Comes after the ids are settled: a guest's local id is blank by now, and
        // WriteCloudRecord puts the owner back on its own copy.
        cloud.WriteCloudRecord();
    }
}

}  // namespace PlayerSavesResource
