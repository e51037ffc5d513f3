/*
 * Fills a scene with cameras, meshes and sprites, has the builder turn it into a frame, and
 * inspects the resulting lists without drawing anything. A frame holds one pass per camera that
 * draws; each pass points at a run of batches, and each batch at a run of instances or sprites.
 * The tests check what may share a batch, in which order batches and passes come, and what is left
 * out. Scene changes show up only after another Build.
 */
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_frame.h"
#include "engine/render/sprite_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

class FrameBuilderTest : public ::testing::Test {
protected:
    // Has to stay the first member: the scene reference below is taken from the active scene once
    // the app is there.
    App app{AppOptions{.headless = true}};
    Scene& scene = Scenes::Active();
    FrameBuilder builder;
    RenderFrame frame;

    // A camera at the origin looking down +Z.
    Camera& AddCamera(std::string name, CameraSettings settings = {}) {
        return scene.CreateNode(std::move(name)).AddComponent<Camera>(settings);
    }
    // The default distance of 5 puts the mesh in front of the camera, and z alone sets the drawing
    // depth in these tests.
    MeshRenderer& AddMesh(Primitive p, const Material& m, float z = 5.0f, std::string name = "mesh") {
        Node& node = scene.CreateNode(std::move(name));
        node.SetLocalPosition({0.0f, 0.0f, z});
        return node.AddComponent<MeshRenderer>(p, m);
    }
    SpriteRenderer& AddSprite(float z, int sortOrder = 0) {
        Node& node = scene.CreateNode("sprite");
        node.SetLocalPosition({0.0f, 0.0f, z});
        auto& s = node.AddComponent<SpriteRenderer>();
        s.sortOrder = sortOrder;
        return s;
    }
    // The same frame object is filled again on each call, so a later Build must drop what the
    // earlier one left.
    void Build() { builder.Build(frame, {540, 960}); }
    // Counts from the first batch of the first pass. The at() calls throw on a missing pass or
    // batch rather than reading past the end.
    const DrawBatch& Batch(std::size_t i) const { return frame.batches.at(frame.passes.at(0).firstBatch + i); }
};

TEST_F(FrameBuilderTest, OpaqueMeshesBatchByPrimitiveAndShadingWhateverTheirColor) {
    AddCamera("cam");
    AddMesh(Primitive::Box, {.color = Rgb(0xff0000)});
    AddMesh(Primitive::Sphere, {.color = Rgb(0x00ff00)});
    AddMesh(Primitive::Box, {.color = Rgb(0x0000ff)});
    AddMesh(Primitive::Box, {.color = Rgb(0xffffff), .unlit = true});
    // Zero alpha removes the mesh before batching, which is why five meshes give only four
    // instances.
    AddMesh(Primitive::Box, {.color = Rgb(0xffffff, 0.0f)});  // invisible: not drawn at all
    Build();

    ASSERT_EQ(frame.passes.size(), 1u);
    ASSERT_EQ(frame.passes[0].batchCount, 3u);
    std::uint32_t instances = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const DrawBatch& b = Batch(i);
        EXPECT_EQ(b.kind, BatchKind::Meshes);
        EXPECT_FALSE(b.transparent);
        // The running sum gives the expected starts: 0 for the two lit boxes, 2 for the unlit box,
        // 3 for the sphere.
        EXPECT_EQ(b.first, instances) << "batches own consecutive instance ranges";
        instances += b.count;
    }
    EXPECT_EQ(instances, 4u);
    EXPECT_EQ(frame.instances.size(), 4u);
    // Batches are ordered by primitive and then by shading, not by creation: the sphere was made
    // second but comes last.
    EXPECT_EQ(Batch(0).mesh, Primitive::Box);
    EXPECT_EQ(Batch(0).count, 2u) << "two lit boxes of different colors share a batch";
    EXPECT_TRUE(Batch(1).mesh == Primitive::Box && Batch(1).unlit);
    EXPECT_EQ(Batch(2).mesh, Primitive::Sphere);
}

// Blending depends on what is already drawn, so transparent items are ordered by distance and may
// merge only with direct neighbours in that order. The glass at 12 and 10 can merge; the glass at
// 4 cannot join them because the sprites at 8 lie between.
TEST_F(FrameBuilderTest, TransparentMeshesAndSpritesGoBackToFrontAfterTheOpaqueOnes) {
    AddCamera("cam");
    AddMesh(Primitive::Sphere, {.color = Rgb(0xffffff, 0.5f)}, 4.0f, "near glass");
    AddMesh(Primitive::Box, {.color = Rgb(0xffffff)}, 20.0f, "opaque");
    AddMesh(Primitive::Sphere, {.color = Rgb(0xffffff, 0.5f)}, 12.0f, "far glass");
    AddMesh(Primitive::Sphere, {.color = Rgb(0xffffff, 0.5f)}, 10.0f, "mid glass");
    AddSprite(8.0f, 1);
    AddSprite(8.0f, 0);
    Build();

    // opaque box | far+mid glass (merged) | two sprites at 8 (merged) | near glass
    ASSERT_EQ(frame.passes[0].batchCount, 4u);
    EXPECT_FALSE(Batch(0).transparent);
    EXPECT_TRUE(Batch(1).transparent && Batch(1).kind == BatchKind::Meshes);
    ASSERT_EQ(Batch(1).count, 2u);
    // Column 3 of the model matrix is the translation, so its z tells which sphere this is and
    // proves the order inside the batch.
    EXPECT_FLOAT_EQ(frame.instances[Batch(1).first].model[3].z, 12.0f);
    EXPECT_FLOAT_EQ(frame.instances[Batch(1).first + 1].model[3].z, 10.0f);
    EXPECT_EQ(Batch(2).kind, BatchKind::Sprites);
    EXPECT_EQ(Batch(2).count, 2u);
    EXPECT_EQ(Batch(3).kind, BatchKind::Meshes);
    EXPECT_FLOAT_EQ(frame.instances[Batch(3).first].model[3].z, 4.0f);
}

TEST_F(FrameBuilderTest, SpritesAtOneDistanceDrawInSortOrderAndSplitByTexture) {
    AddCamera("cam");
    auto texture = std::make_shared<Texture>(2, 2);
    auto sprite = Sprite::FromTexture(texture);
    // Created in the order 2, 0, 1, so creation order cannot pass for sort order.
    AddSprite(5.0f, 2).color = Rgb(0x0000ff);
    AddSprite(5.0f, 0).color = Rgb(0xff0000);
    SpriteRenderer& textured = AddSprite(5.0f, 1);
    textured.color = Rgb(0x00ff00);
    textured.sprite = sprite;
    Build();

    // Joining the two plain sprites would save a batch but would draw the blue one before the
    // green one that belongs beneath it.
    ASSERT_EQ(frame.passes[0].batchCount, 3u) << "plain, textured, plain: a texture change breaks the run";
    EXPECT_EQ(Batch(1).texture, texture.get());
    ASSERT_EQ(frame.sprites.size(), 3u);
    EXPECT_EQ(frame.sprites[0].color, Rgb(0xff0000));
    EXPECT_EQ(frame.sprites[1].color, Rgb(0x00ff00));
    EXPECT_EQ(frame.sprites[2].color, Rgb(0x0000ff));
}

// The cameras are created out of order, and their names and depths pull in different directions,
// so each sorting rule is visible in the result.
TEST_F(FrameBuilderTest, CamerasWithATextureFirstThenByDepthThenByNameAndEachSeesItsLayers) {
    Camera& top = AddCamera("b-top", {.depth = 5});
    Camera& second = AddCamera("c-second", {.depth = 0, .cullingMask = 2});
    Camera& first = AddCamera("a-first", {.depth = 0});
    Camera& picture = AddCamera("z-picture", {.depth = 9});
    // Depth 9 would put this camera last; having a texture as its target moves it to the front, so
    // the picture is ready for the passes that follow.
    picture.SetTarget(std::make_shared<RenderTexture>(64, 32));
    AddCamera("empty", {.viewport = {0.0f, 0.0f, 0.0f, 1.0f}});  // no pixels: no pass
    AddMesh(Primitive::Box, {}).SetLayer(1);
    AddMesh(Primitive::Box, {}).SetLayer(2);
    Build();

    ASSERT_EQ(frame.passes.size(), 4u);
    const std::vector<const Camera*> order = {frame.passes[0].camera, frame.passes[1].camera, frame.passes[2].camera,
                                              frame.passes[3].camera};
    EXPECT_EQ(order, (std::vector<const Camera*>{&picture, &first, &second, &top}));
    // A pass takes its size from the render texture if the camera has one, otherwise from the size
    // given to Build.
    EXPECT_EQ(frame.passes[0].targetSize, glm::ivec2(64, 32));
    EXPECT_EQ(frame.passes[1].targetSize, glm::ivec2(540, 960));
    // The default mask lets both boxes through, and being alike they share one batch.
    EXPECT_EQ(frame.batches[frame.passes[1].firstBatch].count, 2u);
    EXPECT_EQ(frame.batches[frame.passes[2].firstBatch].count, 1u) << "mask 2 sees only the layer-2 box";
}

TEST_F(FrameBuilderTest, ADisabledRendererOrCameraLeavesTheFrame) {
    Camera& camera = AddCamera("cam");
    MeshRenderer& mesh = AddMesh(Primitive::Box, {});
    Build();
    EXPECT_EQ(frame.instances.size(), 1u);
    // The mesh is switched off while the camera is still on, so the missing instance can only be
    // due to the mesh. Switching off the camera afterwards removes the whole pass.
    mesh.GetNode().SetActive(false);
    Build();
    EXPECT_TRUE(frame.instances.empty());
    camera.SetEnabled(false);
    Build();
    EXPECT_TRUE(frame.passes.empty());
}

}  // namespace
}  // namespace engine
