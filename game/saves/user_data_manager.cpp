/*
 * Serves the coin balance and the selected game and character from optional values in the current
 * App's PlayerDataState, with the save resource behind them. A getter asks the resource while its
 * value is empty; a setter replaces the value and then writes the resource. Nothing here empties a
 * value again, so a change made in the resource by another route is not seen after the first read.
 * The resource must be set before the balance or a selection is used, and Initialize must come
 * before UserId and UserName.
 */
#include "game/saves/user_data_manager.h"

#include "game/saves/player_data_links.h"
#include "game/saves/player_data_state.h"

#include "engine/core/app.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace PlayerSavesResource {

namespace {

// A balance is an int on disk and in the cloud; a sum past its ends stops there instead of wrapping.
std::int32_t Clamped(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The reference points into the object the state shares; do not keep it across another Initialize,
// which may release that object.
const IUserInfo& User() {
    const std::shared_ptr<const IUserInfo>& user = CurrentPlayerData().user;
    if (!user) {
        throw std::logic_error("UserDataManager: no user before sign-in");
    }
    return *user;
}

}  // namespace

PlayerDataState& CurrentPlayerData() { return engine::App::Current().Local<PlayerDataState>(); }

IPlayerSavesResource& SavesResource() {
    const std::shared_ptr<IPlayerSavesResource>& resource = CurrentPlayerData().resource;
    if (!resource) {
        throw std::logic_error("PlayerData: no save resource before start-up has set one");
    }
    return *resource;
}

engine::Event<int>& UserDataManager::OnUserCurrencyChangeEvent() { return CurrentPlayerData().currencyChanged; }

void UserDataManager::Initialize(std::shared_ptr<const IUserInfo> user) { CurrentPlayerData().user = std::move(user); }

std::string UserDataManager::UserId() { return User().UserId(); }

std::string UserDataManager::UserName() {
    std::string name = User().DisplayName();
    return name.empty() ? "Anon" : name;
}

std::int32_t UserDataManager::CurrencyCount() {
    PlayerDataState& data = CurrentPlayerData();
    if (!data.currencyCount) {
        data.currencyCount = SavesResource().CurrencyCount();
    }
    return *data.currencyCount;
}

void UserDataManager::SetCurrencyCount(std::int32_t value) {
    PlayerDataState& data = CurrentPlayerData();
    // Replaced before the event is raised, so a listener that calls CurrencyCount() gets the new
    // balance.
    data.currencyCount = value;
    data.currencyChanged.Raise(value);
    SavesResource().SetCurrencyCount(value);
}

EMiniGame UserDataManager::UserSelectedGame() {
    PlayerDataState& data = CurrentPlayerData();
    if (!data.selectedGameId) {
        data.selectedGameId = SavesResource().SelectedGame();
    }
    return *data.selectedGameId;
}

void UserDataManager::SetUserSelectedGame(EMiniGame value) {
    PlayerDataState& data = CurrentPlayerData();
    // An empty optional equals no value, so a first set before any read still goes on to the
    // store.
    if (data.selectedGameId == value) {
        return;
    }
    data.selectedGameId = value;
    SavesResource().SetSelectedGame(value);
}

std::int32_t UserDataManager::UserSelectedCharacterId() {
    PlayerDataState& data = CurrentPlayerData();
    if (!data.selectedCharacter) {
        data.selectedCharacter = SavesResource().SelectedCharacter();
    }
    return *data.selectedCharacter;
}

void UserDataManager::SetUserSelectedCharacterId(std::int32_t value) {
    PlayerDataState& data = CurrentPlayerData();
    if (data.selectedCharacter == value) {
        return;
    }
    data.selectedCharacter = value;
    SavesResource().SetSelectedCharacter(value);
}

void UserDataManager::AddCoin(std::int32_t value) {
    PlayerDataLinks::AnalyticsManager().CollectCoins(value);
    // Widened before the addition: 2147483647 + 1 would overflow in 32 bits, but here makes
    // 2147483648, which Clamped brings back to 2147483647.
    SetCurrencyCount(Clamped(std::int64_t{CurrencyCount()} + value));
}

// A balance equal to the price is enough: 50 coins at a price of 50 leave 0. The success action
// runs last, with the lower balance already announced and stored.
void UserDataManager::TryToPurchaseSoft(std::int32_t price, const std::function<void()>& onSuccessPurchase,
                                        const std::function<void()>& onFailedPurchase) {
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

}  // namespace PlayerSavesResource
