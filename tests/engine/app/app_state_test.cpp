// Two Apps, one after the other in one process, share nothing: what the first registered, stored
// or cached is gone when the second starts.
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/font.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/registry.h"
#include "engine/render/renderer.h"
#include "engine/storage/prefs.h"
#include "engine/storage/resources.h"
#include "engine/storage/temp_dir.h"
#include "engine/ui/canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace engine {
namespace {

// Stands for any state a module keeps per App through Local. Its destructor reports through a
// pointer, because the object itself can no longer be asked once the App is gone.
struct Tally {
    int count = 0;
    // Null unless a test sets it, so the second App's Tally writes nothing when it is destroyed.
    bool* destroyed = nullptr;
    ~Tally() {
        if (destroyed) {
            *destroyed = true;
        }
    }
};

TEST(AppStateTest, ASecondAppSeesNothingOfTheFirst) {
    testing::TempDir dir;
    // Declared outside the inner block because the first App's teardown writes to it.
    bool tallyDestroyed = false;
    {
        App first(AppOptions{.headless = true});
        Prefs::Open(dir / "prefs.json");
        Prefs::SetInt("Sound", 0);
        Resources::RegisterTemplate("Popups/OkayPopup", [](Node& parent) -> Node& { return parent.AddChild("Okay"); });
        Node& canvas = Scenes::Active().CreateNode("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<MeshRenderer>();
        first.Local<Tally>().count = 3;
        // Local returns the same object as in the line before, so the count and the pointer end up
        // in one Tally.
        first.Local<Tally>().destroyed = &tallyDestroyed;
        FontAtlas::Get();
        // Torn down with the objects still enabled and the preference unsaved.
    }
    EXPECT_TRUE(tallyDestroyed) << "an App's state goes with it";

    App second(AppOptions{.headless = true});
    EXPECT_EQ(second.Local<Tally>().count, 0);
    EXPECT_FALSE(Resources::HasTemplate("Popups/OkayPopup"));
    std::vector<Canvas*> canvases;
    Canvas::Enabled(canvases);
    EXPECT_TRUE(canvases.empty());
    EXPECT_TRUE(Registry<MeshRenderer>::Items().empty());
    // FindLocal looks without creating, so it can show that the atlas is absent.
    EXPECT_EQ(second.FindLocal<FontAtlas>(), nullptr) << "the atlas is made afresh on first use";
    // The same file is opened again. The 0 set by the first App was not saved, so the default of 1
    // comes back.
    Prefs::Open(dir / "prefs.json");
    EXPECT_EQ(Prefs::GetInt("Sound", 1), 1) << "an unsaved change of the first App stays with it";
}

TEST(AppStateTest, SubsystemsAreFoundByTheirTypeOrABaseAndAgainAfterAnAddition) {
    App app(AppOptions{.headless = true});
    // Asked before the renderer is added on purpose: a lookup that cached this null would make the
    // next check fail.
    EXPECT_EQ(app.GetSubsystem<Renderer>(), nullptr);
    auto& renderer = app.AddSubsystem(std::make_unique<NullRenderer>());
    EXPECT_EQ(app.GetSubsystem<Renderer>(), &renderer) << "a miss is not remembered past an addition";
    EXPECT_EQ(app.GetSubsystem<NullRenderer>(), &renderer);
}

}  // namespace
}  // namespace engine
