// Draws real frames through GL (offscreen EGL in tests) and reads them back.
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light_environment.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "support/devices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Channels within `tolerance` of 0..255 values.
::testing::AssertionResult Near(const Bitmap& image, int x, int y, std::uint32_t rgb, int tolerance = 3) {
    const std::uint32_t p = image.At(x, y);
    // Bitmap pixels hold red in the low byte while the expected value has it on top, so the shifts
    // run in opposite directions: 0 pairs with 16, 8 with 8 and 16 with 0. The expected 0x336699
    // therefore matches a pixel of 0xff996633. Alpha is not compared.
    for (int shift : {0, 8, 16}) {
        const int got = static_cast<int>((p >> shift) & 0xff);
        const int want = static_cast<int>((rgb >> (16 - shift)) & 0xff);
        if (std::abs(got - want) > tolerance) {
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << (p & 0xffffff)
                                                 << " (BGR), wanted " << rgb << " (RGB)";
        }
    }
    return ::testing::AssertionSuccess();
}

// Makes the renderer, or says why there is no GL here at all.
std::string MakeRenderer(App& app, GlRenderer*& out) {
    // An empty result means success. On failure the exception's text comes back and the out
    // pointer is left as it was.
    try {
        // The app takes ownership through the unique_ptr, so the pointer handed out is good only
        // as long as the app lives.
        out = &app.AddSubsystem(std::make_unique<GlRenderer>(GlRendererSettings{.size = {160, 120}, .vsync = false}));
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

// A macro because it declares the renderer variable in the test itself and PT_NEEDS has to act
// from the test body. It expands to two statements, so it cannot be the sole body of an if.
#define PT_NEED_GL(app, renderer)                                                  \
    GlRenderer* renderer = nullptr;                                                \
    if (const std::string why = MakeRenderer(app, renderer); !why.empty()) {       \
        PT_NEEDS("no GL context can be made here: " << why);                       \
    }

class GlRendererTest : public ::testing::Test {
protected:
    App app{AppOptions{}};
    Scene& scene = Scenes::Active();

    Camera& AddCamera(CameraSettings settings) { return scene.CreateNode("camera").AddComponent<Camera>(settings); }
    MeshRenderer& AddMesh(Primitive p, const Material& m, glm::vec3 at, glm::vec3 scale) {
        Node& node = scene.CreateNode("mesh");
        node.SetLocalPosition(at);
        node.SetLocalScale(scale);
        return node.AddComponent<MeshRenderer>(p, m);
    }
    // The capture must be requested before the frame is drawn and collected after it. Anything a
    // test wants to see has to be in the scene or the UI list before this call.
    Bitmap Frame(GlRenderer& renderer) {
        renderer.RequestCapture();
        app.Frame();
        std::optional<Bitmap> image = renderer.TakeCapture();
        // ASSERT macros return void and cannot be used in a function with a result, so a missing
        // capture is recorded here and an empty bitmap is returned.
        EXPECT_TRUE(image.has_value());
        return image ? std::move(*image) : Bitmap{};
    }
};

TEST_F(GlRendererTest, ClearsDrawsOpaqueThenBlendsTransparentOverIt) {
    PT_NEED_GL(app, renderer);
    AddCamera({.clear = ClearMode::SolidColor, .clearColor = Rgb(0x336699)});
    AddMesh(Primitive::Box, {.color = Rgb(0xff8000), .unlit = true}, {0, 0, 5}, {2, 2, 2});
    // Half-transparent white over the box's right half, nearer the camera.
    AddMesh(Primitive::Quad, {.color = Rgb(0xffffff, 0.5f), .unlit = true}, {1, 0, 3}, {2, 4, 1});

    const Bitmap image = Frame(*renderer);
    ASSERT_EQ(image.width, 160);
    ASSERT_EQ(image.height, 120);
    EXPECT_TRUE(Near(image, 2, 2, 0x336699));
    // The quad spans x 0 to 2, so its left edge falls on the middle column, 80, whatever the field
    // of view. Column 70 shows the box alone and column 95 both.
    EXPECT_TRUE(Near(image, 70, 60, 0xff8000)) << "the box, left of the quad";
    // Half of each channel plus half of white: ff stays ff, 80 becomes about bf and 00 about 80.
    // The wider tolerance absorbs rounding in the blend.
    EXPECT_TRUE(Near(image, 95, 60, 0xffbf80, 4)) << "box seen through the quad: half way to white";
    const FrameStats& stats = renderer->LastFrameStats();
    EXPECT_EQ(stats.meshBatches, 2u);
    EXPECT_EQ(stats.meshInstances, 2u);
}

TEST_F(GlRendererTest, OrthographicCameraDrawsMeshesAndSpritesAtTheirWorldSize) {
    PT_NEED_GL(app, renderer);
    // Half the view's height is 5 units: 12 pixels per unit on a 120-pixel-high window.
    AddCamera({.projection = Projection::Orthographic, .orthographicSize = 5.0f, .clear = ClearMode::SolidColor,
               .clearColor = Rgb(0x000000)});
    // The depth of 50, against 10 for the sprite, must make no difference to the size on screen
    // under this projection.
    AddMesh(Primitive::Box, {.color = Rgb(0xffffff), .unlit = true}, {2.5f, 0, 50}, glm::vec3(1.0f));
    auto texture = std::make_shared<Texture>(2, 1);
    texture->Pixels()[0] = 0xff0000ffu;  // red, then green
    texture->Pixels()[1] = 0xff00ff00u;
    // Smoothing would mix red and green across the sprite; without it the two halves are flat
    // colors that can be checked exactly.
    texture->smooth = false;
    Node& node = scene.CreateNode("sprite");
    node.SetLocalPosition({-3.0f, 0.0f, 10.0f});
    auto& sprite = node.AddComponent<SpriteRenderer>();
    sprite.sprite = Sprite::FromTexture(texture);
    sprite.size = {2.0f, 1.0f};

    const Bitmap image = Frame(*renderer);
    EXPECT_TRUE(Near(image, 110, 60, 0xffffff)) << "inside the box (x 2..3 units: pixels 104..116)";
    EXPECT_TRUE(Near(image, 100, 60, 0x000000));
    // The sprite is centred on x = -3 and 2 units wide, so it covers pixels 80 - 48 = 32 to 80 -
    // 24 = 56. The texels meet at 44, and columns 38 and 50 are the middles of the halves.
    EXPECT_TRUE(Near(image, 38, 60, 0xff0000)) << "the sprite's left texel (x -4..-3)";
    EXPECT_TRUE(Near(image, 50, 60, 0x00ff00)) << "its right texel (x -3..-2)";
}

TEST_F(GlRendererTest, SunLightsFacesByTheirTurnTowardsIt) {
    PT_NEED_GL(app, renderer);
    AddCamera({.clear = ClearMode::SolidColor, .clearColor = Rgb(0x000000)});
    // Sky and ground ambient are equal, so the ambient share does not depend on which way a face
    // points and any difference between the boxes comes from the sun.
    scene.CreateNode("light").AddComponent<LightEnvironment>(
        LightSettings{.sunDirection = {0, 0, 1}, .sunColor = Rgb(0xffffff), .sunIntensity = 0.5f,
                      .skyAmbient = Rgb(0xffffff), .groundAmbient = Rgb(0xffffff), .ambientIntensity = 0.3f});
    // A box turned 45 degrees shows two faces; the sun shines from behind the camera.
    AddMesh(Primitive::Box, {.color = Rgb(0xffffff)}, {-1.5f, 0, 6}, glm::vec3(1.4f)).GetNode().SetLocalEulerAngles({0, 45, 0});
    AddMesh(Primitive::Box, {.color = Rgb(0xffffff)}, {1.5f, 0, 6}, glm::vec3(1.4f));

    const Bitmap image = Frame(*renderer);
    const Color angled = image.ColorAt(40, 60);
    const Color square = image.ColorAt(116, 60);  // this box's face looks straight at the sun
    // With a cosine falloff the square face gets 0.3 + 0.5 = 0.8 and the turned one about 0.3 +
    // 0.5 * 0.71 = 0.65. The test asks only for a clear gap, not for these exact values.
    EXPECT_GT(square.r, angled.r + 0.05f);
    // Ambient alone would give 0.3, so passing 0.35 shows that the sun still reaches the turned
    // face.
    EXPECT_GT(angled.r, 0.35f) << "ambient plus a share of the sun";
    EXPECT_TRUE(Near(image, 2, 118, 0x000000));
}

TEST_F(GlRendererTest, UiShowsARenderTextureAndHonoursClipRectangles) {
    PT_NEED_GL(app, renderer);
    // The UI list is given a plain pointer to this texture, so the shared_ptr here has to outlive
    // the frame.
    auto picture = std::make_shared<RenderTexture>(32, 32);
    AddCamera({.clear = ClearMode::SolidColor, .clearColor = Rgb(0x101010)});
    Camera& pictureCamera = AddCamera({.clear = ClearMode::SolidColor, .clearColor = Rgb(0x20c040)});
    pictureCamera.SetTarget(picture);

    DrawList& ui = renderer->UiDrawList();
    // The picture in the left half; a white quad over everything clipped to the top-right quarter.
    ui.AddRect({0, 0}, {80, 120}, {0, 1, 1, 0}, PackColor(Color(1.0f)), picture.get());
    // The atlas has a white spot, so a plain colored rectangle can be drawn through the same
    // textured path as glyphs.
    const FontAtlas& atlas = FontAtlas::Get();
    // The clip is x, y, width and height with y upwards: it starts at (80, 60) and reaches (160,
    // 120). The captured image counts rows from the top, so this is its rows 0 to 59.
    ui.AddRect({0, 0}, {160, 120}, atlas.WhiteUv(), PackColor(Color(1.0f)), atlas.AtlasTexture().get(), {80, 60, 80, 60});

    const Bitmap image = Frame(*renderer);
    EXPECT_TRUE(Near(image, 40, 60, 0x20c040));
    EXPECT_TRUE(Near(image, 120, 30, 0xffffff)) << "inside the clip (top-right, y down here)";
    EXPECT_TRUE(Near(image, 120, 90, 0x101010)) << "outside the clip";
    // The two rectangles differ in both texture and clip, so they cannot merge into one command.
    EXPECT_EQ(renderer->LastFrameStats().uiCommands, 2u);
    EXPECT_TRUE(ui.Commands().empty()) << "the list is used up by the frame";
}

TEST_F(GlRendererTest, ScreenshotOfTheLastFrameIsWrittenAsPng) {
    const fs::path file = fs::temp_directory_path() / ("pt-shot-" + std::to_string(::getpid()) + ".png");
    PT_NEED_GL(app, renderer);
    AddCamera({.clear = ClearMode::SolidColor, .clearColor = Rgb(0xc06030)});
    // The last argument counts frames: nothing may be on disk after two, and the file must be
    // complete once the third has run.
    renderer->WriteScreenshot(app, file, 3);
    app.RunFrames(2);
    EXPECT_FALSE(fs::exists(file));
    app.RunFrames(1);
    ASSERT_TRUE(fs::exists(file));
    const Bitmap image = ReadBitmap(file);
    fs::remove(file);
    EXPECT_EQ(image.width, 160);
    EXPECT_TRUE(Near(image, 80, 60, 0xc06030));
    // The top byte is alpha; the saved picture has to be fully opaque.
    EXPECT_EQ(image.At(0, 0) >> 24, 0xffu);
}

TEST_F(GlRendererTest, AScreenshotThatCannotBeWrittenEndsTheRunWithCodeOne) {
    PT_NEED_GL(app, renderer);
    AddCamera({});
    renderer->WriteScreenshot(app, fs::temp_directory_path() / "pt-no-such-folder" / "shot.png", 1);
    // The folder does not exist, so the write on the first frame fails. The error must come out as
    // the exit code of Run, not as an exception or an endless loop.
    EXPECT_EQ(app.Run(), 1);
}

// The shaders are written for both dialects; a phone would run the ES one.
TEST(GlRendererEsTest, TheSameFrameDrawsOnOpenGlEs) {
    // Built by hand instead of through the fixture, because this renderer needs its own settings.
    App app{AppOptions{}};
    GlRenderer* renderer = nullptr;
    try {
        renderer = &app.AddSubsystem(
            std::make_unique<GlRenderer>(GlRendererSettings{.size = {64, 64}, .vsync = false, .preferEs = true}));
    } catch (const std::exception& e) {
        PT_NEEDS("no GL context can be made here: " << e.what());
    }
    // Asking for ES is only a preference and the driver may still provide desktop GL. Without this
    // check the test could pass without touching the ES shaders.
    if (renderer->Description().find("OpenGL ES") == std::string::npos) {
        PT_NEEDS("this driver offers no OpenGL ES 3.0: " << renderer->Description());
    }
    Scene& scene = Scenes::Active();
    // Top and bottom of the sky are the same blue, so the gradient is flat and a corner pixel has
    // a known color.
    scene.CreateNode("camera").AddComponent<Camera>(CameraSettings{.skyTop = Rgb(0x0000ff), .skyBottom = Rgb(0x0000ff)});
    Node& box = scene.CreateNode("box");
    box.SetLocalPosition({0, 0, 4});
    box.AddComponent<MeshRenderer>(Primitive::Box, Material{.color = Rgb(0xff0000), .unlit = true});
    renderer->RequestCapture();
    app.Frame();
    const std::optional<Bitmap> image = renderer->TakeCapture();
    ASSERT_TRUE(image);
    EXPECT_TRUE(Near(*image, 32, 32, 0xff0000));
    EXPECT_TRUE(Near(*image, 1, 1, 0x0000ff)) << "the sky";
}

// The text atlas outlives every App; a later renderer, with its own context, must upload it
// again rather than draw with the names of a context that is gone.
TEST(GlRendererContextTest, TextStillDrawsInALaterApp) {
    std::vector<std::uint32_t> first;
    for (int round = 0; round < 2; ++round) {
        // Declared inside the loop so that the app, its renderer and its GL context are gone
        // before the next round makes new ones, while the atlas object carries on.
        App app{AppOptions{}};
        PT_NEED_GL(app, renderer);
        Scenes::Active().CreateNode("camera").AddComponent<Camera>(
            CameraSettings{.clear = ClearMode::SolidColor, .clearColor = Rgb(0xffffff)});
        // Black text on a white background makes glyph coverage countable afterwards. It is queued
        // before the frame, since drawing uses up the list.
        FontAtlas::Get().Draw(renderer->UiDrawList(), "¡Año!", {.face = FontFace::Bold, .pixelSize = 40}, {0, 0},
                              {160, 120}, PackColor(Rgb(0x000000)), DrawList::kNoClip);
        renderer->RequestCapture();
        app.Frame();
        const std::optional<Bitmap> image = renderer->TakeCapture();
        ASSERT_TRUE(image);
        // The low byte is red, and in a black and white picture one channel is enough to tell text
        // from background.
        const auto dark = std::count_if(image->pixels.begin(), image->pixels.end(), [](std::uint32_t p) { return (p & 0xff) < 100; });
        EXPECT_GT(dark, 200) << "round " << round;
        // The first round becomes the reference. The second draws the same text at the same place,
        // so all its pixels must match exactly; a dark pixel count alone would also accept filled
        // boxes.
        if (round == 0) {
            first = image->pixels;
        } else {
            // Glyph shapes, not the solid boxes a stale texture name would leave.
            EXPECT_TRUE(image->pixels == first);
        }
    }
}

}  // namespace
}  // namespace engine
