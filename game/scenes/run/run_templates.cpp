#include "game/scenes/run/run_templates.h"

#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/storage/resources.h"
#include "game/games/run/enemy.h"
#include "game/games/run/pickups.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace scenes::run {
namespace {

using engine::Node;
using engine::Primitive;
using engine::Rgb;
using Games::Run::TrackGeneration::Chunk;
using Games::Run::TrackGeneration::ClaimConfig;
using Games::Run::TrackGeneration::ECellType;
using Games::Run::TrackGeneration::EClaim;

constexpr float kChunkMetres = kCellSize.x * kChunkLength;

struct BiomeLook {
    const char* name;
    engine::Color lane;     // the two running lanes
    engine::Color laneAlt;  // every other tile, for a sense of speed
    engine::Color verge;    // beside the road
    engine::Color curb;
    engine::Color obstacle;
    engine::Color obstacleTrim;
    engine::Color enemy;
    engine::Color enemyTrim;
    engine::Color plant;
    engine::Color trunk;
};

constexpr BiomeLook kMeadow{"Meadow",      Rgb(0xf6efe4), Rgb(0xece2d3), Rgb(0x9fe3a8), Rgb(0xffffff), Rgb(0xff6f61),
                            Rgb(0xffd1c9), Rgb(0x8f6bff), Rgb(0xd9ccff), Rgb(0x5fcf86), Rgb(0xb98b6a)};
constexpr BiomeLook kDunes{"Dunes",       Rgb(0xfbe7c6), Rgb(0xf3d9ae), Rgb(0xffc98f), Rgb(0xfff6e8), Rgb(0xe0524f),
                           Rgb(0xffe08a), Rgb(0xff8a3d), Rgb(0xffe3b3), Rgb(0x59c39a), Rgb(0xd9a066)};

Node& Shape(Node& parent, const char* name, Primitive primitive, const glm::vec3& at, const glm::vec3& scale,
            const engine::Color& color, bool unlit = false) {
    Node& node = parent.AddChild(name);
    node.SetLocalPosition(at);
    node.SetLocalScale(scale);
    node.AddComponent<engine::MeshRenderer>(primitive, engine::Material{.color = color, .unlit = unlit});
    return node;
}

// Spins about the up axis and bobs: pickups float, hazards stand.
class Hover final : public engine::Component {
public:
    Hover(float degreesPerSecond, float bob) : _speed(degreesPerSecond), _bob(bob) {}
    void Start() override { _base = GetNode().LocalPosition().y; }
    void Update() override {
        _time += engine::Time::DeltaTime();
        GetNode().SetLocalEulerAngles({0.0f, _time * _speed, 0.0f});
        glm::vec3 p = GetNode().LocalPosition();
        p.y = _base + _bob * std::sin(_time * 4.0f);
        GetNode().SetLocalPosition(p);
    }

private:
    float _speed;
    float _bob;
    float _base = 0.0f;
    float _time = 0.0f;
};

// One chunk of road: the two lanes in tiles, a dashed middle line, curbs, and scenery at the sides
// (its layout picked by `variant`, so neighbouring pieces differ).
Node& BuildGround(Node& parent, const BiomeLook& look, int variant) {
    Node& root = parent.AddChild(fmt::format("{}Ground{}", look.name, variant));
    Shape(root, "Base", Primitive::Box, {kChunkMetres * 0.5f, -0.3f, 0.0f}, {kChunkMetres + 0.02f, 0.6f, 4.6f}, look.lane);
    for (int row = 0; row < kChunkLength; ++row) {
        const float x = kCellSize.x * (static_cast<float>(row) + 0.5f);
        const bool alt = (row + variant) % 2 == 1;
        for (const float z : {-1.0f, 1.0f}) {
            Shape(root, "Tile", Primitive::Box, {x, 0.005f, z}, {kCellSize.x - 0.12f, 0.01f, 1.8f},
                  alt ? look.laneAlt : look.lane);
        }
        Shape(root, "Dash", Primitive::Box, {x, 0.03f, 0.0f}, {1.6f, 0.04f, 0.14f}, Rgb(0xffffff));
    }
    for (const float z : {-2.4f, 2.4f}) {
        Shape(root, "Curb", Primitive::Box, {kChunkMetres * 0.5f, 0.06f, z}, {kChunkMetres + 0.02f, 0.18f, 0.22f}, look.curb);
        Shape(root, "Verge", Primitive::Box, {kChunkMetres * 0.5f, -0.12f, z * 3.6f}, {kChunkMetres + 0.02f, 0.2f, 13.0f},
              look.verge);
    }
    // Scenery: round trees in the meadow, cacti in the dunes.
    const bool dunes = look.name == kDunes.name;
    for (int i = 0; i < 3; ++i) {
        const float x = 2.0f + static_cast<float>(i) * 4.0f + static_cast<float>((variant + i) % 2) * 1.5f;
        const float side = (i + variant) % 2 == 0 ? 1.0f : -1.0f;
        const float z = side * (4.2f + static_cast<float>((i * 7 + variant * 3) % 5) * 0.9f);
        if (dunes) {
            Shape(root, "Cactus", Primitive::Capsule, {x, 0.9f, z}, {0.45f, 0.9f, 0.45f}, look.plant);
            Shape(root, "Arm", Primitive::Capsule, {x, 1.0f, z + 0.35f}, {0.22f, 0.4f, 0.22f}, look.plant);
        } else {
            Shape(root, "Trunk", Primitive::Cylinder, {x, 0.4f, z}, {0.25f, 0.8f, 0.25f}, look.trunk);
            Shape(root, "Crown", Primitive::Sphere, {x, 1.3f, z}, glm::vec3(1.3f), look.plant);
        }
    }
    return root;
}

Node& BuildObstacle(Node& parent, const BiomeLook& look) {
    Node& root = parent.AddChild(fmt::format("{}Obstacle", look.name));
    root.AddComponent<engine::Collider>(
        engine::BoxColliderDef{.size = {1.0f, 1.2f, 1.3f}, .center = {0.0f, 0.6f, 0.0f}, .trigger = true});
    root.AddComponent<Games::Run::Obstacle>(root);
    if (look.name == kDunes.name) {
        Shape(root, "Rock", Primitive::RoundedBox, {0.0f, 0.55f, 0.0f}, {1.1f, 1.1f, 1.4f}, look.obstacle);
        Shape(root, "Spike", Primitive::Cone, {0.0f, 1.35f, 0.0f}, {0.6f, 0.6f, 0.6f}, look.obstacleTrim);
    } else {
        Shape(root, "Crate", Primitive::RoundedBox, {0.0f, 0.6f, 0.0f}, {1.1f, 1.2f, 1.5f}, look.obstacle);
        Shape(root, "Band", Primitive::Box, {0.0f, 0.6f, 0.0f}, {1.14f, 0.22f, 1.54f}, look.obstacleTrim);
    }
    Shape(root, "Shadow", Primitive::Cylinder, {0.0f, 0.02f, 0.0f}, {1.7f, 0.01f, 1.9f}, Rgb(0x4a3f6b, 0.18f));
    return root;
}

Node& BuildEnemy(Node& parent, const BiomeLook& look) {
    Node& root = parent.AddChild(fmt::format("{}Enemy", look.name));
    // What makes it jump: reaches 9 m towards the runner (-x) and over both lanes.
    root.AddComponent<engine::Collider>(
        engine::BoxColliderDef{.size = {9.0f, 2.0f, 6.0f}, .center = {-5.0f, 0.8f, 0.0f}, .trigger = true});
    Node& view = root.AddChild("View");
    auto& enemy = root.AddComponent<Games::Run::Enemy>(view, 0.28f);
    (void)enemy;
    Node& body = root.AddChild("Body");
    body.AddComponent<engine::Collider>(
        engine::BoxColliderDef{.size = {1.0f, 1.2f, 1.1f}, .center = {0.0f, 0.6f, 0.0f}, .trigger = true});
    body.AddComponent<Games::Run::Pickup>(root);
    Shape(view, "Blob", Primitive::Sphere, {0.0f, 0.62f, 0.0f}, {1.15f, 1.05f, 1.15f}, look.enemy);
    Shape(view, "Belly", Primitive::Sphere, {0.0f, 0.5f, 0.32f}, {0.7f, 0.6f, 0.5f}, look.enemyTrim);
    for (const float x : {-0.22f, 0.22f}) {
        Shape(view, "Eye", Primitive::Sphere, {x, 0.86f, 0.45f}, glm::vec3(0.24f), Rgb(0xffffff));
        Shape(view, "Pupil", Primitive::Sphere, {x, 0.86f, 0.56f}, glm::vec3(0.11f), Rgb(0x2e2a40));
        Shape(view, "Horn", Primitive::Cone, {x * 1.6f, 1.22f, 0.0f}, {0.2f, 0.35f, 0.2f}, look.enemyTrim);
    }
    Shape(root, "Shadow", Primitive::Cylinder, {0.0f, 0.02f, 0.0f}, {1.4f, 0.01f, 1.4f}, Rgb(0x4a3f6b, 0.18f));
    return root;
}

// A pickup floats and spins above a glow on the ground; `kind` is its component (what the runner
// finds), and the look goes under the returned spinning node.
template <typename Kind>
Node& BuildPickup(Node& parent, const char* name, float spin, const engine::Color& glow, Node*& look) {
    Node& root = parent.AddChild(name);
    root.AddComponent<engine::Collider>(engine::SphereColliderDef{.radius = 0.6f, .center = {0.0f, 0.9f, 0.0f}, .trigger = true});
    root.AddComponent<Kind>();
    look = &root.AddChild("Spin");
    look->SetLocalPosition({0.0f, 0.9f, 0.0f});
    look->AddComponent<Hover>(spin, 0.12f);
    Shape(root, "Glow", Primitive::Cylinder, {0.0f, 0.02f, 0.0f}, {1.0f, 0.01f, 1.0f}, glow, true);
    return root;
}

Node& BuildShield(Node& parent) {
    Node* spin = nullptr;
    Node& root = BuildPickup<Games::Run::ShieldPickup>(parent, "ShieldPickup", 120.0f, Rgb(0x3fd0ff, 0.35f), spin);
    Shape(*spin, "Core", Primitive::RoundedBox, {0.0f, 0.0f, 0.0f}, {0.42f, 0.5f, 0.14f}, Rgb(0x3fd0ff), true);
    Shape(*spin, "Bubble", Primitive::Sphere, {0.0f, 0.0f, 0.0f}, glm::vec3(0.95f), Rgb(0x9ff0ff, 0.4f), true);
    return root;
}

// The x2 doubler: a gold coin standing on its edge.
Node& BuildPoint(Node& parent) {
    Node* spin = nullptr;
    Node& root = BuildPickup<Games::Run::PointsPickup>(parent, "PointsPickup", 160.0f, Rgb(0xffc62e, 0.35f), spin);
    Shape(*spin, "Coin", Primitive::Cylinder, {0.0f, 0.0f, 0.0f}, {0.85f, 0.16f, 0.85f}, Rgb(0xffc62e), true)
        .SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    Shape(*spin, "Face", Primitive::Cylinder, {0.0f, 0.0f, 0.0f}, {0.55f, 0.18f, 0.55f}, Rgb(0xfff0a8), true)
        .SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    return root;
}

std::string GroundPath(const BiomeLook& look, int variant) { return fmt::format("Run/{}/Ground{}", look.name, variant); }

}  // namespace

void RegisterRunTemplates() {
    for (const BiomeLook* look : {&kMeadow, &kDunes}) {
        for (int variant = 0; variant < 2; ++variant) {
            engine::Resources::RegisterTemplate(GroundPath(*look, variant), [look, variant](Node& parent) -> Node& {
                return BuildGround(parent, *look, variant);
            });
        }
        engine::Resources::RegisterTemplate(fmt::format("Run/{}/Obstacle", look->name),
                                            [look](Node& parent) -> Node& { return BuildObstacle(parent, *look); });
        engine::Resources::RegisterTemplate(fmt::format("Run/{}/Enemy", look->name),
                                            [look](Node& parent) -> Node& { return BuildEnemy(parent, *look); });
    }
    engine::Resources::RegisterTemplate(kShieldTemplate, [](Node& parent) -> Node& { return BuildShield(parent); });
    engine::Resources::RegisterTemplate(kPointTemplate, [](Node& parent) -> Node& { return BuildPoint(parent); });
}

const std::vector<std::shared_ptr<Games::Run::BiomePreset>>& RunBiomes() {
    static const std::vector<std::shared_ptr<Games::Run::BiomePreset>> biomes = [] {
        std::vector<std::shared_ptr<Games::Run::BiomePreset>> out;
        for (const BiomeLook* look : {&kMeadow, &kDunes}) {
            out.push_back(std::make_shared<Games::Run::BiomePreset>(
                look->name, std::vector<std::string>{GroundPath(*look, 0), GroundPath(*look, 1)},
                fmt::format("Run/{}/Obstacle", look->name), fmt::format("Run/{}/Enemy", look->name)));
        }
        return out;
    }();
    return biomes;
}

// Dense but always passable: every row keeps one lane free of hazards (one hazard a row at most),
// an obstacle closes the other lane of the next row to hazards (no switch needed within one row
// after it), and an enemy, which may jump into the runner's lane, closes both lanes of the next
// row and the other lane of its own row so there is room to dodge it. Pickups may sit anywhere
// not Blocked; a pickup blocks the row after it in its own lane from other pickups.
std::vector<ClaimConfig> RunClaimConfigs() {
    return {
        {ECellType::Obstacle, {{1, 1, EClaim::Obstacle}}},
        {ECellType::Enemy, {{0, 1, EClaim::Enemy}, {1, 0, EClaim::Enemy}, {1, 1, EClaim::Enemy}}},
        {ECellType::Shield, {{1, 0, EClaim::Blocked}}},
        {ECellType::Point, {{1, 0, EClaim::Blocked}}},
    };
}

std::vector<Chunk> RunTutorialChunks() {
    struct Placed {
        int chunk, row, line;
        ECellType type;
    };
    // Line 0 is the Left lane (z = -1), where the runner starts.
    const Placed placed[] = {
        {1, 1, 0, ECellType::Obstacle}, {2, 1, 1, ECellType::Obstacle}, {3, 2, 1, ECellType::Enemy},
        {4, 1, 0, ECellType::Shield},   {4, 1, 1, ECellType::Shield},   {5, 0, 0, ECellType::Obstacle},
        {5, 2, 1, ECellType::Obstacle}, {6, 1, 0, ECellType::Point},    {6, 1, 1, ECellType::Point},
    };
    std::vector<Chunk> chunks(8, Chunk(kChunkLength, 2));
    for (const Placed& p : placed) {
        chunks[static_cast<std::size_t>(p.chunk)].AddObject(p.row, p.line, p.type);
    }
    return chunks;
}

}  // namespace scenes::run
