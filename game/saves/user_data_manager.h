#pragma once
// The owner of the player's data: the signed-in user, the coin balance with its change event, and
// the selected mini-game and character. Reads are cached from the store in use on first use and
// served from memory afterwards; every write goes to the store as well. The state is the current
// App's (player_data_state.h). Main thread only.

#include "game/shared/types.h"
#include "game/shared/user_info.h"

#include "engine/core/event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace PlayerSavesResource {

class UserDataManager {
public:
    UserDataManager() = delete;

    // Raised with the new balance on every change, before the store is written.
    static engine::Event<int>& OnUserCurrencyChangeEvent();

    static void Initialize(std::shared_ptr<const IUserInfo> user);
    // logic_error before Initialize.
    static std::string UserId();
    // The display name, or "Anon" when it is empty.
    static std::string UserName();

    static std::int32_t CurrencyCount();
    static EMiniGame UserSelectedGame();
    static void SetUserSelectedGame(EMiniGame value);  // writes nothing when unchanged
    static std::int32_t UserSelectedCharacterId();
    static void SetUserSelectedCharacterId(std::int32_t value);  // likewise

    // Adds to the balance (clamped at the int's ends), reports it and writes the store.
    static void AddCoin(std::int32_t value);
    // Spends `price` coins if the balance allows and runs `onSuccessPurchase`; otherwise runs
    // `onFailedPurchase` and changes nothing. Either action may be empty.
    static void TryToPurchaseSoft(std::int32_t price, const std::function<void()>& onSuccessPurchase,
                                  const std::function<void()>& onFailedPurchase);

private:
    static void SetCurrencyCount(std::int32_t value);
};

}  // namespace PlayerSavesResource
