/*
 * Lays and recycles the ground ahead of the runner, scrolls and wraps the backdrop layers around
 * the camera, tints renderers with the zone color and paints the hill and disc pictures. Ground
 * and backdrop poll the runner frame by frame, the ground for its position and the backdrop for
 * whether it runs. The tints are driven by the zone controller's event instead, after one reading
 * of the current color in Start. The backdrop's node moves in Update and its layers answer in
 * LateUpdate, so they see that frame's final drift.
 */
#include "game/games/futuretwist/scenery.h"

#include "engine/anim/smooth_damp.h"
#include "engine/core/app.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/games/futuretwist/level_manager.h"
#include "game/games/futuretwist/player.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace FutureTwist {

namespace {
constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
constexpr float kParallaxSmoothTime = 0.3f;

// Null without a level hub; the zone color components then leave their renderer's color as it was
// authored.
ZoneController* HubZones() {
    LevelManager* hub = LevelManager::InstanceIfAny();
    return hub ? hub->zoneController.Get() : nullptr;
}
}  // namespace

// --- ForegroundGenerator -------------------------------------------------------------------------

ForegroundGenerator::ForegroundGenerator(Def def, engine::Node& content, engine::Node& spawnOrigin, TwistRunner& target,
                                         std::vector<engine::TemplateFn> preset)
    : _def(def), _content(content), _spawnOrigin(spawnOrigin), _target(target), _preset(std::move(preset)) {}

// The first fill stops at maxChunks because one more piece would take back the first one laid.
// With the origin and the runner at z 0, a chunkLength of 10 and a chunkPrebuildOffset of 25,
// pieces go to 0, 10 and 20, and _chunkPosition is left at 30 for the worker.
void ForegroundGenerator::Start() {
    if (_spawnOrigin) {
        _chunkPosition = _spawnOrigin->WorldPosition();
    }
    // The ground the runner stands on is there from the first frame; later pieces come one a frame.
    for (int i = 0; i < _def.maxChunks && _target && !_preset.empty() && _content &&
                    _chunkPosition.z < _target->GetNode().WorldPosition().z + _def.chunkPrebuildOffset;
         ++i) {
        BuildChunk();
    }
    Resume();
}

void ForegroundGenerator::Resume() {
    // Keeps a single worker alive: a second one would share _chunkPosition and could lay two
    // pieces in a frame.
    Pause();
    _build = StartRoutine(BuildWorker());
}

void ForegroundGenerator::Pause() {
    if (_build) {
        StopRoutine(_build);
        _build = {};
    }
}

engine::Routine ForegroundGenerator::BuildWorker() {
    for (;;) {
        // Waiting comes before the test, so each turn of the endless loop gives control back even
        // when no piece is due.
        co_await engine::Wait::EndOfFrame();
        if (_target && _chunkPosition.z < _target->GetNode().WorldPosition().z + _def.chunkPrebuildOffset) {
            BuildChunk();
        }
    }
}

void ForegroundGenerator::BuildChunk() {
    if (_preset.empty() || !_content) {
        return;
    }
    BuildGround(_chunkPosition);
    // The step is the same whatever preset was used, so presets have to be chunkLength long to
    // meet without gaps or overlap.
    _chunkPosition += kForward * _def.chunkLength;
}

void ForegroundGenerator::BuildGround(const glm::vec3& pivot) {
    engine::Node& piece = GetPoolObject();
    // Only z follows the track; x and y stay as the template placed them.
    const glm::vec3 at = piece.WorldPosition();
    piece.SetWorldPosition({at.x, at.y, pivot.z});
    piece.SetWorldRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

engine::Node& ForegroundGenerator::GetPoolObject() {
    if (static_cast<int>(_groundPool.size()) < _def.maxChunks) {
        CreateGround();
    } else {
        // The deque is kept in laying order, so the front is the piece furthest back on the track.
        // It is moved while still active, so maxChunks pieces must reach from behind the view to
        // chunkPrebuildOffset ahead, or a visible one jumps forward.
        PoolEntry oldest = std::move(_groundPool.front());
        _groundPool.pop_front();
        _groundPool.push_back(std::move(oldest));
    }
    // Both branches leave the piece to use at the back.
    engine::Node& piece = *_groundPool.back().piece;
    piece.SetActive(true);
    return piece;
}

void ForegroundGenerator::CreateGround() {
    engine::Node* made = nullptr;
    {
        engine::BuildScope scope;
        made = &_preset[static_cast<std::size_t>(_index)](*_content);
    }
    // Presets are used in turn, not at random: three of them give 0, 1, 2, 0 and so on.
    _index = (_index + 1) % static_cast<int>(_preset.size());
    _groundPool.push_back(PoolEntry{.Preset = _index, .piece = made});  // records the advanced index
}

// --- ParallaxScroll ------------------------------------------------------------------------------

ParallaxScroll::ParallaxScroll(std::vector<engine::Node*> layers, float overlap, float speed, TwistRunner& runner)
    : choke(overlap), scrollSpeed(speed), _runner(runner) {
    for (engine::Node* layer : layers) {
        levels.emplace_back(layer);
    }
}

float ParallaxScroll::SpriteWidth(const engine::Node& node) {
    const auto* sprite = node.GetComponent<engine::SpriteRenderer>();
    return sprite ? sprite->size.x * node.WorldScale().x : 0.0f;
}

void ParallaxScroll::Start() {
    mainCamera = GetComponent<engine::Camera>();
    if (mainCamera) {
        // The upper right corner where the layers' plane (z = 0 in front of the camera) meets the view.
        glm::vec2 size{1280.0f, 720.0f};
        if (const auto* renderer = engine::App::Current().GetSubsystem<engine::Renderer>()) {
            size = glm::vec2(renderer->ScreenSize());
        }
        const glm::vec3 camera = GetNode().WorldPosition();
        if (const auto corner = mainCamera->ScreenPointOnPlane({size.x, 0.0f}, size, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f})) {
            // Kept relative to the camera: x is how far the view reaches to one side, and the
            // wrapping uses it for both sides. If the corner's ray misses the plane, the earlier
            // value stays.
            screenBounds = {corner->x - camera.x, corner->y - camera.y};
        }
    }
    // Has to follow the measuring above, since the number of copies depends on screenBounds.
    for (const auto& layer : levels) {
        if (layer) {
            LoadChildObjects(*layer);
        }
    }
    lastScreenPosition = GetNode().WorldPosition();
}

void ParallaxScroll::LoadChildObjects(engine::Node& layer) {
    auto* sprite = layer.GetComponent<engine::SpriteRenderer>();
    const float w = SpriteWidth(layer);
    // The copies are w - choke apart; a step of 0 or less can't fill the view and would spoil the
    // division below. A missing sprite gives a width of 0.
    if (sprite == nullptr || w - choke <= 0.0f) {
        return;
    }
    // With w 10, choke 1 and screenBounds.x 12 this is 24 / 9 rounded up, so 3. The loop includes
    // n and makes 4 copies, at x 0, 9, 18 and 27; the extra one is the spare for wrapping.
    const int n = static_cast<int>(std::ceil(2.0f * screenBounds.x / (w - choke)));
    const glm::vec3 at = layer.WorldPosition();
    for (int i = 0; i <= n; ++i) {
        engine::Node& copy = layer.AddChild(fmt::format("{}{}", layer.Name(), i));
        auto& renderer = copy.AddComponent<engine::SpriteRenderer>();
        renderer.sprite = sprite->sprite;
        renderer.color = sprite->color;
        renderer.size = sprite->size;
        renderer.sortOrder = sprite->sortOrder;
        renderer.layer = sprite->layer;
        // The row starts at world x 0 wherever the layer stands; only y and z are taken from the
        // layer.
        copy.SetWorldPosition({(w - choke) * static_cast<float>(i), at.y, at.z});
    }
    engine::Destroy(*sprite);  // only the copies show
}

void ParallaxScroll::Update() {
    if (!_runner || !_runner->IsRunning()) {
        return;
    }
    engine::Node& self = GetNode();
    glm::vec3 velocity{0.0f};  // each frame starts from rest, so the drift never builds up
    const glm::vec3 here = self.WorldPosition();
    // scrollSpeed is the distance to a goal that moves along with the node, not units per second;
    // one step from rest covers only a small part of it.
    self.SetWorldPosition(engine::SmoothDamp(here, here + glm::vec3(scrollSpeed, 0.0f, 0.0f), velocity, kParallaxSmoothTime,
                                             engine::kUnlimitedSpeed, engine::Time::DeltaTime()));
}

void ParallaxScroll::LateUpdate() {
    if (!_runner || !_runner->IsRunning()) {
        // lastScreenPosition isn't refreshed while the runner stands, so a shift of the node in
        // that time reaches the layers in the first running frame.
        return;
    }
    const glm::vec3 here = GetNode().WorldPosition();
    for (const auto& layerRef : levels) {
        engine::Node* layer = layerRef.Get();
        if (layer == nullptr) {
            continue;
        }
        RepositionChildObjects(*layer);
        const float z = layer->WorldPosition().z;
        // The share of the camera's movement that the layer copies. With the camera at z -10 and a
        // layer at z 40 it is 0.75: the camera moves 2, the layer 1.5, and it seems to slide back
        // by 0.5. Deeper layers come closer to 1 and seem to stand still. A layer at z 0 would
        // divide by zero and stays fixed in the world instead.
        const float factor = z == 0.0f ? 0.0f : 1.0f - std::clamp(std::abs(here.z / z), 0.0f, 1.0f);
        layer->Translate({factor * (here.x - lastScreenPosition.x), 0.0f, 0.0f});
    }
    lastScreenPosition = here;
}

void ParallaxScroll::RepositionChildObjects(engine::Node& layer) {
    if (layer.ChildCount() == 0) {
        return;
    }
    engine::Node& first = layer.Child(0);
    engine::Node& last = layer.Child(layer.ChildCount() - 1);
    const float h = SpriteWidth(last) * 0.5f - choke;
    const float x = GetNode().WorldPosition().x;
    const glm::vec3 lastAt = last.WorldPosition();
    const glm::vec3 firstAt = first.WorldPosition();
    if (x + screenBounds.x > lastAt.x + h) {
        // Sibling order must match the order along x, because the next call takes child 0 as the
        // leftmost copy and the last child as the rightmost. One copy moves per call, so a long
        // camera jump takes several frames to fill.
        first.SetSiblingIndex(layer.ChildCount() - 1);
        first.SetWorldPosition({lastAt.x + 2.0f * h, lastAt.y, lastAt.z});
    } else if (x - screenBounds.x < firstAt.x - h) {
        last.SetSiblingIndex(0);
        last.SetWorldPosition({firstAt.x - 2.0f * h, firstAt.y, firstAt.z});
    }
}

// --- Zone colors ---------------------------------------------------------------------------------

void RendererZoneColor::Awake() {
    zoneController = HubZones();
    if (!rend) {
        rend = GetComponent<engine::MeshRenderer>();
    }
    if (zoneController) {
        // Subscribed in Awake and read once in Start, so a color change between the two isn't
        // lost.
        _onZone = zoneController->OnZoneChange.Add([this](const engine::Color& c) { Apply(c); });
    }
}

void RendererZoneColor::Start() {
    if (zoneController) {
        Apply(zoneController->CurrentZoneColor());
    }
}

void RendererZoneColor::Apply(const engine::Color& color) {
    if (rend) {
        // Computed from the untouched _base each time, so successive zones don't multiply into
        // each other. The cap works per channel, so a color brightened past 1 can shift in hue.
        rend->SetColor(glm::min(_base * color * kBrighten, engine::Color(1.0f)));
    }
}

void SpriteZoneColor::Awake() {
    zoneController = HubZones();
    if (!sprite) {
        sprite = GetComponent<engine::SpriteRenderer>();
    }
    if (zoneController) {
        // Unlike the mesh version this replaces the color outright, alpha included.
        _onZone = zoneController->OnZoneChange.Add([this](const engine::Color& c) {
            if (sprite) {
                sprite->color = c;
            }
        });
    }
}

void SpriteZoneColor::Start() {
    if (zoneController && sprite) {
        sprite->color = zoneController->CurrentZoneColor();
    }
}

// --- Backdrop picture ----------------------------------------------------------------------------

std::shared_ptr<engine::Sprite> HillSprite(int width, int height, int hills, float seed) {
    auto texture = std::make_shared<engine::Texture>(width, height);
    std::uint32_t* pixels = texture->Pixels();
    const float tau = 6.2831853f;
    for (int x = 0; x < width; ++x) {
        const float u = static_cast<float>(x) / static_cast<float>(width);
        // Whole periods across the width, so copies placed side by side join without a seam.
        const float ridge = 0.55f + 0.22f * std::sin(tau * hills * u + seed) + 0.1f * std::sin(tau * 2 * hills * u + 2 * seed);
        // The two waves keep ridge between 0.23 and 0.87, so the line stays inside the picture. A
        // ridge of 0.75 at height 100 gives top 25, and the rows from there on are filled.
        const int top = static_cast<int>((1.0f - ridge) * static_cast<float>(height));
        for (int y = 0; y < height; ++y) {
            // Row top gets 0.5, so alpha 127; the row before it gets 0 and the one after it 255.
            const float edge = std::clamp(static_cast<float>(y - top) + 0.5f, 0.0f, 1.0f);
            const auto alpha = static_cast<std::uint32_t>(edge * 255.0f);
            // Every pixel is white and only alpha varies, which leaves the tint to the sprite
            // renderer's color.
            pixels[y * width + x] = 0x00ffffffu | (alpha << 24);
        }
    }
    texture->Touch(0, height);
    return engine::Sprite::FromTexture(std::move(texture));
}

std::shared_ptr<engine::Sprite> DiscSprite(int size) {
    auto texture = std::make_shared<engine::Texture>(size, size);
    std::uint32_t* pixels = texture->Pixels();
    const float r = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
            // Distances are taken between pixel centers, and the last unit inside the radius fades
            // out. At size 64 the pixel at x 0, y 32 is about 31.5 from the middle, which leaves
            // 0.496 and alpha 126; the corners are clamped to 0.
            const auto alpha = static_cast<std::uint32_t>(std::clamp(r - d, 0.0f, 1.0f) * 255.0f);
            pixels[y * size + x] = 0x00ffffffu | (alpha << 24);
        }
    }
    texture->Touch(0, size);
    return engine::Sprite::FromTexture(std::move(texture));
}

}  // namespace FutureTwist
