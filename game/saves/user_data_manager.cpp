/*
 * Serves the user's name, coin balance and selections from memory, filling each cached value from
 * the active store on first use. Balance changes from AddCoin and TryToPurchaseSoft are reported
 * to analytics, then go through SetCurrencyCount, which updates the cache, tells listeners and
 * writes the store. The store must be in place before the first read, since a cached value is not
 * refreshed if the store changes by another route.
 */
#include "game/saves/user_data_manager.h"

#include "game/saves/player_data_links.h"
#include "game/saves/user_preference_saves_manager.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace PlayerSavesResource {

namespace {

// A balance is an int on disk and in the cloud; a sum past its ends stops there instead of wrapping.
std::int32_t Clamped(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void UserDataManager::Initialize(std::shared_ptr<const IUserInfo> user) { _user = std::move(user); }

std::string UserDataManager::UserId() {
    if (!_user) {
        throw std::logic_error("UserDataManager: no user before sign-in");
    }
    return _user->UserId();
}

std::string UserDataManager::UserName() {
    if (!_user) {
        throw std::logic_error("UserDataManager: no user before sign-in");
    }
    std::string name = _user->DisplayName();
    return name.empty() ? "Anon" : name;
}

std::int32_t UserDataManager::CurrencyCount() {
    if (!_currencyCount) {
        _currencyCount = UserPreferenceSavesManager::CurrencyCount();
    }
    return *_currencyCount;
}

void UserDataManager::SetCurrencyCount(std::int32_t value) {
    // The cache is set before the event, so a listener that calls CurrencyCount gets the new
    // balance.
    _currencyCount = value;
    OnUserCurrencyChangeEvent.Raise(value);
    UserPreferenceSavesManager::SetCurrencyCount(value);
}

EMiniGame UserDataManager::UserSelectedGame() {
    if (!_selectedGameId) {
        _selectedGameId = UserPreferenceSavesManager::SelectedGame();
    }
    return *_selectedGameId;
}

void UserDataManager::SetUserSelectedGame(EMiniGame value) {
    // An empty cache never equals a value, so the first selection is written even if the store
    // already holds it.
    if (_selectedGameId == value) {
        return;
    }
    _selectedGameId = value;
    UserPreferenceSavesManager::SetSelectedGame(value);
}

std::int32_t UserDataManager::UserSelectedCharacterId() {
    if (!_selectedCharacter) {
        _selectedCharacter = UserPreferenceSavesManager::SelectedCharacter();
    }
    return *_selectedCharacter;
}

void UserDataManager::SetUserSelectedCharacterId(std::int32_t value) {
    if (_selectedCharacter == value) {
        return;
    }
    _selectedCharacter = value;
    UserPreferenceSavesManager::SetSelectedCharacter(value);
}

void UserDataManager::AddCoin(std::int32_t value) {
    PlayerDataLinks::AnalyticsManager().CollectCoins(value);
    // The sum is made in 64 bits before it is clamped: 2147483600 plus 100 gives 2147483700, which
    // is stored as 2147483647.
    SetCurrencyCount(Clamped(std::int64_t{CurrencyCount()} + value));
}

void UserDataManager::TryToPurchaseSoft(std::int32_t price, const std::function<void()>& onSuccessPurchase,
                                        const std::function<void()>& onFailedPurchase) {
    // A price equal to the balance is allowed and leaves 0. The success action runs last, when the
    // cache and the store already have the reduced balance.
    if (CurrencyCount() >= price) {
        PlayerDataLinks::AnalyticsManager().SpendCoins(price);
        SetCurrencyCount(Clamped(std::int64_t{CurrencyCount()} - price));
        if (onSuccessPurchase) {
            onSuccessPurchase();
        }
        return;
    }
    if (onFailedPurchase) {
        onFailedPurchase();
    }
}

// Listeners of the change event stay subscribed.
void UserDataManager::ResetForTests() {
    _user.reset();
    _currencyCount.reset();
    _selectedGameId.reset();
    _selectedCharacter.reset();
}

}  // namespace PlayerSavesResource
