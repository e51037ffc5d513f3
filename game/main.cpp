// pockettrio: the game. Reads its flags (the engine's, see engine/core/args.h, and the game's own
// below), builds the app, loads the start-up scene and runs the frame loop until the window closes
// or --frames runs out.

#include "common/build_info.h"
#include "engine/app/gallery.h"
#include "engine/app/install.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "game/autoplay/autoplay.h"
#include "game/autoplay/scenarios.h"
#include "game/replay/replay.h"
#include "game/scenes/register_scenes.h"
#include "game/startup/cloud_services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

namespace {

// The game's own flags; a new one goes here, or the command line refuses it.
constexpr engine::ExtraFlag kGameFlags[] = {
    {"--gallery", "", "open the engine's showcase scene instead of the game"},
    {"--autoplay", "NAME", "a bot plays the scenario NAME (an unknown name lists them)"},
    {"--autoplay-skill", "X", "the bot player's skill, 0 a beginner to 1 an expert (default 0.5)"},
    {"--autoplay-shots", "DIR", "the bot's screenshots of its scenario's key moments"},
    {"--autoplay-watch", "MODE", "fail (default): a broken player-eye check fails the bot; log: logged, play goes on"},
    {"--record", "FILE", "write a replay of this game to FILE (the virtual clock paces a windowed game)"},
    {"--replay", "FILE", "play the replay FILE back (headless or in a window), from a new or empty --data-dir"},
    {"--window", "WxH", "open the window WIDTH by HEIGHT pixels (default 540x960; same as --set windowSize=WxH)"},
};

// --window WxH becomes the windowSize setting; a malformed size is refused here rather than
// opening at the default size with only a warning.
void TakeWindowFlag(engine::AppOptions& options) {
    auto& rest = options.rest;
    for (auto it = rest.begin(); it != rest.end(); ++it) {
        if (*it != "--window") continue;
        const std::string size = *std::next(it);  // the parser put the value after the flag
        int w = 0, h = 0;
        char tail = 0;
        if (std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192) {
            throw engine::UsageError("--window needs WIDTHxHEIGHT between 64 and 8192, got '" + size.substr(0, 32) + "'");
        }
        options.settings.push_back("windowSize=" + size);
        rest.erase(it, std::next(it, 2));
        return;
    }
}

bool HasEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Without a display SDL falls back to an invisible offscreen window and draws it on every core;
// someone who chose a driver (SDL_VIDEODRIVER=offscreen for screenshots) meant it.
bool DisplayAvailable() { return HasEnv("DISPLAY") || HasEnv("WAYLAND_DISPLAY") || HasEnv("SDL_VIDEODRIVER"); }

}  // namespace

int main(int argc, char** argv) {
    engine::AppOptions options;
    std::optional<Autoplay::Options> autoplay;
    Replay::Flags replay;
    try {
        options = engine::ParseArgs(argc, argv, kGameFlags);
        TakeWindowFlag(options);
        replay = Replay::TakeFlags(options.rest, options);
        Autoplay::RegisterScenarios();
        autoplay = Autoplay::TakeOptions(options.rest);
    } catch (const std::invalid_argument& e) {  // engine::UsageError, or a malformed autoplay flag
        std::fprintf(stderr, "pockettrio: %s\n%s", e.what(), engine::UsageText("pockettrio", kGameFlags).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(engine::UsageText("pockettrio", kGameFlags).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(pt::common::VersionLine("pockettrio").c_str(), stdout);
        return 0;
    }
    if (!options.headless && !DisplayAvailable()) {
        std::fputs("pockettrio: no display (DISPLAY and WAYLAND_DISPLAY are not set). Run with --headless to play "
                   "without a window, or set SDL_VIDEODRIVER=offscreen to draw without a display.\n",
                   stderr);
        return 1;
    }
    try {
        Replay::Prepare(replay, options, autoplay && options.headless,
                        std::string(pt::common::Version()) + " (" + std::string(pt::common::Build()) + ")");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pockettrio: %s\n", e.what());
        return 2;
    }
    try {
        // --gallery opens the engine's showcase scene instead of the game.
        if (std::find(options.rest.begin(), options.rest.end(), "--gallery") != options.rest.end()) {
            options.scene = engine::kGalleryScene;
        }
        options.inlineWork = options.headless;  // one seed, one game (see AppOptions::inlineWork)
        engine::App app(std::move(options));
        engine::InstallSubsystems(app);
        CloudServices::Install(app);
        scenes::RegisterScenes();
        engine::RegisterGalleryScene();
        Replay::Start(app);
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
