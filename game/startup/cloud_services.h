#pragma once
// The cloud backend and the platform games service the game talks to, made once from the settings
// by Install (or by a test) and read by sign-in, saves and scores. They are the current App's: a
// new App has none until it installs them. Main thread for Set; the services themselves are
// thread-safe.

#include "platform/cloud/cloud_client.h"
#include "platform/cloud/push_messaging.h"
#include "platform/games/games_service.h"

#include <memory>
#include <string>

namespace engine {
class App;
}

struct CloudSettings {
    std::string serverUrl;
    std::string cloudProjectId;        // the database instance; one server holds one
    std::string leaderboardAllTimeId;  // the platform leaderboard of the summed best scores
    std::string gamesAccountName;      // the device's platform account; empty for none
};

class CloudServices {
public:
    CloudServices() = delete;

    static void Set(const CloudSettings& settings, std::shared_ptr<platform::cloud::CloudClient> client,
                    std::shared_ptr<platform::games::GamesService> games);
    static const CloudSettings& Settings();
    static const std::shared_ptr<platform::cloud::CloudClient>& Client();
    static const std::shared_ptr<platform::games::GamesService>& Games();
    // The push messaging service; nullptr offline. Stopped at quit.
    static const std::shared_ptr<platform::cloud::PushMessaging>& Push();
    // The game plays without the network from the start: --offline, or no cloud client could be
    // made. Start-up reads it as its first mode.
    static bool Offline();

    // Builds both clients from the settings ("serverUrl", "cloudProjectId", "leaderboardAllTimeId",
    // "gamesAccountName"), their secrets under the data folder; honours --offline; links the player
    // data facades to sign-in and scores; and at quit waits up to 2 s for cloud writes in flight.
    // Headless runs let no frame pass while a request is in flight (up to 1/60 s of real time a
    // frame), so the virtual clock cannot run ahead of the network.
    static void Install(engine::App& app);

    // Sends waiting analytics now: a session has just begun (or the app goes to the background).
    static void SessionBegan();

private:
    static void InstallAnalytics(const std::shared_ptr<platform::cloud::CloudClient>& client);
};
