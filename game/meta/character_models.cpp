/*
 * Holds twelve toy figures as tables of primitive shapes and turns any one of them into a node
 * tree that can be animated. The table is filled on the first call, its right limbs mirrored from
 * the left ones, and then stays constant and shared. Building looks a figure up by name, moves its
 * body, head and arm heights from the feet to the hip, creates a node per shape and registers each
 * renderer with the look's resolver under a paint name. The finished parts are gathered in a rig,
 * which goes to the motion component on the root.
 */
#include "game/meta/character_models.h"

#include "game/meta/character_resource_resolver.h"
#include "game/utils/animation/character_animator_controller.h"
#include "game/utils/animation/character_state_graph.h"

#include "engine/anim/character_motion.h"
#include "engine/anim/state_machine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/mesh_renderer.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <array>
#include <functional>

namespace {

using engine::Primitive;
using glm::vec3;

// One shape of a model, in the space of the part it belongs to.
struct Shape {
    Primitive primitive;
    // Counted from the limb's pivot for a limb, but from the feet for a body, which
    // BuildCharacterModel then shifts to the hip.
    vec3 position;
    vec3 scale;
    // Names a paint of the character's material and also becomes the node's name. It is about
    // color, not anatomy: the cat's nose and the robot's antenna tip both take "Beak". Keep it a
    // string literal, as the table stores only the pointer.
    const char* paint;
    vec3 euler{0.0f};
};

// A moving part: where it hinges on its parent and the shapes it carries.
struct Limb {
    vec3 pivot{0.0f};
    // Placed relative to the pivot, so moving the pivot carries them along. An empty list means
    // the figure has no such limb.
    std::vector<Shape> shapes;
};

// Body hinges at `hip` above the feet; head and arms hang from the body, legs from the look.
struct Blueprint {
    const char* name;
    // Height of the body's hinge above the feet. Changing it moves the point the body tilts about
    // but not the resting figure, as the same amount is subtracted from the body shapes, head and
    // arms.
    float hip = 0.35f;
    std::vector<Shape> body;
    // A table entry fills in only the left arm and leg; Blueprints derives the right ones at its
    // end.
    Limb head, armLeft, armRight, legLeft, legRight;
};

// Mirrors a limb across the model's middle (X).
Limb Mirror(const Limb& limb) {
    Limb m{{-limb.pivot.x, limb.pivot.y, limb.pivot.z}, limb.shapes};
    for (Shape& s : m.shapes) {
        s.position.x = -s.position.x;
        // A reflection in X keeps turns about X and reverses those about Y and Z. The chick's left
        // wing leans -20 about Z, so the right one leans 20, while the bird's foot, pitched 90
        // about X, stays at 90.
        s.euler.y = -s.euler.y;
        s.euler.z = -s.euler.z;
    }
    return m;
}

// Shared eye size, flattened in Z so the eye lies on the face. Figures with another eye shape,
// such as the frog and the cat, give their own scale.
constexpr vec3 kEye{0.11f, 0.11f, 0.06f};

// Order matters: names are listed in it, the first entry stands in for unknown names, and before
// the roster is loaded CreateCharacterLook reads id 1 as the chick and id 12 as the ghost. Append
// new figures at the end to keep those ids.
std::vector<Blueprint> Blueprints() {
    std::vector<Blueprint> all;

    // A round chick with a tuft: the starter.
    {
        Blueprint b{.name = "Chick", .hip = 0.22f};
        b.body = {{Primitive::Sphere, {0, 0.22f, 0}, {0.62f, 0.58f, 0.6f}, "Body"},
                  {Primitive::Sphere, {0, 0.17f, 0.12f}, {0.42f, 0.38f, 0.4f}, "Belly"}};
        // Head shapes count from the neck pivot at 0.5, so the eyes at 0.2 sit 0.7 above the feet.
        // Turning the beak's cone 90 about X points its tip along +Z, the way the model faces.
        b.head = {{0, 0.5f, 0},
                  {{Primitive::Sphere, {0, 0.14f, 0}, {0.46f, 0.44f, 0.44f}, "Body"},
                   {Primitive::Cone, {0, 0.1f, 0.25f}, {0.12f, 0.14f, 0.12f}, "Beak", {90, 0, 0}},
                   {Primitive::Sphere, {-0.1f, 0.2f, 0.19f}, kEye, "Eyes"},
                   {Primitive::Sphere, {0.1f, 0.2f, 0.19f}, kEye, "Eyes"},
                   {Primitive::Cone, {0, 0.39f, -0.02f}, {0.1f, 0.16f, 0.1f}, "Accent", {-15, 0, 0}},
                   {Primitive::Cone, {0.05f, 0.37f, -0.05f}, {0.08f, 0.12f, 0.08f}, "Accent", {-25, 0, 25}}}};
        // The wing's shape is offset down from the shoulder pivot, so a turn of the arm swings it
        // instead of spinning it in place.
        b.armLeft = {{-0.3f, 0.28f, 0}, {{Primitive::Sphere, {-0.04f, -0.06f, 0}, {0.1f, 0.24f, 0.2f}, "Body", {0, 0, -20}}}};
        b.legLeft = {{-0.1f, 0.1f, 0},
                     {{Primitive::Cylinder, {0, -0.03f, 0}, {0.05f, 0.1f, 0.05f}, "Feet"},
                      {Primitive::RoundedBox, {0, -0.08f, 0.04f}, {0.12f, 0.04f, 0.16f}, "Feet"}}};
        all.push_back(std::move(b));
    }

    // A slim bird with a long beak, swept wings and a tail.
    {
        Blueprint b{.name = "Bird", .hip = 0.3f};
        // Body and belly share the same 20 degree lean, so the patch follows the chest. The tail
        // is a body shape too, because only head, arms and legs have hinges of their own; it moves
        // with the body.
        b.body = {{Primitive::Capsule, {0, 0.26f, 0}, {0.34f, 0.2f, 0.34f}, "Body", {-20, 0, 0}},
                  {Primitive::Sphere, {0, 0.2f, 0.07f}, {0.26f, 0.36f, 0.24f}, "Belly", {-20, 0, 0}},
                  {Primitive::Cone, {0, 0.16f, -0.3f}, {0.22f, 0.36f, 0.08f}, "Accent", {-60, 0, 0}}};
        b.head = {{0, 0.55f, 0.08f},
                  {{Primitive::Sphere, {0, 0.1f, 0}, {0.34f, 0.32f, 0.34f}, "Body"},
                   {Primitive::Cone, {0, 0.08f, 0.3f}, {0.09f, 0.3f, 0.09f}, "Beak", {90, 0, 0}},
                   {Primitive::Sphere, {-0.09f, 0.15f, 0.13f}, kEye, "Eyes"},
                   {Primitive::Sphere, {0.09f, 0.15f, 0.13f}, kEye, "Eyes"},
                   {Primitive::Cone, {0, 0.3f, -0.06f}, {0.06f, 0.18f, 0.14f}, "Accent", {-35, 0, 0}}}};
        b.armLeft = {{-0.17f, 0.38f, 0},
                     {{Primitive::Sphere, {-0.1f, -0.1f, -0.05f}, {0.08f, 0.36f, 0.22f}, "Wings", {-20, 0, -25}}}};
        b.legLeft = {{-0.07f, 0.12f, 0},
                     {{Primitive::Cylinder, {0, -0.04f, 0}, {0.035f, 0.16f, 0.035f}, "Feet"},
                      {Primitive::Cone, {0, -0.11f, 0.05f}, {0.1f, 0.12f, 0.04f}, "Feet", {90, 0, 0}}}};
        all.push_back(std::move(b));
    }

    // A wide frog with eyes on top of its head.
    {
        Blueprint b{.name = "Frog", .hip = 0.2f};
        b.body = {{Primitive::Sphere, {0, 0.22f, 0}, {0.66f, 0.4f, 0.56f}, "Body"},
                  {Primitive::Sphere, {0, 0.18f, 0.1f}, {0.5f, 0.28f, 0.4f}, "Belly"}};
        // Each eye is a bulge in body paint with an eye disc 0.07 further forward (0.13 against
        // 0.06), so the disc shows on the bulge's front. A head is not mirrored, so its left and
        // right shapes must be kept alike by hand.
        b.head = {{0, 0.36f, 0.04f},
                  {{Primitive::Sphere, {0, 0.04f, 0}, {0.58f, 0.26f, 0.46f}, "Body"},
                   {Primitive::Sphere, {-0.17f, 0.16f, 0.06f}, {0.18f, 0.18f, 0.18f}, "Body"},
                   {Primitive::Sphere, {0.17f, 0.16f, 0.06f}, {0.18f, 0.18f, 0.18f}, "Body"},
                   {Primitive::Sphere, {-0.17f, 0.18f, 0.13f}, {0.1f, 0.1f, 0.06f}, "Eyes"},
                   {Primitive::Sphere, {0.17f, 0.18f, 0.13f}, {0.1f, 0.1f, 0.06f}, "Eyes"},
                   {Primitive::Box, {0, -0.01f, 0.22f}, {0.3f, 0.02f, 0.04f}, "Accent"}}};
        b.armLeft = {{-0.3f, 0.2f, 0.1f},
                     {{Primitive::Capsule, {-0.03f, -0.06f, 0}, {0.08f, 0.07f, 0.08f}, "Body", {0, 0, -30}}}};
        b.legLeft = {{-0.2f, 0.12f, -0.05f},
                     {{Primitive::Sphere, {-0.04f, -0.04f, 0}, {0.2f, 0.14f, 0.26f}, "Body"},
                      {Primitive::RoundedBox, {-0.05f, -0.1f, 0.08f}, {0.18f, 0.03f, 0.16f}, "Feet"}}};
        all.push_back(std::move(b));
    }

    // A bunny with long ears and a cotton tail.
    {
        Blueprint b{.name = "Bunny", .hip = 0.24f};
        b.body = {{Primitive::Capsule, {0, 0.3f, 0}, {0.4f, 0.14f, 0.36f}, "Body"},
                  {Primitive::Sphere, {0, 0.26f, 0.08f}, {0.28f, 0.3f, 0.24f}, "Belly"},
                  {Primitive::Sphere, {0, 0.2f, -0.2f}, {0.16f, 0.16f, 0.16f}, "Belly"}};
        // The ears splay outwards: 8 degrees about Z on the left, -8 on the right. The inner ears
        // repeat the tilt and lie 0.025 further forward (0.005 against -0.02), so move each pair
        // together.
        b.head = {{0, 0.55f, 0.02f},
                  {{Primitive::Sphere, {0, 0.12f, 0}, {0.38f, 0.34f, 0.34f}, "Body"},
                   {Primitive::Capsule, {-0.08f, 0.44f, -0.02f}, {0.1f, 0.14f, 0.06f}, "Body", {0, 0, 8}},
                   {Primitive::Capsule, {0.08f, 0.44f, -0.02f}, {0.1f, 0.14f, 0.06f}, "Body", {0, 0, -8}},
                   {Primitive::Capsule, {-0.08f, 0.44f, 0.005f}, {0.05f, 0.1f, 0.04f}, "Accent", {0, 0, 8}},
                   {Primitive::Capsule, {0.08f, 0.44f, 0.005f}, {0.05f, 0.1f, 0.04f}, "Accent", {0, 0, -8}},
                   {Primitive::Sphere, {-0.09f, 0.15f, 0.15f}, kEye, "Eyes"},
                   {Primitive::Sphere, {0.09f, 0.15f, 0.15f}, kEye, "Eyes"},
                   {Primitive::Sphere, {0, 0.07f, 0.17f}, {0.06f, 0.05f, 0.04f}, "Accent"}}};
        b.armLeft = {{-0.18f, 0.42f, 0.04f}, {{Primitive::Capsule, {0, -0.08f, 0}, {0.07f, 0.06f, 0.07f}, "Body"}}};
        b.legLeft = {{-0.1f, 0.12f, 0},
                     {{Primitive::Capsule, {0, -0.02f, 0}, {0.1f, 0.06f, 0.1f}, "Body"},
                      {Primitive::Capsule, {0, -0.09f, 0.06f}, {0.1f, 0.07f, 0.08f}, "Feet", {90, 0, 0}}}};
        all.push_back(std::move(b));
    }

    // An upright penguin with flippers.
    {
        Blueprint b{.name = "Penguin", .hip = 0.2f};
        // The body reaches down to the feet (its top where it was): it used to end a tenth above them.
        b.body = {{Primitive::Capsule, {0, 0.31f, 0}, {0.44f, 0.25f, 0.4f}, "Body"},
                  {Primitive::Capsule, {0, 0.285f, 0.06f}, {0.34f, 0.215f, 0.32f}, "Belly"}};
        b.head = {{0, 0.62f, 0},
                  {{Primitive::Sphere, {0, 0.08f, 0}, {0.36f, 0.32f, 0.34f}, "Body"},
                   {Primitive::Sphere, {0, 0.07f, 0.07f}, {0.26f, 0.2f, 0.24f}, "Belly"},
                   {Primitive::Cone, {0, 0.06f, 0.22f}, {0.1f, 0.12f, 0.06f}, "Beak", {90, 0, 0}},
                   {Primitive::Sphere, {-0.07f, 0.13f, 0.17f}, kEye, "Eyes"},
                   {Primitive::Sphere, {0.07f, 0.13f, 0.17f}, kEye, "Eyes"}}};
        b.armLeft = {{-0.22f, 0.5f, 0}, {{Primitive::Capsule, {-0.02f, -0.12f, 0}, {0.06f, 0.12f, 0.14f}, "Body", {0, 0, -12}}}};
        b.legLeft = {{-0.09f, 0.06f, 0}, {{Primitive::RoundedBox, {0, -0.03f, 0.06f}, {0.13f, 0.05f, 0.2f}, "Feet"}}};
        all.push_back(std::move(b));
    }

    // A round pig with a snout and a curly tail.
    {
        Blueprint b{.name = "Pig", .hip = 0.2f};
        b.body = {{Primitive::Sphere, {0, 0.3f, 0}, {0.6f, 0.5f, 0.62f}, "Body"},
                  {Primitive::Cylinder, {0, 0.32f, -0.32f}, {0.05f, 0.06f, 0.05f}, "Accent", {60, 0, 0}}};
        // The snout is a cylinder laid along Z, so its X and Z scales, 0.16 and 0.12, give its
        // width and height and its Y scale its depth. The nostrils use eye paint and sit at z
        // 0.26, ahead of the snout's center at 0.22.
        b.head = {{0, 0.52f, 0.08f},
                  {{Primitive::Sphere, {0, 0.1f, 0.02f}, {0.42f, 0.38f, 0.38f}, "Body"},
                   {Primitive::Cylinder, {0, 0.06f, 0.22f}, {0.16f, 0.07f, 0.12f}, "Accent", {90, 0, 0}},
                   {Primitive::Sphere, {-0.03f, 0.07f, 0.26f}, {0.03f, 0.04f, 0.02f}, "Eyes"},
                   {Primitive::Sphere, {0.03f, 0.07f, 0.26f}, {0.03f, 0.04f, 0.02f}, "Eyes"},
                   {Primitive::Sphere, {-0.1f, 0.17f, 0.17f}, kEye, "Eyes"},
                   {Primitive::Sphere, {0.1f, 0.17f, 0.17f}, kEye, "Eyes"},
                   {Primitive::Cone, {-0.14f, 0.3f, 0}, {0.1f, 0.12f, 0.06f}, "Accent", {0, 0, 25}},
                   {Primitive::Cone, {0.14f, 0.3f, 0}, {0.1f, 0.12f, 0.06f}, "Accent", {0, 0, -25}}}};
        b.armLeft = {{-0.24f, 0.32f, 0.06f}, {{Primitive::Cylinder, {0, -0.08f, 0}, {0.1f, 0.14f, 0.1f}, "Feet"}}};
        b.legLeft = {{-0.13f, 0.12f, 0}, {{Primitive::Cylinder, {0, -0.06f, 0}, {0.12f, 0.12f, 0.12f}, "Feet"}}};
        all.push_back(std::move(b));
    }

    // A cat with pointed ears and a tall tail.
    {
        Blueprint b{.name = "Cat", .hip = 0.26f};
        b.body = {{Primitive::Capsule, {0, 0.32f, 0}, {0.34f, 0.14f, 0.3f}, "Body"},
                  {Primitive::Capsule, {0, 0.3f, 0.06f}, {0.22f, 0.1f, 0.2f}, "Belly"},
                  {Primitive::Capsule, {0, 0.44f, -0.22f}, {0.07f, 0.22f, 0.07f}, "Accent", {-20, 0, 0}}};
        b.head = {{0, 0.56f, 0},
                  {{Primitive::RoundedBox, {0, 0.12f, 0}, {0.42f, 0.32f, 0.34f}, "Body"},
                   {Primitive::Cone, {-0.13f, 0.34f, 0}, {0.14f, 0.18f, 0.08f}, "Body", {0, 0, 12}},
                   {Primitive::Cone, {0.13f, 0.34f, 0}, {0.14f, 0.18f, 0.08f}, "Body", {0, 0, -12}},
                   {Primitive::Cone, {-0.13f, 0.33f, 0.02f}, {0.08f, 0.1f, 0.04f}, "Accent", {0, 0, 12}},
                   {Primitive::Cone, {0.13f, 0.33f, 0.02f}, {0.08f, 0.1f, 0.04f}, "Accent", {0, 0, -12}},
                   {Primitive::Sphere, {-0.09f, 0.15f, 0.17f}, {0.09f, 0.12f, 0.04f}, "Eyes"},
                   {Primitive::Sphere, {0.09f, 0.15f, 0.17f}, {0.09f, 0.12f, 0.04f}, "Eyes"},
                   {Primitive::Cone, {0, 0.07f, 0.18f}, {0.05f, 0.04f, 0.03f}, "Beak", {180, 0, 0}},
                   {Primitive::Box, {-0.2f, 0.07f, 0.16f}, {0.12f, 0.01f, 0.01f}, "Eyes", {0, 0, 10}},
                   {Primitive::Box, {0.2f, 0.07f, 0.16f}, {0.12f, 0.01f, 0.01f}, "Eyes", {0, 0, -10}}}};
        b.armLeft = {{-0.17f, 0.42f, 0.03f}, {{Primitive::Capsule, {0, -0.09f, 0}, {0.07f, 0.07f, 0.07f}, "Body"}}};
        b.legLeft = {{-0.08f, 0.14f, 0}, {{Primitive::Capsule, {0, -0.04f, 0.02f}, {0.09f, 0.07f, 0.09f}, "Body"}}};
        all.push_back(std::move(b));
    }

    // A boxy robot with an antenna.
    {
        Blueprint b{.name = "Robot", .hip = 0.28f};
        b.body = {{Primitive::RoundedBox, {0, 0.4f, 0}, {0.44f, 0.32f, 0.32f}, "Body"},
                  {Primitive::Box, {0, 0.42f, 0.16f}, {0.22f, 0.14f, 0.02f}, "Belly"},
                  {Primitive::Sphere, {-0.05f, 0.44f, 0.175f}, {0.04f, 0.04f, 0.02f}, "Accent"},
                  {Primitive::Sphere, {0.05f, 0.44f, 0.175f}, {0.04f, 0.04f, 0.02f}, "Beak"}};
        // The wide box in eye paint is a visor, and the two accent boxes stand just proud of it:
        // with unit cubes its front is at 0.15 + 0.01 = 0.16 and theirs at 0.162 + 0.005 = 0.167.
        b.head = {{0, 0.56f, 0},
                  {{Primitive::Cylinder, {0, 0.03f, 0}, {0.1f, 0.06f, 0.1f}, "Feet"},
                   {Primitive::RoundedBox, {0, 0.18f, 0}, {0.36f, 0.26f, 0.3f}, "Body"},
                   {Primitive::Box, {0, 0.19f, 0.15f}, {0.28f, 0.1f, 0.02f}, "Eyes"},
                   {Primitive::Box, {-0.07f, 0.19f, 0.162f}, {0.06f, 0.04f, 0.01f}, "Accent"},
                   {Primitive::Box, {0.07f, 0.19f, 0.162f}, {0.06f, 0.04f, 0.01f}, "Accent"},
                   {Primitive::Cylinder, {0, 0.38f, 0}, {0.02f, 0.14f, 0.02f}, "Feet"},
                   {Primitive::Sphere, {0, 0.46f, 0}, {0.07f, 0.07f, 0.07f}, "Beak"}}};
        b.armLeft = {{-0.26f, 0.5f, 0},
                     {{Primitive::Cylinder, {-0.02f, -0.1f, 0}, {0.06f, 0.18f, 0.06f}, "Feet"},
                      {Primitive::Sphere, {-0.02f, -0.21f, 0}, {0.1f, 0.1f, 0.1f}, "Body"}}};
        b.legLeft = {{-0.1f, 0.24f, 0},
                     {{Primitive::Cylinder, {0, -0.1f, 0}, {0.07f, 0.2f, 0.07f}, "Feet"},
                      {Primitive::RoundedBox, {0, -0.2f, 0.03f}, {0.14f, 0.07f, 0.18f}, "Body"}}};
        all.push_back(std::move(b));
    }

    // A big bear with round ears.
    {
        Blueprint b{.name = "Bear", .hip = 0.24f};
        b.body = {{Primitive::Sphere, {0, 0.36f, 0}, {0.58f, 0.56f, 0.5f}, "Body"},
                  {Primitive::Sphere, {0, 0.32f, 0.1f}, {0.38f, 0.4f, 0.32f}, "Belly"}};
        b.head = {{0, 0.62f, 0.02f},
                  {{Primitive::Sphere, {0, 0.12f, 0}, {0.42f, 0.38f, 0.38f}, "Body"},
                   {Primitive::Sphere, {-0.16f, 0.3f, -0.02f}, {0.14f, 0.14f, 0.08f}, "Body"},
                   {Primitive::Sphere, {0.16f, 0.3f, -0.02f}, {0.14f, 0.14f, 0.08f}, "Body"},
                   {Primitive::Sphere, {-0.16f, 0.3f, 0.0f}, {0.08f, 0.08f, 0.06f}, "Belly"},
                   {Primitive::Sphere, {0.16f, 0.3f, 0.0f}, {0.08f, 0.08f, 0.06f}, "Belly"},
                   {Primitive::Sphere, {0, 0.07f, 0.17f}, {0.18f, 0.13f, 0.1f}, "Belly"},
                   {Primitive::Sphere, {0, 0.1f, 0.22f}, {0.07f, 0.05f, 0.04f}, "Eyes"},
                   {Primitive::Sphere, {-0.1f, 0.17f, 0.16f}, kEye, "Eyes"},
                   {Primitive::Sphere, {0.1f, 0.17f, 0.16f}, kEye, "Eyes"}}};
        b.armLeft = {{-0.27f, 0.46f, 0.02f},
                     {{Primitive::Capsule, {-0.02f, -0.1f, 0}, {0.12f, 0.09f, 0.12f}, "Body", {0, 0, -15}}}};
        b.legLeft = {{-0.13f, 0.14f, 0}, {{Primitive::Capsule, {0, -0.05f, 0.02f}, {0.14f, 0.07f, 0.14f}, "Body"}}};
        all.push_back(std::move(b));
    }

    // A fox with a pointed snout and a big bushy tail.
    {
        Blueprint b{.name = "Fox", .hip = 0.26f};
        // The tail leans back 60 degrees, and its tip is a separate sphere in belly paint, 0.12
        // above and 0.18 behind the tail's center. Change them together or the tip comes loose.
        b.body = {{Primitive::Capsule, {0, 0.32f, 0}, {0.32f, 0.13f, 0.3f}, "Body"},
                  {Primitive::Capsule, {0, 0.3f, 0.07f}, {0.2f, 0.1f, 0.18f}, "Belly"},
                  {Primitive::Capsule, {0, 0.3f, -0.3f}, {0.18f, 0.18f, 0.18f}, "Body", {-60, 0, 0}},
                  {Primitive::Sphere, {0, 0.42f, -0.48f}, {0.16f, 0.18f, 0.16f}, "Belly"}};
        b.head = {{0, 0.54f, 0.02f},
                  {{Primitive::Sphere, {0, 0.12f, 0}, {0.36f, 0.32f, 0.32f}, "Body"},
                   {Primitive::Cone, {0, 0.07f, 0.22f}, {0.18f, 0.22f, 0.14f}, "Belly", {90, 0, 0}},
                   {Primitive::Sphere, {0, 0.07f, 0.33f}, {0.05f, 0.05f, 0.05f}, "Eyes"},
                   {Primitive::Cone, {-0.12f, 0.34f, 0}, {0.14f, 0.22f, 0.07f}, "Body", {0, 0, 15}},
                   {Primitive::Cone, {0.12f, 0.34f, 0}, {0.14f, 0.22f, 0.07f}, "Body", {0, 0, -15}},
                   {Primitive::Sphere, {-0.09f, 0.17f, 0.14f}, kEye, "Eyes"},
                   {Primitive::Sphere, {0.09f, 0.17f, 0.14f}, kEye, "Eyes"}}};
        b.armLeft = {{-0.16f, 0.42f, 0.03f}, {{Primitive::Capsule, {0, -0.09f, 0}, {0.07f, 0.07f, 0.07f}, "Feet"}}};
        b.legLeft = {{-0.08f, 0.14f, 0}, {{Primitive::Capsule, {0, -0.04f, 0.02f}, {0.09f, 0.07f, 0.09f}, "Feet"}}};
        all.push_back(std::move(b));
    }

    // A little dragon with horns, wings and a spiked tail.
    {
        Blueprint b{.name = "Dragon", .hip = 0.26f};
        // The wings are body shapes, not limbs, so Mirror does not touch them. Their angles follow
        // its rule by hand: (-10, 20, 60) on the left is (-10, -20, -60) on the right.
        b.body = {{Primitive::Capsule, {0, 0.34f, 0}, {0.4f, 0.16f, 0.38f}, "Body"},
                  {Primitive::Capsule, {0, 0.31f, 0.08f}, {0.26f, 0.13f, 0.24f}, "Belly"},
                  {Primitive::Cone, {0, 0.18f, -0.32f}, {0.14f, 0.42f, 0.14f}, "Body", {-75, 0, 0}},
                  {Primitive::Cone, {0, 0.26f, -0.34f}, {0.05f, 0.1f, 0.05f}, "Accent"},
                  {Primitive::Cone, {0, 0.5f, -0.2f}, {0.07f, 0.12f, 0.07f}, "Accent", {-20, 0, 0}},
                  {Primitive::Cone, {-0.2f, 0.48f, -0.18f}, {0.34f, 0.36f, 0.04f}, "Wings", {-10, 20, 60}},
                  {Primitive::Cone, {0.2f, 0.48f, -0.18f}, {0.34f, 0.36f, 0.04f}, "Wings", {-10, -20, -60}}};
        b.head = {{0, 0.58f, 0.04f},
                  {{Primitive::RoundedBox, {0, 0.12f, 0.02f}, {0.36f, 0.3f, 0.34f}, "Body"},
                   {Primitive::RoundedBox, {0, 0.06f, 0.2f}, {0.24f, 0.14f, 0.16f}, "Body"},
                   {Primitive::Sphere, {-0.05f, 0.09f, 0.28f}, {0.03f, 0.03f, 0.02f}, "Eyes"},
                   {Primitive::Sphere, {0.05f, 0.09f, 0.28f}, {0.03f, 0.03f, 0.02f}, "Eyes"},
                   {Primitive::Cone, {-0.11f, 0.33f, -0.05f}, {0.06f, 0.18f, 0.06f}, "Accent", {-25, 0, 15}},
                   {Primitive::Cone, {0.11f, 0.33f, -0.05f}, {0.06f, 0.18f, 0.06f}, "Accent", {-25, 0, -15}},
                   {Primitive::Sphere, {-0.1f, 0.19f, 0.16f}, kEye, "Eyes"},
                   {Primitive::Sphere, {0.1f, 0.19f, 0.16f}, kEye, "Eyes"}}};
        b.armLeft = {{-0.2f, 0.44f, 0.05f}, {{Primitive::Capsule, {0, -0.08f, 0}, {0.08f, 0.07f, 0.08f}, "Body"}}};
        b.legLeft = {{-0.11f, 0.15f, 0},
                     {{Primitive::Capsule, {0, -0.04f, 0.02f}, {0.12f, 0.08f, 0.12f}, "Body"},
                      {Primitive::Cone, {0, -0.12f, 0.1f}, {0.08f, 0.06f, 0.04f}, "Accent", {90, 0, 0}}}};
        all.push_back(std::move(b));
    }

    // A floating ghost in a tall hat: no legs, a flared hem.
    {
        Blueprint b{.name = "Ghost", .hip = 0.3f};
        b.body = {{Primitive::Cone, {0, 0.22f, 0}, {0.58f, 0.42f, 0.58f}, "Body"},
                  {Primitive::Capsule, {0, 0.42f, 0}, {0.42f, 0.16f, 0.42f}, "Body"},
                  {Primitive::Cylinder, {0, 0.04f, 0}, {0.56f, 0.06f, 0.56f}, "Belly"}};
        b.head = {{0, 0.6f, 0},
                  {{Primitive::Sphere, {0, 0.08f, 0}, {0.42f, 0.36f, 0.42f}, "Body"},
                   {Primitive::Sphere, {-0.09f, 0.1f, 0.18f}, {0.09f, 0.13f, 0.05f}, "Eyes"},
                   {Primitive::Sphere, {0.09f, 0.1f, 0.18f}, {0.09f, 0.13f, 0.05f}, "Eyes"},
                   {Primitive::Sphere, {0, -0.02f, 0.19f}, {0.07f, 0.05f, 0.03f}, "Eyes"},
                   {Primitive::Cylinder, {0, 0.26f, 0}, {0.44f, 0.03f, 0.44f}, "Accent"},
                   {Primitive::Cone, {0, 0.46f, -0.02f}, {0.3f, 0.4f, 0.3f}, "Accent", {-8, 0, 0}},
                   {Primitive::Sphere, {0, 0.66f, -0.06f}, {0.07f, 0.07f, 0.07f}, "Beak"}}};
        b.armLeft = {{-0.22f, 0.46f, 0}, {{Primitive::Cone, {-0.08f, -0.02f, 0}, {0.12f, 0.22f, 0.1f}, "Body", {0, 0, 70}}}};
        // Both legs keep empty shape lists. Mirroring an empty limb gives an empty limb, and
        // AddLimb then leaves the rig's leg pointers null.
        all.push_back(std::move(b));
    }

    // Runs after all figures are in, so each gets its right side. A right limb written in a block
    // above would be overwritten here.
    for (Blueprint& b : all) {
        b.armRight = Mirror(b.armLeft);
        b.legRight = Mirror(b.legLeft);
    }
    return all;
}

// Built on the first call and kept for the life of the program, so references into it stay valid.
// All builds share the figures, which is why a build copies what it shifts.
const std::vector<Blueprint>& Roster() {
    static const std::vector<Blueprint> roster = Blueprints();
    return roster;
}

// Adds one child node per shape and registers its renderer, so the resolver must exist beforehand.
// Positions are used as given, which for a body means the hip has already been subtracted.
void AddShapes(engine::Node& part, const std::vector<Shape>& shapes, CharacterResourceResolver& resolver) {
    for (const Shape& s : shapes) {
        engine::Node& node = part.AddChild(s.paint);
        node.SetLocalPosition(s.position);
        node.SetLocalEulerAngles(s.euler);
        node.SetLocalScale(s.scale);
        auto& renderer = node.AddComponent<engine::MeshRenderer>(s.primitive, engine::Material{.color = kLockedSilhouette});
        resolver.AddPart(renderer, s.paint);
    }
}

// Makes the hinge node at the pivot and hangs the shapes under it, so turning the node swings the
// whole limb. No scale is set on the hinge, as it would stretch the shapes below.
engine::Node* AddLimb(engine::Node& parent, const char* name, const Limb& limb, CharacterResourceResolver& resolver) {
    if (limb.shapes.empty()) {
        // The ghost's legs end here. The caller stores the null in the rig, so code that reads a
        // rig must expect missing limbs.
        return nullptr;
    }
    engine::Node& node = parent.AddChild(name);
    node.SetLocalPosition(limb.pivot);
    AddShapes(node, limb.shapes, resolver);
    return &node;
}

}  // namespace

const std::vector<std::string>& CharacterModelNames() {
    // Copied once from the table in the same order, so index 0 is the chick. The strings then live
    // as long as the program, and references to them stay valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Blueprint& b : Roster()) {
            out.emplace_back(b.name);
        }
        return out;
    }();
    return names;
}

// An exact, case-sensitive match: "Robot" is known, "robot" is not. It logs nothing, so a name can
// be tested here before BuildCharacterModel would fall back with a warning.
bool HasCharacterModel(std::string_view model) {
    const auto& names = CharacterModelNames();
    return std::find(names.begin(), names.end(), model) != names.end();
}

engine::Node& BuildCharacterModel(std::string_view model, engine::Node& parent) {
    const auto& roster = Roster();
    auto it = std::find_if(roster.begin(), roster.end(), [&](const Blueprint& b) { return model == b.name; });
    if (it == roster.end()) {
        engine::log::Warning("[Characters] No model '{}', using '{}'", model, roster.front().name);
        it = roster.begin();
    }
    const Blueprint& b = *it;

    engine::Node& look = parent.AddChild("Look");
    // The resolver goes on first because AddShapes registers each renderer with it.
    auto& resolver = look.AddComponent<CharacterResourceResolver>();
    engine::Node& body = look.AddChild("Body");
    // Placing the node at the hip makes the body, with head and arms, tilt from there, while the
    // legs under the look keep their place.
    body.SetLocalPosition({0, b.hip, 0});
    // Body shapes are authored from the feet; the hinge sits at the hips.
    std::vector<Shape> bodyShapes = b.body;
    // Works on a copy, as the table serves later builds too. The robot's chest at 0.4 with a hip
    // of 0.28 becomes 0.12, and the node's own 0.28 brings it back to 0.4.
    for (Shape& s : bodyShapes) {
        s.position.y -= b.hip;
    }
    AddShapes(body, bodyShapes, resolver);
    Limb head = b.head;
    // Only the pivot moves to the body's space; the shapes count from the pivot already. The
    // robot's neck goes from 0.56 above the feet to 0.28 above the hip.
    head.pivot.y -= b.hip;
    Limb armLeft = b.armLeft;
    armLeft.pivot.y -= b.hip;
    Limb armRight = b.armRight;
    armRight.pivot.y -= b.hip;

    // Legs are parented to the look with their pivots unshifted, so a bobbing or leaning body does
    // not drag them along. The braces are evaluated in order, so the head's node is created first
    // and the right leg's last.
    engine::CharacterRig rig{
        .body = &body,
        .head = AddLimb(body, "Head", head, resolver),
        .armLeft = AddLimb(body, "ArmLeft", armLeft, resolver),
        .armRight = AddLimb(body, "ArmRight", armRight, resolver),
        .legLeft = AddLimb(look, "LegLeft", b.legLeft, resolver),
        .legRight = AddLimb(look, "LegRight", b.legRight, resolver),
    };
    look.AddComponent<engine::StateMachine>(Game::Animation::CharacterStateGraph());
    look.AddComponent<engine::CharacterMotion>(rig);
    look.AddComponent<Game::Animation::CharacterAnimatorController>();
    return look;
}
