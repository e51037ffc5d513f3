#include "game/autoplay/wallet_scenario.h"

#include "game/autoplay/autoplay.h"
#include "game/autoplay/main_menu_steps.h"
#include "game/saves/player_data_links.h"
#include "game/saves/user_data_manager.h"
#include "game/startup/cloud_services.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/label.h"

#include <fmt/format.h>

#include <optional>
#include <string>

namespace Autoplay {
namespace {

constexpr const char* kBalancePath = "Canvas/Safe/Screens/MainScreen/Player/Coins/Balance";

const engine::Label* Balance() {
    const engine::Node* node = engine::Scenes::FindNode(kBalancePath);
    return node != nullptr ? node->GetComponent<engine::Label>() : nullptr;
}

// A name is printed as it is unless a reader of key=value lines would split it.
std::string NameField(const std::string& name) {
    if (name.empty()) return {};
    const bool plain = name.find_first_of(" \t\n\"=") == std::string::npos;
    return plain ? " name=" + name : fmt::format(" name={:?}", name);
}

}  // namespace

engine::Routine PlayWallet(Bot& bot) {
    // "MainScene" loads only once start-up has finished, the coin record's sync included.
    co_await bot.WaitForScene("MainScene");
    co_await bot.WaitFor([] { return Balance() != nullptr && !Balance()->Text().empty(); }, "the main screen's balance", 60 * 5);

    const auto& client = CloudServices::Client();
    const std::optional<platform::cloud::CloudUser> user = client ? client->CurrentUser() : std::nullopt;
    if (PlayerSavesResource::PlayerDataLinks::CurrentProvider() == LoginProvider::None) {
        // Start-up falls back to offline on any failure; a user the server signed in says which step it was.
        const std::string& server = CloudServices::Settings().serverUrl;
        if (engine::App::Current().Options().offline) {
            bot.Fail("the game was started with --offline: there is no server to sign in to");
        } else if (user) {
            bot.Fail(fmt::format("the coin record of {} did not sync with {}; the game started offline", user->userId, server));
        } else {
            bot.Fail(fmt::format("sign-in to {} failed; the game started offline", server));
        }
        co_return;
    }
    if (!user) {
        bot.Fail("the game is signed in but the cloud client has no user");
        co_return;
    }
    const std::int32_t coins = PlayerSavesResource::UserDataManager::CurrencyCount();
    if (Balance()->Text() != std::to_string(coins)) {
        bot.Fail(fmt::format("the main screen shows {} coins but the coin record holds {}", Balance()->Text(), coins));
        co_return;
    }
    const engine::Routine splash = AnswerConsentIfAsked(bot);  // the picture shows the balance, not the splash
    co_await splash;
    co_await bot.Shot("wallet");
    bot.Finish(fmt::format("coins={} player={}{}", coins, user->userId, NameField(user->displayName)));
}

}  // namespace Autoplay
