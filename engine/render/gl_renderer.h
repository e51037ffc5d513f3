#pragma once
// The GL renderer: an SDL window with an OpenGL 3.3 core context (or OpenGL ES 3.0 where core is
// not offered), drawing each frame's camera passes, then the UI's draw list, then presenting.
// Runs on a desktop, under Xvfb, and with SDL_VIDEODRIVER=offscreen (EGL, no display at all).
//
//   auto& renderer = app.AddSubsystem(std::make_unique<engine::GlRenderer>());
//   renderer.WriteScreenshot(app, "shot.png", 30);   // the picture of frame 30, as a PNG
//
// Main thread only. One GlRenderer per App.

#include "engine/core/event.h"
#include "engine/render/bitmap.h"
#include "engine/render/renderer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

struct GlRendererSettings {
    std::string title = "Pocket Trio";
    glm::ivec2 size{540, 960};   // window size at start-up; the player may resize it
    bool resizable = true;
    int samples = 4;             // multisampling of the window and render textures; 0: off
    bool vsync = true;
    bool preferEs = false;       // try OpenGL ES 3.0 first, as a phone would run
};

class GlRenderer final : public Renderer {
public:
    // Opens the window and its context. Throws std::runtime_error saying why when neither
    // OpenGL 3.3 core nor OpenGL ES 3.0 can be had (SDL_VIDEODRIVER=dummy, no display, ...).
    explicit GlRenderer(GlRendererSettings settings = {});
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    glm::ivec2 ScreenSize() const override;
    bool DrawsPixels() const override { return true; }
    void Render(App& app) override;
    void Shutdown(App& app) override;

    // The next Render reads its finished picture back before presenting it; TakeCapture hands it
    // over (nullopt until then).
    void RequestCapture() { _captureRequested = true; }
    std::optional<Bitmap> TakeCapture();

    // Writes the picture of frame `frame` (counted from 1) to `file` once that frame is over; with
    // `frame` 0, the last frame before the app quits. A file that cannot be written is logged and
    // makes the app's exit code 1.
    void WriteScreenshot(App& app, std::filesystem::path file, std::uint64_t frame);

    // "OpenGL 4.5 (Core Profile) Mesa ..., 4x multisampling", for the log and for tests.
    const std::string& Description() const { return _description; }

    struct Impl;

private:
    void ReadBack(glm::ivec2 size);
    void OnAfterFrame(App& app);

    std::unique_ptr<Impl> _impl;
    std::string _description;
    bool _captureRequested = false;
    std::optional<Bitmap> _capture;
    // Set by WriteScreenshot; the picture is read in Render and written after the frame.
    std::optional<std::filesystem::path> _screenshotFile;
    std::uint64_t _screenshotFrame = 0;
    bool _screenshotTaken = false;
    Subscription _afterFrame;
};

}  // namespace engine
