// Scenery: the ground ring, the parallax backdrop and zone tints.
#include "twist_rig.h"

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/games/futuretwist/scenery.h"

namespace twist_test {
namespace {

using SceneryTest = TwistRig;

// Checks the scenery that accompanies the run: ground pieces laid ahead and then reused, a
// backdrop that drifts with the runner, and tints that follow the zones. Each test hands Build() a
// callback or options for the scene it needs, then moves the runner or changes zones and reads the
// nodes back. This helper makes a named template for the ground ring. Its x of 3 and y of -8 are
// deliberately not zero, so a generator that overwrote more than z would show.
engine::TemplateFn Piece(int preset) {
    return [preset](Node& parent) -> Node& {
        Node& node = parent.AddChild("Piece" + std::to_string(preset));
        node.SetLocalPosition({3.0f, -8.0f, 0.0f});
        return node;
    };
}

TEST_F(SceneryTest, GroundPiecesFollowThePresetsInTurnThenLeapfrogOldestFirst) {
    ForegroundGenerator* ground = nullptr;
    Build({}, true, [&](engine::Scene& scene) {
        Node& root = scene.CreateNode("Ground");
        Node& origin = root.AddChild("Origin");
        ground = &root.AddComponent<ForegroundGenerator>(
            ForegroundGenerator::Def{.chunkLength = 10.0f, .maxChunks = 4, .chunkPrebuildOffset = 25.0f}, root, origin, *runner,
            std::vector<engine::TemplateFn>{Piece(0), Piece(1), Piece(2)});
    });
    // From the first frame, ahead of the runner at z 2 by 25: pieces at 0, 10, 20 (27 is not passed by 30).
    ASSERT_EQ(ground->GroundPool().size(), 3u);
    std::vector<std::string> names;
    for (const auto& entry : ground->GroundPool()) {
        names.push_back(entry.piece->Name());
        EXPECT_EQ(entry.piece->WorldPosition().x, 3.0f) << "x and y stay as the preset has them";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Piece0", "Piece1", "Piece2"}));
    EXPECT_EQ(ground->GroundPool().front().Preset, 1) << "an entry records the advanced index";

    // 8 + 25 = 33 passes the next place at 30 but not the one at 40, so exactly one piece is
    // added.
    runner->GetNode().SetWorldPosition({0, 1, 8});
    app.RunFrames(3);
    ASSERT_EQ(ground->GroundPool().size(), 4u);
    EXPECT_EQ(ground->GroundPool().back().piece->Name(), "Piece0") << "the presets start over";
    // Two pieces are now called Piece0, so a name could not tell which one is reused; the node's
    // address can.
    const Node* oldest = ground->GroundPool().front().piece.Get();

    // 18 + 25 = 43 passes 40. With maxChunks of 4 already reached, the piece at 0 has to move
    // there.
    runner->GetNode().SetWorldPosition({0, 1, 18});
    app.RunFrames(3);
    ASSERT_EQ(ground->GroundPool().size(), 4u) << "the ring is full: pieces are reused";
    EXPECT_EQ(ground->GroundPool().back().piece.Get(), oldest) << "oldest first";
    EXPECT_EQ(oldest->WorldPosition().z, 40.0f);
    EXPECT_EQ(ground->GroundPool().back().Preset, 1) << "and it keeps its preset";
}

TEST_F(SceneryTest, TheBackdropDriftsOnlyWhileTheRunnerRuns) {
    ParallaxScroll* parallax = nullptr;
    Node* layer = nullptr;
    // Without a passed tutorial the wait for the run below would not be the plain one-second
    // start.
    SetTutorialPassed(true);
    Build({}, true, [&](engine::Scene& scene) {
        Node& rig = scene.CreateNode("Backdrop");
        rig.SetLocalPosition({0, 0, -10});
        rig.AddComponent<engine::Camera>(engine::CameraSettings{.projection = engine::Projection::Orthographic});
        layer = &scene.CreateNode("Hills");
        layer->SetLocalPosition({0, -2, 20});
        layer->AddComponent<engine::SpriteRenderer>().size = {8.0f, 3.0f};
        parallax = &rig.AddComponent<ParallaxScroll>(std::vector<Node*>{layer}, 0.5f, 0.1f, *runner);
    });
    ASSERT_GT(layer->ChildCount(), 1u) << "copies side by side";
    EXPECT_EQ(layer->GetComponent<engine::SpriteRenderer>(), nullptr) << "only the copies show";
    // The drift is read from the rig's own node, the one carrying the camera, not from the layer.
    const glm::vec3 still = parallax->GetNode().WorldPosition();
    app.RunFrames(30);  // the run starts after a second
    EXPECT_EQ(parallax->GetNode().WorldPosition(), still);
    ASSERT_TRUE(app.RunUntil([&] { return runner->IsRunning(); }, 60));
    app.RunFrames(30);
    EXPECT_GT(parallax->GetNode().WorldPosition().x, still.x);
    // Death must stop the drift at once: the position is read straight after the call and has to
    // be exactly the same 30 frames later.
    hub->OnPlayerDeathHandler();
    const glm::vec3 dead = parallax->GetNode().WorldPosition();
    app.RunFrames(30);
    EXPECT_EQ(parallax->GetNode().WorldPosition(), dead);
}

TEST_F(SceneryTest, ATintedObjectMadeAfterAZoneChangeShowsTheCurrentZoneAtOnce) {
    Build({.zones = 3});
    // The color changes happen before the tinted objects exist. They cannot have heard them, so
    // they have to fetch the current color themselves.
    zones->InvokePowerupZoneUpdate();
    zones->CancelPowerupZoneUpdate();  // a change of color, still zone 0
    Node& mesh = engine::Scenes::Active().CreateNode("Tinted");
    auto& renderer = mesh.AddComponent<engine::MeshRenderer>();
    mesh.AddComponent<RendererZoneColor>();
    Node& sprite = engine::Scenes::Active().CreateNode("Sprite");
    auto& picture = sprite.AddComponent<engine::SpriteRenderer>();
    sprite.AddComponent<SpriteZoneColor>();
    // Gives the new components a frame to start before their colors are read.
    app.Frame();
    const engine::Color shown = renderer.GetColor();
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(shown[c], zones->CurrentZoneColor()[c], 1e-6f);
    }
    EXPECT_EQ(picture.color, zones->CurrentZoneColor());
    zones->InvokePowerupZoneUpdate();
    // No frame runs after the call above, so the new color must reach the sprite within the call
    // itself.
    EXPECT_EQ(picture.color, zones->Zones()[2].color) << "the power-up cycle (now at its third color) reaches them too";
}

}  // namespace
}  // namespace twist_test
