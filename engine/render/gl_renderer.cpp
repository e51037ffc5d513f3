/*
 * Opens an SDL window with a GL context and draws the frames into it. The constructor walks a list
 * of dialect and sample-count attempts until one gives a working context, then creates the
 * textures and the two drawers on it. Render builds a RenderFrame, uploads it once, draws its
 * camera passes and then the UI, and swaps. A requested picture is read back just before the swap
 * into _capture, where TakeCapture or the after-frame handler picks it up. Impl holds what depends
 * on the context and tears it down in the required order.
 */
#include "engine/render/gl_renderer.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/gl_api.h"
#include "engine/render/gl_scene_drawer.h"
#include "engine/render/gl_textures.h"
#include "engine/render/gl_ui_drawer.h"
#include "engine/render/render_frame.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {
std::uint32_t g_nextContext = 1;

struct Attempt {
    GlDialect dialect;
    int samples;
};

// SDL reads these attributes when the window and the context are created, so they must be set
// before both. The reset drops what an earlier attempt left. Zero samples turns the multisample
// buffer off as well.
void SetAttributes(const Attempt& a) {
    SDL_GL_ResetAttributes();
    const bool es = a.dialect == GlDialect::Es30;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);
}

const char* GlText(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(gl::GetString(name));
    return s ? s : "?";
}
}  // namespace

struct GlRenderer::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::uint32_t contextId = 0;
    GlDialect dialect = GlDialect::Core33;
    std::unique_ptr<GlTextures> textures;
    std::unique_ptr<GlSceneDrawer> scene;
    std::unique_ptr<GlUiDrawer> ui;
    FrameBuilder builder;
    RenderFrame frame;
    bool reportedError = false;

    ~Impl() {
        if (context) {
            // The drawers hold GL objects, so they go while the context is current and still
            // exists. Left to the member destructors, they would be destroyed after this body,
            // when the context is gone.
            SDL_GL_MakeCurrent(window, context);
            ui.reset();
            scene.reset();
            textures.reset();
            SDL_GL_DeleteContext(context);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
    }
};

GlRenderer::GlRenderer(GlRendererSettings settings) : _impl(std::make_unique<Impl>()) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(fmt::format("Cannot start SDL video: {}", SDL_GetError()));
    }
    Impl& m = *_impl;
    std::string errors;
    const int samples = std::max(0, settings.samples);
    const GlDialect first = settings.preferEs ? GlDialect::Es30 : GlDialect::Core33;
    const GlDialect second = settings.preferEs ? GlDialect::Core33 : GlDialect::Es30;
    // With 4 samples and preferEs off this tries core 4x, core 0x, ES 4x, ES 0x. With 0 samples
    // the second and fourth entries repeat the ones before them, and the loop skips them.
    const Attempt attempts[] = {{first, samples}, {first, 0}, {second, samples}, {second, 0}};
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (settings.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    for (const Attempt& a : attempts) {
        if (a.samples == 0 && samples == 0 && &a != &attempts[0] && &a != &attempts[2]) {
            continue;  // the same attempt again
        }
        SetAttributes(a);
        // The window is made anew for each attempt because its pixel format is chosen at creation
        // from the attributes.
        m.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    settings.size.x, settings.size.y, flags);
        if (m.window) {
            m.context = SDL_GL_CreateContext(m.window);
        }
        const char* missing = nullptr;
        if (m.context && SDL_GL_MakeCurrent(m.window, m.context) == 0 && (missing = gl::Load()) == nullptr) {
            m.dialect = a.dialect;
            break;
        }
        errors += fmt::format("{}{} with {}x samples: {}", errors.empty() ? "" : "; ",
                              a.dialect == GlDialect::Es30 ? "OpenGL ES 3.0" : "OpenGL 3.3 core", a.samples,
                              missing ? fmt::format("{} is missing", missing) : std::string(SDL_GetError()));
        if (m.context) {
            SDL_GL_DeleteContext(m.context);
            m.context = nullptr;
        }
        if (m.window) {
            SDL_DestroyWindow(m.window);
            m.window = nullptr;
        }
    }
    if (!m.context) {
        _impl.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(fmt::format("Cannot open a window with OpenGL (video driver {}): {}",
                                             SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none", errors));
    }
    // An interval of -1 asks for adaptive vsync, which shows a late frame at once; where that is
    // refused, plain vsync is used.
    if (settings.vsync && SDL_GL_SetSwapInterval(-1) != 0) {
        SDL_GL_SetSwapInterval(1);
    } else if (!settings.vsync) {
        SDL_GL_SetSwapInterval(0);
    }
    GLint maxSamples = 0;
    gl::GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    GLint windowSamples = 0;
    gl::GetIntegerv(GL_SAMPLES, &windowSamples);
    const int targetSamples = std::min(samples, static_cast<int>(maxSamples));
    m.contextId = g_nextContext++;
    try {
        m.textures = std::make_unique<GlTextures>(m.contextId, targetSamples);
        m.scene = std::make_unique<GlSceneDrawer>(m.dialect);
        m.ui = std::make_unique<GlUiDrawer>(m.dialect);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the video subsystem started above
        // has to be released here, after the window and context.
        _impl.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw;
    }
    // ES names itself in its version string ("OpenGL ES 3.2 Mesa ..."); desktop GL does not.
    _description = fmt::format("{}{} ({}, {}), {}x multisampling, render textures {}x",
                               m.dialect == GlDialect::Es30 ? "" : "OpenGL ", GlText(GL_VERSION),
                               GlText(GL_RENDERER), SDL_GetCurrentVideoDriver(), windowSamples, targetSamples);
    const glm::ivec2 size = ScreenSize();
    log::Info("[Render] {}x{} window: {}", size.x, size.y, _description);
}

GlRenderer::~GlRenderer() {
    if (_impl) {
        _impl.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

glm::ivec2 GlRenderer::ScreenSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(_impl->window, &w, &h);
    return {w, h};
}

void GlRenderer::Render(App& app) {
    Impl& m = *_impl;
    _stats = FrameStats{};
    const glm::ivec2 size = ScreenSize();
    // The picture is asked for from frame _screenshotFrame on, or earlier if the app is quitting;
    // with 0 only the quit counts. A request made while the window has no area stays set for a
    // later Render.
    if (_screenshotFile && !_screenshotTaken &&
        ((_screenshotFrame != 0 && Time::FrameCount() >= _screenshotFrame) || app.QuitRequested())) {
        _captureRequested = true;
    }
    if (size.x <= 0 || size.y <= 0) {
        _ui.Clear();  // minimised: nothing to draw on
        return;
    }
    SDL_GL_MakeCurrent(m.window, m.context);
    m.textures->CollectGarbage();
    m.builder.Build(m.frame, size);
    m.scene->Upload(m.frame);

    // Alpha has its own factors so that it adds up as coverage: a source of 0.5 over an opaque 1.0
    // gives 0.5 + 1.0 * 0.5 = 1.0. With the color factors it would be 0.25 + 0.5 = 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // glClear obeys the color and depth masks, so both are opened before the clear below.
    gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::DepthMask(GL_TRUE);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, size.x, size.y);
    gl::ClearColor(0.12f, 0.12f, 0.16f, 1.0f);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const CameraPass& pass : m.frame.passes) {
        if (pass.target) {
            m.textures->BeginTarget(*pass.target);
            m.scene->Draw(m.frame, pass, *m.textures, _stats);
            m.textures->EndTarget(*pass.target);
        } else {
            gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
            m.scene->Draw(m.frame, pass, *m.textures, _stats);
        }
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    m.ui->Draw(_ui, size, *m.textures, _stats);
    // Read before the swap, since the back buffer's contents are undefined afterwards.
    if (_captureRequested) {
        ReadBack(size);
    }
    SDL_GL_SwapWindow(m.window);
    _ui.Clear();
    // Once per run: a GL error means a bug of ours, and repeating it every frame helps nobody.
    if (const GLenum error = gl::GetError(); error != GL_NO_ERROR && !m.reportedError) {
        m.reportedError = true;
        log::Error("[Render] OpenGL reported error 0x{:x} during frame {}", error, Time::FrameCount());
    }
}

void GlRenderer::ReadBack(glm::ivec2 size) {
    _captureRequested = false;
    Bitmap image{.width = size.x, .height = size.y,
                .pixels = std::vector<std::uint32_t>(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y))};
    // RGBA pixels take 4 bytes, so rows aligned to 4 have no padding and fill the vector exactly.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl::ReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // GL's rows run bottom first; text blending leaves alpha below 1 where nothing opaque was drawn.
    const auto w = static_cast<std::size_t>(size.x);
    // Swaps row y with its mirror: for a height of 5, rows 0 and 4, then 1 and 3, while row 2
    // stays. Going past the middle would undo the flip.
    for (int y = 0; y < size.y / 2; ++y) {
        std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(y * w),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * w),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>((size.y - 1 - y) * w));
    }
    for (std::uint32_t& p : image.pixels) {
        p |= 0xff000000u;
    }
    _capture = std::move(image);
}

std::optional<Bitmap> GlRenderer::TakeCapture() {
    std::optional<Bitmap> out;
    // Swapping leaves _capture empty; moving from it would leave an optional that still holds a
    // value.
    out.swap(_capture);
    return out;
}

void GlRenderer::WriteScreenshot(App& app, std::filesystem::path file, std::uint64_t frame) {
    _screenshotFile = std::move(file);
    _screenshotFrame = frame;
    _screenshotTaken = false;
    // The handler refers to this renderer and to app without owning them, so both must outlive the
    // subscription.
    _afterFrame = app.OnAfterFrame().Add([this, &app] { OnAfterFrame(app); });
}

void GlRenderer::OnAfterFrame(App& app) {
    if (!_screenshotFile || _screenshotTaken || !_capture) {
        return;
    }
    // Set before writing, so that a failed write is reported once and not tried again after a
    // later frame.
    _screenshotTaken = true;
    const std::optional<Bitmap> image = TakeCapture();
    try {
        WritePng(*_screenshotFile, *image);
        log::Info("[Render] Screenshot of frame {} ({}x{}) written to {}", Time::FrameCount(), image->width,
                  image->height, _screenshotFile->string());
    } catch (const std::exception& e) {
        log::Error("[Render] {}", e.what());
        app.Quit(1);
    }
}

void GlRenderer::Shutdown(App& /*app*/) {
    if (_impl && _impl->context) {
        SDL_GL_MakeCurrent(_impl->window, _impl->context);
        _impl->textures->CollectGarbage();
    }
}

}  // namespace engine
