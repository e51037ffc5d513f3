#pragma once
// The signed-in user, the coin balance with its change event, and the selected mini-game and
// character. Reads are cached from UserPreferenceSavesManager on first use and served from memory
// afterwards; every write goes to the store as well. Main thread only.

#include "game/shared/types.h"
#include "game/shared/user_info.h"

#include "engine/core/event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace PlayerSavesResource {

class UserDataManager {
public:
    UserDataManager() = delete;

    // Raised with the new balance on every change, before the store is written.
    static inline engine::Event<int> OnUserCurrencyChangeEvent;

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

    static void AddCoin(std::int32_t value);
    // Spends `price` coins if the balance allows and runs `onSuccessPurchase`; otherwise runs
    // `onFailedPurchase` and changes nothing. Either action may be empty.
    static void TryToPurchaseSoft(std::int32_t price, const std::function<void()>& onSuccessPurchase,
                                  const std::function<void()>& onFailedPurchase);

    // Forgets the user and every cached value, as a new process would. Tests only.
    static void ResetForTests();

private:
    static void SetCurrencyCount(std::int32_t value);

    static inline std::shared_ptr<const IUserInfo> _user;
    static inline std::optional<std::int32_t> _currencyCount;
    static inline std::optional<EMiniGame> _selectedGameId;
    static inline std::optional<std::int32_t> _selectedCharacter;
};

}  // namespace PlayerSavesResource
