#include "engine/app/install.h"

#include "engine/app/storage_setup.h"
#include "engine/audio/audio_system.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/renderer.h"
#include "engine/storage/settings.h"
#include "engine/ui/ui_system.h"

#include <cstdio>
#include <memory>
#include <string>

namespace engine {

namespace {
// "safeArea" = "x,y,width,height" in pixels from the top-left: a notch or rounded corners to keep
// the UI clear of, for trying layouts on a desktop.
// "windowSize" = "WIDTHxHEIGHT": the window's size at start-up, 540x960 unless set.
GlRendererSettings WindowSettings() {
    GlRendererSettings settings;
    const std::string value = Settings::GetString("windowSize");
    if (value.empty()) {
        return settings;
    }
    int w = 0, h = 0;
    char tail = 0;
    // The trailing %c catches leftover text: "800x600" converts 2 fields and passes, "800x600px"
    // converts 3 and "800" only 1, so both fail.
    if (std::sscanf(value.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192) {
        log::Warning("[Render] Setting windowSize needs WIDTHxHEIGHT between 64 and 8192: opening at 540x960");
        return settings;
    }
    settings.size = {w, h};
    return settings;
}

void ApplySafeArea(Renderer& renderer) {
    const std::string value = Settings::GetString("safeArea");
    if (value.empty()) {
        return;
    }
    float x = 0, y = 0, w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(value.c_str(), "%f,%f,%f,%f%c", &x, &y, &w, &h, &tail) != 4 || w <= 0 || h <= 0) {
        log::Warning("[Render] Setting safeArea needs x,y,width,height with a positive size: using the whole screen");
        return;
    }
    renderer.SetSafeAreaOverride(glm::vec4(x, y, w, h));
}
}  // namespace

void InstallSubsystems(App& app) {
    InstallStorage(app);
    const AppOptions& options = app.Options();
    const bool headless = options.headless;
    app.AddSubsystem(std::make_unique<InputSystem>(!headless));
    app.AddSubsystem(std::make_unique<PhysicsWorld>());
    app.AddSubsystem(std::make_unique<UiSystem>());
    app.AddSubsystem(std::make_unique<AudioSystem>(headless));
    Renderer* renderer = nullptr;
    if (headless) {
        // The virtual screen has the window's size, so a headless run lays out (and a bot taps) a
        // landscape screen as a window of that size shows it.
        renderer = &app.AddSubsystem(std::make_unique<NullRenderer>(WindowSettings().size));
        if (options.screenshot) {
            log::Warning("[Render] --screenshot needs a window; a headless run draws nothing, so none is written");
        }
    } else {
        auto& gl = app.AddSubsystem(std::make_unique<GlRenderer>(WindowSettings()));
        if (options.screenshot) {
            gl.WriteScreenshot(app, *options.screenshot, options.frames);
        }
        renderer = &gl;
    }
    ApplySafeArea(*renderer);
}

}  // namespace engine
