// Floating "+N" texts (the float's rise and fade, the ring of labels reusing its first one) and the
// trigger wrapper forwarding contacts of its collider.
#include "game/utils/floating_text.h"
#include "game/utils/floating_text_controller.h"
#include "game/utils/trigger_collider_wrapper.h"

#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/label.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Utils::FloatingText;
using Utils::FloatingTextController;

class FloatingTextTest : public ::testing::Test {
protected:
    engine::App app{engine::AppOptions{.headless = true}};
    // Needs the active scene, which app sets up, so app has to stay declared above it.
    engine::Node& target = engine::Scenes::Active().CreateNode("Character");
    std::vector<engine::Label*> labels;
    std::vector<engine::Ref<FloatingText>> texts;

    // Each text is a holder node with a label node inside. The holder is placed at the target and
    // the label moves within it. labels and texts share their indices, and their order is the
    // order of the ring. Call it once per test, since both lists are only appended to.
    FloatingTextController& Controller(int count) {
        engine::Node& layer = engine::Scenes::Active().CreateNode("Texts");
        for (int i = 0; i < count; ++i) {
            engine::Node& holder = layer.AddChild("Text" + std::to_string(i));
            engine::Node& labelNode = holder.AddChild("Label");
            engine::Label& label = labelNode.AddComponent<engine::Label>();
            labels.push_back(&label);
            texts.emplace_back(holder.AddComponent<FloatingText>(label, labelNode));
        }
        return layer.AddComponent<FloatingTextController>(target, texts);
    }
    // The label's offset inside its holder, so the target's position does not enter into it.
    static float RiseOf(const engine::Label& label) { return label.GetNode().LocalPosition().y; }
};

TEST_F(FloatingTextTest, ATextRisesAndFadesThenHides) {
    FloatingTextController& controller = Controller(1);
    app.RunFrames(1);
    EXPECT_FALSE(labels[0]->Enabled()) << "idle labels are hidden";
    target.SetLocalPosition({3.0f, 4.0f, 0.0f});
    controller.ShowFloatingText(25);
    EXPECT_EQ(labels[0]->Text(), "+25");
    EXPECT_TRUE(labels[0]->Enabled());
    EXPECT_EQ(texts[0]->GetNode().LocalPosition(), glm::vec3(3.0f, 4.0f, 0.0f)) << "placed at the target";
    // Half of the time gives half of the way, 50 units, and half of the opacity.
    app.RunFrames(15);  // a quarter second of the half-second float
    EXPECT_NEAR(RiseOf(*labels[0]), 50.0f, 0.5f);
    EXPECT_NEAR(labels[0]->GetColor().a, 0.5f, 0.01f);
    // 31 frames are 0.517 s, just past the end of the float.
    app.RunFrames(16);
    EXPECT_FALSE(labels[0]->Enabled());
    EXPECT_FALSE(texts[0]->IsFloating());
}

TEST_F(FloatingTextTest, TheFourthTextOfThreeLabelsRestartsTheFirstLabel) {
    FloatingTextController& controller = Controller(3);
    app.RunFrames(1);
    // Three frames apart, the first text has floated 9 of its 30 frames when the loop ends. All
    // three labels are still busy, and the fourth text has to take one over.
    for (int points = 1; points <= 3; ++points) {
        controller.ShowFloatingText(points);
        app.RunFrames(3);
    }
    const float secondRise = RiseOf(*labels[1]);
    controller.ShowFloatingText(4);
    EXPECT_EQ(labels[0]->Text(), "+4");
    // Exactly 0, as no frame has run since the label was taken over.
    EXPECT_EQ(RiseOf(*labels[0]), 0.0f) << "its float starts again";
    EXPECT_EQ(labels[1]->Text(), "+2");
    app.RunFrames(1);
    EXPECT_GT(RiseOf(*labels[1]), secondRise) << "the others float on";
    controller.ShowFloatingText(5);
    EXPECT_EQ(labels[1]->Text(), "+5") << "the ring goes on in list order";
}

// Texts shown a frame or two apart would print over each other: each older one stands a line above
// the next, however the target moved, for as long as they float.
TEST_F(FloatingTextTest, TextsShownInQuickSuccessionStackALineApart) {
    FloatingTextController& controller = Controller(4);
    // The line height is read from the text below, so all labels get the same font size first.
    for (engine::Label* label : labels) label->SetFontSize(60.0f);
    app.RunFrames(1);
    const float line = texts[0]->LineHeight();
    ASSERT_GT(line, 0.0f);
    struct Show {
        float targetY;
        int framesAfter;
    };
    // The moves of the target work for and against the stacking: from -30 to 20 the newest text
    // would start 50 units higher than the one before it. The last show runs no frame after it, so
    // the spacing has to hold at once.
    for (const Show show : {Show{0.0f, 1}, Show{0.0f, 2}, Show{-30.0f, 1}, Show{20.0f, 0}}) {
        target.SetLocalPosition({0.0f, show.targetY, 0.0f});
        controller.ShowFloatingText(1);
        app.RunFrames(static_cast<std::uint64_t>(show.framesAfter));
    }
    // At the last check the oldest text is 13 frames old, well within its 30-frame float, so all
    // four still count.
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame);
        // Four texts on four labels use each label once, so a lower index is an older text, which
        // must stand higher. The 0.01 allows for float rounding.
        for (int newer = 1; newer < 4; ++newer) {
            EXPECT_GE(texts[newer - 1]->Height() - texts[newer]->Height(), line - 0.01f) << "text " << newer - 1;
        }
        app.RunFrames(1);
    }
}

TEST(TriggerColliderWrapperTest, MakesItsColliderATriggerAndForwardsEveryContact) {
    engine::App app{engine::AppOptions{.headless = true}};
    app.AddSubsystem(std::make_unique<engine::PhysicsWorld>());
    engine::Node& pickup = engine::Scenes::Active().CreateNode("Pickup");
    // Added as an ordinary collider; only the wrapper turns it into a trigger, which is checked
    // after the first frames.
    engine::Collider& volume = pickup.AddComponent<engine::Collider>(engine::BoxColliderDef{});
    auto& wrapper = pickup.AddComponent<Utils::TriggerColliderWrapper>();
    engine::Node& runner = engine::Scenes::Active().CreateNode("Runner");
    // The sphere ends at x = -2.5 here, clear of the volume at the origin. Moved to -0.5 it
    // reaches x = 0 and overlaps it. The body is kinematic, so it stays where the test puts it.
    runner.SetLocalPosition({-3.0f, 0.0f, 0.0f});
    runner.AddComponent<engine::RigidBody>(engine::RigidBodyDef{.kinematic = true});
    runner.AddComponent<engine::Collider>(engine::SphereColliderDef{.radius = 0.5f});

    std::vector<std::string> heard;
    auto note = [&](const char* kind) {
        // heard is captured by reference, so all three handlers write into one list and the order
        // across the events can be checked.
        return [&heard, kind](engine::Collider& other) { heard.push_back(std::string(kind) + " " + other.GetNode().Name()); };
    };
    engine::Subscription enter = wrapper.OnTriggerEnterEvent.Add(note("enter"));
    engine::Subscription stay = wrapper.OnTriggerStayEvent.Add(note("stay"));
    engine::Subscription exit = wrapper.OnTriggerExitEvent.Add(note("exit"));
    app.RunFrames(2);
    EXPECT_TRUE(volume.IsTrigger());
    EXPECT_TRUE(heard.empty());

    runner.SetLocalPosition({-0.5f, 0.0f, 0.0f});
    // Waits for the enter and at least one stay before the runner leaves, without relying on which
    // frame the physics reports them in.
    app.RunUntil([&] { return heard.size() >= 2; }, 10);
    runner.SetLocalPosition({-3.0f, 0.0f, 0.0f});
    app.RunUntil([&] { return heard.size() >= 3 && heard.back().starts_with("exit"); }, 10);
    ASSERT_GE(heard.size(), 3u);
    // The number of stays depends on the physics steps, so only the first two entries and the last
    // are compared.
    EXPECT_EQ(heard.front(), "enter Runner");
    EXPECT_EQ(heard[1], "stay Runner");
    EXPECT_EQ(heard.back(), "exit Runner");
}

}  // namespace
