#pragma once
// The player's data for one App: the store in use, the signed-in user and the values read from the
// store so far. UserDataManager and PlayerData are its static faces; a new App
// starts with none of it, as a new process would.

#include "game/saves/player_saves_resource.h"
#include "game/shared/types.h"
#include "game/shared/user_info.h"

#include "engine/core/event.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace PlayerSavesResource {

struct PlayerDataState {
    std::shared_ptr<IPlayerSavesResource> resource;  // set by start-up: local, or the cloud one after sign-in
    std::shared_ptr<const IUserInfo> user;
    std::optional<std::int32_t> currencyCount;
    std::optional<EMiniGame> selectedGameId;
    std::optional<std::int32_t> selectedCharacter;
    engine::Event<int> currencyChanged;
};

// The current App's; logic_error without an App.
PlayerDataState& CurrentPlayerData();
// The store in use; logic_error before start-up has set one.
IPlayerSavesResource& SavesResource();

}  // namespace PlayerSavesResource
