#pragma once
// Scenery around the track, none of which affects play: a ring of ground pieces laid ahead of the
// runner, a side-scrolling parallax backdrop seen through its own camera, and meshes and sprites
// tinted with the current zone's color. Main thread only.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "engine/storage/resources.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <deque>
#include <memory>
#include <vector>

namespace engine {
class Camera;
class MeshRenderer;
class Node;
class SpriteRenderer;
struct Sprite;
}  // namespace engine

namespace FutureTwist {

class TwistRunner;
class ZoneController;

class ForegroundGenerator final : public engine::Component {
public:
    struct Def {
        float chunkLength = 20.0f;
        int maxChunks = 5;
        float chunkPrebuildOffset = 60.0f;
    };
    struct PoolEntry {
        int Preset = 0;
        engine::Ref<engine::Node> piece;
    };
    ForegroundGenerator(Def def, engine::Node& content, engine::Node& spawnOrigin, TwistRunner& target,
                        std::vector<engine::TemplateFn> preset);

    void Resume();
    void Pause();
    void BuildChunk();
    const std::deque<PoolEntry>& GroundPool() const { return _groundPool; }

    void Start() override;

private:
    engine::Routine BuildWorker();
    void BuildGround(const glm::vec3& pivot);
    engine::Node& GetPoolObject();
    void CreateGround();

    Def _def;
    engine::Ref<engine::Node> _content;
    engine::Ref<engine::Node> _spawnOrigin;
    engine::Ref<TwistRunner> _target;
    std::vector<engine::TemplateFn> _preset;
    std::deque<PoolEntry> _groundPool;  // the ring, oldest first
    int _index = 0;
    glm::vec3 _chunkPosition{0.0f};
    engine::RoutineId _build;
};

// On the backdrop camera's node. Each layer holds one sprite; it is copied side by side to cover
// the screen, and the copies leapfrog as the camera drifts while the runner runs.
class ParallaxScroll final : public engine::Component {
public:
    ParallaxScroll(std::vector<engine::Node*> levels, float choke, float scrollSpeed, TwistRunner& runner);

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    const glm::vec2& ScreenBounds() const { return screenBounds; }

    std::vector<engine::Ref<engine::Node>> levels;
    float choke;
    float scrollSpeed;
    engine::Ref<engine::Camera> mainCamera;
    glm::vec2 screenBounds{0.0f};
    glm::vec3 lastScreenPosition{0.0f};

private:
    void LoadChildObjects(engine::Node& layer);
    void RepositionChildObjects(engine::Node& layer);
    static float SpriteWidth(const engine::Node& node);

    engine::Ref<TwistRunner> _runner;
};

// A mesh in the zone's color (brightened: the zone material's color input is scaled by 3).
class RendererZoneColor final : public engine::Component {
public:
    static constexpr float kBrighten = 3.0f;
    explicit RendererZoneColor(engine::Color base = engine::Color(1.0f / kBrighten)) : _base(base) {}

    void Awake() override;
    void Start() override;
    void OnDestroy() override { _onZone.Reset(); }

private:
    void Apply(const engine::Color& color);

    engine::Ref<engine::MeshRenderer> rend;
    engine::Ref<ZoneController> zoneController;
    engine::Color _base;  // what the material's texture would contribute; the zone color scales it
    engine::Subscription _onZone;
};

// A sprite tinted with the zone's color as it is.
class SpriteZoneColor final : public engine::Component {
public:
    void Awake() override;
    void Start() override;
    void OnDestroy() override { _onZone.Reset(); }

private:
    engine::Ref<engine::SpriteRenderer> sprite;
    engine::Ref<ZoneController> zoneController;
    engine::Subscription _onZone;
};

// A soft, tileable hill silhouette (white, for tinting): the backdrop layers' picture.
std::shared_ptr<engine::Sprite> HillSprite(int width, int height, int hills, float seed);
// A soft-edged white disc (the backdrop's sun).
std::shared_ptr<engine::Sprite> DiscSprite(int size);

}  // namespace FutureTwist
