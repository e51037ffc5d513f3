// pockettrio: the game. Reads the engine's flags (see engine/core/app.h), builds the app, loads the
// start-up scene and runs the frame loop until the window closes or --frames runs out.

#include "engine/app/gallery.h"
#include "engine/app/install.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "game/autoplay/autoplay.h"
#include "game/autoplay/scenarios.h"
#include "game/scenes/register_scenes.h"
#include "game/startup/cloud_services.h"

#include <algorithm>
#include <exception>
#include <optional>

int main(int argc, char** argv) {
    engine::AppOptions options;
    std::optional<Autoplay::Options> autoplay;
    try {
        options = engine::ParseArgs(argc, argv);
        Autoplay::RegisterScenarios();
        autoplay = Autoplay::TakeOptions(options.rest);
    } catch (const std::exception& e) {
        engine::log::Error("pockettrio: {}", e.what());
        return 2;
    }
    try {
        // --gallery opens the engine's showcase scene instead of the game.
        if (std::find(options.rest.begin(), options.rest.end(), "--gallery") != options.rest.end()) {
            options.scene = engine::kGalleryScene;
        }
        engine::App app(std::move(options));
        engine::InstallSubsystems(app);
        CloudServices::Install(app);
        scenes::RegisterScenes();
        engine::RegisterGalleryScene();
        app.LoadFirstScene();
        if (autoplay) {
            Autoplay::Start(app, std::move(*autoplay));
        }
        return app.Run();
    } catch (const std::exception& e) {
        engine::log::Error("pockettrio: {}", e.what());
        return 1;
    }
}
