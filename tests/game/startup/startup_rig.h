#pragma once
// Boots the real start-up scene headless against a real pockettrio-server behind the fault
// proxy, with a data folder of its own that survives restarts within one test.

#include "engine/app/gallery.h"
#include "engine/app/install.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/config/config_manager.h"
#include "game/saves/player_data.h"
#include "game/saves/player_data_links.h"
#include "game/saves/user_data_manager.h"
#include "game/scenes/register_scenes.h"
#include "game/scores/score_manager.h"
#include "game/startup/cloud_services.h"
#include "game/startup/credential_manager.h"
#include "game/startup/project_initializer.h"
#include "server/server_process.h"
#include "support/fault_proxy.h"

#include <memory>
#include <string>
#include <vector>

namespace pt::testing {

// Short limits: a step that hangs runs out in about a second of real time, since headless frames
// wait for requests in flight.
inline LoginTimeLimits ShortLimits() { return {.guest = 1500, .platform = 1500, .config = 1000, .database = 1000, .leaderboard = 1000}; }

// Every process-wide manager back to how a new process finds it.
inline void ResetProcessState() {
}

class StartupRig {
public:
    StartupRig() : proxy((server.Start(), server.Port())) {}
    ~StartupRig() {
        app.reset();
        ResetProcessState();
    }

    // A new "process": settings are --set pairs on top of the server address.
    void Boot(std::vector<std::string> settings = {}, bool offline = false) {
        app.reset();
        ResetProcessState();
        settings.push_back("serverUrl=" + proxy.Url());
        app = std::make_unique<engine::App>(engine::AppOptions{
            .headless = true, .dataDir = data / "data", .offline = offline, .settings = std::move(settings)});
        engine::InstallSubsystems(*app);
        CloudServices::Install(*app);
        scenes::RegisterScenes();
        engine::RegisterGalleryScene();
        ProjectInitializer::SetTimeLimits(ShortLimits());
        app->LoadFirstScene();
    }

    bool RunToMainScene(std::uint64_t maxFrames = 3000) {
        return app->RunUntil([] { return engine::Scenes::Active().Name() == "MainScene"; }, maxFrames);
    }

    // Quits as the player would: the quit event, the wait for cloud writes, the end of the process.
    void Quit() {
        app->Quit();
        app->Run();
        app.reset();
    }

    // Progress values the loading bar showed, from its log lines.
    std::vector<int> Progress() const {
        std::vector<int> values;
        for (const auto& line : log.Lines()) {
            const auto at = line.text.find("[Startup] Progress ");
            if (at != std::string::npos) values.push_back(std::stoi(line.text.substr(at + 19)));
        }
        return values;
    }

    // The tree as the operator sees it.
    nlohmann::json Tree(const std::string& path) {
        httplib::Client client = server.Client();
        return server::testing::Json(client.Get("/v1/tree/" + path, server::testing::Bearer(server::testing::kAdminKey)));
    }
    void PutTree(const std::string& path, const nlohmann::json& value) {
        httplib::Client client = server.Client();
        client.Put("/v1/tree/" + path, server::testing::Bearer(server::testing::kAdminKey), value.dump(), "application/json");
    }

    server::testing::ServerProcess server;
    server::testing::TempFolder data;
    FaultProxy proxy;
    engine::log::Capture log;
    std::unique_ptr<engine::App> app;
};

}  // namespace pt::testing
