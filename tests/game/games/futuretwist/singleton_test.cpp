// The single-instance base: which object is the instance, found or made, one per scene.
#include "game/games/futuretwist/singleton.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

#include <gtest/gtest.h>

namespace {

using namespace FutureTwist;

class Hub final : public Singleton<Hub> {};

class SingletonTest : public ::testing::Test {
protected:
    // The app member is fully constructed before this body runs, so both scenes are registered on
    // a live app. A is loaded first; B exists only to be switched to.
    SingletonTest() {
        engine::Scenes::Register("A", 0, [](engine::Scene&) {});
        engine::Scenes::Register("B", 1, [](engine::Scene&) {});
        app.LoadFirstScene();
    }
    template <typename T>
    T& Make(const char* name) {
        // A fresh node per call, so two components of the same type never share one and each can
        // be destroyed by itself.
        return engine::Scenes::Active().CreateNode(name).AddComponent<T>();
    }
    engine::App app{engine::AppOptions{.headless = true}};
};

TEST_F(SingletonTest, ASceneObjectIsFoundOrMadeAndTheNewestAwakeOneTakesOver) {
    EXPECT_EQ(Hub::InstanceIfAny(), nullptr);
    Hub& made = Hub::Instance();  // none in the scene: one is made
    EXPECT_EQ(Hub::InstanceIfAny(), &made);
    Hub& later = Make<Hub>("Later");
    EXPECT_EQ(&Hub::Instance(), &later);
    engine::Scenes::Load("B");
    app.Frame();
    EXPECT_EQ(Hub::InstanceIfAny(), nullptr) << "each scene brings its own";
}

}  // namespace
