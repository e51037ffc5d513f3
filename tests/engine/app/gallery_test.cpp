// The gallery through the whole engine: installed subsystems, a real GL frame read back.
#include "engine/app/gallery.h"
#include "engine/app/install.h"
#include "engine/audio/audio_system.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/storage/paths.h"
#include "engine/storage/prefs.h"
#include "engine/storage/settings.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "support/devices.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        // Anything left by an earlier process with the same id is removed first.
        dir = fs::temp_directory_path() / ("pt-gallery-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // These settings are process-wide and would otherwise carry over into the next test. The
        // Apps are locals of the test bodies, so they are already gone here, and the preferences
        // are closed before their directory is deleted.
        Prefs::Close();
        Paths::SetDataDirOverride(std::nullopt);
        Paths::SetAssetsDirOverride(std::nullopt);
        Settings::Reset();
        fs::remove_all(dir);
    }
    AppOptions Options(bool headless) const {
        return AppOptions{.headless = headless, .dataDir = dir / "data", .scene = std::string(kGalleryScene)};
    }

    fs::path dir;
};

// Color without brightness, so a lit face still reads as its material.
glm::vec3 Chroma(const Color& c) {
    // Light that scales all three channels alike cancels out: (0.8, 0.4, 0.4) and the same color
    // at half brightness both give (0.5, 0.25, 0.25). Black has no sum to divide by and counts as
    // neutral grey.
    const float sum = c.r + c.g + c.b;
    return sum > 0.0f ? glm::vec3(c) / sum : glm::vec3(1.0f / 3.0f);
}

TEST_F(GalleryTest, HeadlessRunsWithEverySubsystemAndDrawsNothing) {
    // Created before the App, so that errors logged during installation and scene loading are
    // counted too.
    log::Capture capture;
    App app(Options(true));
    InstallSubsystems(app);
    EXPECT_NE(app.GetSubsystem<InputSystem>(), nullptr);
    EXPECT_NE(app.GetSubsystem<PhysicsWorld>(), nullptr);
    EXPECT_NE(app.GetSubsystem<UiSystem>(), nullptr);
    EXPECT_NE(app.GetSubsystem<AudioSystem>(), nullptr);
    ASSERT_NE(app.GetSubsystem<Renderer>(), nullptr);
    // A headless App still has a renderer, so callers need no null check, but it reports that it
    // draws no pixels.
    EXPECT_FALSE(app.GetSubsystem<Renderer>()->DrawsPixels());
    RegisterGalleryScene();
    app.LoadFirstScene();
    app.RunFrames(10);
    EXPECT_EQ(Scenes::Active().Name(), kGalleryScene);
    EXPECT_EQ(capture.Count("", log::Level::Error), 0u);
}

TEST_F(GalleryTest, ScreenshotShowsSkyShapesAndText) {
    App app(Options(false));
    // Installing the subsystems needs a GL context here, which some machines cannot provide. That
    // case goes to PT_NEEDS with the reason.
    try {
        InstallSubsystems(app);
    } catch (const std::runtime_error& e) {
        PT_NEEDS("no GL context can be made here: " << e.what());
    }
    RegisterGalleryScene();
    app.LoadFirstScene();
    app.RunFrames(5);
    auto* renderer = app.GetSubsystem<GlRenderer>();
    ASSERT_NE(renderer, nullptr);
    // The picture is taken by a rendered frame, so the order is request, one frame, then take.
    renderer->RequestCapture();
    app.Frame();
    const std::optional<Bitmap> image = renderer->TakeCapture();
    ASSERT_TRUE(image);
    const glm::vec2 size(static_cast<float>(image->width), static_cast<float>(image->height));

    // The top-left corner is open sky: a color between the horizon's and the top's.
    const glm::vec3 corner(image->ColorAt(3, 3));
    const glm::vec3 bottom(kGallerySkyBottom);
    const glm::vec3 top(kGallerySkyTop);
    // Projects the corner's color onto the line between the two sky colors; t is 0 at the bottom
    // color and 1 at the top one. The distance to that point then tells whether the color is a mix
    // of the two, whatever the proportion.
    const float t = glm::clamp(glm::dot(corner - bottom, top - bottom) / glm::dot(top - bottom, top - bottom), 0.0f, 1.0f);
    EXPECT_LT(glm::distance(corner, bottom + t * (top - bottom)), 0.03f);

    // Each shape's centre shows that shape's color, lit: nearest to it among all the shapes'.
    const Camera* camera = Scenes::FindNode("MainCamera")->GetComponent<Camera>();
    for (const GalleryShape& shape : kGalleryShapes) {
        const Node* node = Scenes::FindNode(shape.path);
        ASSERT_NE(node, nullptr) << shape.path;
        const glm::vec3 at = camera->WorldToScreen(node->WorldPosition(), size);
        const glm::vec3 seen = Chroma(image->ColorAt(static_cast<int>(at.x), static_cast<int>(at.y)));
        const GalleryShape* nearest = nullptr;
        for (const GalleryShape& other : kGalleryShapes) {
            // Comparing with all the shapes instead of using a fixed tolerance lets the light tint
            // a face, as long as its own color stays the closest.
            if (!nearest || glm::distance(seen, Chroma(other.color)) < glm::distance(seen, Chroma(nearest->color))) {
                nearest = &other;
            }
        }
        EXPECT_EQ(nearest->path, shape.path) << "at " << at.x << ", " << at.y;
    }

    // The Spanish label: coral glyphs on the white panel, neither blank nor a solid block.
    const UiRect* label = Scenes::FindNode(kGallerySpanishLabel)->GetComponent<UiRect>();
    const auto corners = label->WorldCorners();
    int ink = 0;
    int area = 0;
    // UI coordinates grow upwards and image rows downwards, so the rows are flipped and the loop
    // starts at the upper corner. With a height of 600, a label from y = 100 to 150 covers rows
    // 450 to 499.
    for (int y = static_cast<int>(size.y - corners[2].y); y < static_cast<int>(size.y - corners[0].y); ++y) {
        for (int x = static_cast<int>(corners[0].x); x < static_cast<int>(corners[2].x); ++x) {
            const Color c = image->ColorAt(x, y);
            // Coral is strong in red and weaker in green. The white panel is strong in both, so
            // the green limit keeps it out.
            ink += c.r > 0.8f && c.g < 0.7f ? 1 : 0;
            ++area;
        }
    }
    // The lower limit rules out a label with no glyphs, and the upper one a filled block in place
    // of letters.
    EXPECT_GT(ink, 300);
    EXPECT_LT(ink, area / 2);
}

}  // namespace
}  // namespace engine
