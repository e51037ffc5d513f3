/*
 * Fills a scene with light, camera, ground and three small models, then returns the canvas node
 * that screens put their cards on. The three builders share Diorama(), which sets up a fixed
 * plinth and a moving child; the shapes go under that child and so turn and bob with it. The
 * motion comes from the Showcase component and runs on engine time, with no further calls from the
 * screen.
 */
#include "game/scenes/backdrop.h"
#include "game/scenes/scene_shapes.h"

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/light_environment.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/safe_area_rect.h"
#include "engine/ui/ui_rect.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>
#include <utility>

namespace scenes {
namespace {

using engine::Color;
using engine::Node;
using engine::Primitive;
using engine::Rgb;

// A diorama turning slowly on its plinth, and bobbing a little so the screen feels alive.
class Showcase final : public engine::Component {
public:
    // The start phase keeps the models out of step: they are given 0, 1.3 and 2.6.
    explicit Showcase(float phase) : _phase(phase) {}
    void Update() override {
        _phase += engine::Time::DeltaTime();
        Node& node = GetNode();
        // 20 degrees per second makes a full turn in 18 seconds.
        node.Rotate({0.0f, 1.0f, 0.0f}, 20.0f * engine::Time::DeltaTime());
        glm::vec3 p = node.LocalPosition();
        // The height is overwritten, not added to, so the node bobs around 0 relative to its
        // plinth and a local y set elsewhere is lost. One bob takes 2π / 1.6, about 3.9 seconds.
        p.y = 0.08f * std::sin(_phase * 1.6f);
        node.SetLocalPosition(p);
    }

private:
    float _phase;
};

Node& Diorama(engine::Scene& scene, std::string name, glm::vec3 at, float phase) {
    Node& base = scene.CreateNode(name + "Plinth");
    base.SetLocalPosition(at);
    base.SetLocalScale(glm::vec3(1.3f));
    Shape(base, "Plinth", Primitive::Cylinder, {0.0f, -0.15f, 0.0f}, {2.2f, 0.3f, 2.2f}, Rgb(0xf4f0ff));
    // Showcase sits on this child and not on the base, so the plinth stands still. The name is
    // moved here because the base has already used it for its own.
    Node& top = base.AddChild(std::move(name));
    top.AddComponent<Showcase>(phase);
    return top;
}

// Two lanes and a runner between obstacles.
void BuildRunner(engine::Scene& scene) {
    Node& d = Diorama(scene, "Runner", {-2.4f, 0.0f, 2.6f}, 0.0f);
    Shape(d, "LaneLeft", Primitive::Box, {-0.35f, 0.05f, 0.0f}, {0.6f, 0.1f, 1.9f}, Rgb(0xb9e5ff));
    Shape(d, "LaneRight", Primitive::Box, {0.35f, 0.05f, 0.0f}, {0.6f, 0.1f, 1.9f}, Rgb(0xd6f0ff));
    Shape(d, "Hero", Primitive::Capsule, {-0.35f, 0.45f, -0.4f}, {0.35f, 0.3f, 0.35f}, Rgb(0x7fdcb4));
    Shape(d, "Hat", Primitive::Cone, {-0.35f, 0.78f, -0.4f}, {0.25f, 0.22f, 0.25f}, kCoral);
    Shape(d, "Crate", Primitive::RoundedBox, {0.35f, 0.3f, 0.5f}, glm::vec3(0.4f), Rgb(0xffb38a));
}

// A leaning tower of blocks.
void BuildStack(engine::Scene& scene) {
    Node& d = Diorama(scene, "Stack", {0.0f, 0.0f, 0.0f}, 1.3f);
    const Color colors[] = {Rgb(0xff8a80), Rgb(0xffd966), Rgb(0x7fdcb4), Rgb(0x82b4ff), Rgb(0xc3a6ff)};
    for (int i = 0; i < 5; ++i) {
        const float f = static_cast<float>(i);
        // The blocks rise by 0.36 with a height scale of 0.34, which leaves a thin gap, and narrow
        // from 1.0 at the bottom to 0.6 at the fifth. The loop bound must match the five colors.
        Node& block = Shape(d, "Block" + std::to_string(i), Primitive::RoundedBox,
                            {0.06f * std::sin(f * 1.7f), 0.2f + 0.36f * f, 0.0f}, {1.0f - 0.1f * f, 0.34f, 1.0f - 0.1f * f},
                            colors[i]);
        block.SetLocalEulerAngles({0.0f, 12.0f * f, 0.0f});
    }
}

// A track of tiles turning a corner, with a ball rolling along it.
void BuildTwist(engine::Scene& scene) {
    Node& d = Diorama(scene, "Twist", {2.4f, 0.0f, 2.6f}, 2.6f);
    for (int i = 0; i < 6; ++i) {
        const float f = static_cast<float>(i);
        // Tiles 0 to 2 run along z at -0.84, -0.42 and 0; tiles 3 to 5 leave that corner along x
        // at 0.42, 0.84 and 1.26. The shared shift of -0.5 in x centres the bend roughly on the
        // plinth, and the ball rests over tile 1.
        const float x = i < 3 ? 0.0f : 0.42f * (f - 2.0f);
        const float z = i < 3 ? -0.84f + 0.42f * f : 0.0f;
        Shape(d, "Tile" + std::to_string(i), Primitive::Box, {x - 0.5f, 0.06f, z}, {0.4f, 0.12f, 0.4f},
              i % 2 == 0 ? Rgb(0xffd1e6) : Rgb(0xffe9a8));
    }
    Shape(d, "Ball", Primitive::Sphere, {-0.5f, 0.32f, -0.42f}, glm::vec3(0.38f), Rgb(0x82b4ff));
}

}  // namespace

Node& BuildBackdrop(engine::Scene& scene) {
    scene.CreateNode("Light").AddComponent<engine::LightEnvironment>(
        engine::LightSettings{.fog = true, .fogColor = kSkyBottom, .fogStart = 16.0f, .fogEnd = 50.0f});
    Node& camera = scene.CreateNode("MainCamera");
    camera.SetLocalPosition({0.0f, 2.6f, -14.5f});
    // The view tips down by 0.12 per unit forward, about 7 degrees.
    camera.SetLocalRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0.0f, -0.12f, 1.0f)), glm::vec3(0.0f, 1.0f, 0.0f)));
    camera.AddComponent<engine::Camera>(
        engine::CameraSettings{.fieldOfView = 42.0f, .skyTop = kSkyTop, .skyBottom = kSkyBottom});
    Shape(scene.CreateNode("World"), "Ground", Primitive::Plane, {0.0f, -0.3f, 30.0f}, {160.0f, 1.0f, 120.0f},
          Rgb(0xd9f2d0));
    BuildRunner(scene);
    BuildStack(scene);
    BuildTwist(scene);

    Node& canvas = scene.CreateNode("Canvas");
    canvas.AddComponent<engine::Canvas>();
    Node& safe = canvas.AddChild("Safe");
    safe.AddComponent<engine::UiRect>().Stretch();
    safe.AddComponent<engine::SafeAreaRect>();
    return safe;
}

}  // namespace scenes
