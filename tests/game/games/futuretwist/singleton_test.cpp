// The three single-instance bases: which one is the instance, and which objects survive.
#include "game/games/futuretwist/singleton.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

#include <gtest/gtest.h>

namespace {

using namespace FutureTwist;

// Each type passes itself to its base as the template argument, so every one of them has an
// instance of its own and the tests for one cannot disturb another.
class Hub final : public Singleton<Hub> {};
class First final : public PersistentSingleton<First> {};
class Newest final : public PersistentHumbleSingleton<Newest> {};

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

TEST_F(SingletonTest, ThePersistentOneIsTheFirstAndTheHumbleOneTheNewest) {
    First& first = Make<First>("First");
    // Held through Ref because this object is expected to be gone after the next frame: a Ref then
    // tests false, where a plain reference would dangle. The older humble one below is held the
    // same way.
    engine::Ref<First> second = &Make<First>("Second");
    engine::Ref<Newest> older = &Make<Newest>("Older");
    app.Frame();
    Newest& newer = Make<Newest>("Newer");
    app.Frame();
    EXPECT_EQ(First::InstanceIfAny(), &first);
    EXPECT_TRUE(first.IsEnabledInstance());
    EXPECT_FALSE(second) << "a later one destroys itself";
    EXPECT_FALSE(older) << "an older humble one is destroyed by the newer";
    EXPECT_EQ(Newest::InstanceIfAny(), &newer);
    engine::Scenes::Load("B");
    app.Frame();
    EXPECT_EQ(First::InstanceIfAny(), &first) << "both survive scene loads";
    EXPECT_EQ(Newest::InstanceIfAny(), &newer);
}

}  // namespace
