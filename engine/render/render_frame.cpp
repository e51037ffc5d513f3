/*
 * Turns the live cameras, meshes and sprites into flat lists of passes, batches and instances.
 * Build snapshots the visible meshes once, orders the cameras and resolves one light, then calls
 * AddPass per camera, which appends to the same frame. Opaque meshes are grouped by a small
 * integer key, transparent items are sorted by depth, and the opaque ones have to be added first.
 * A pass refers to its batches, and a batch to its instances or sprites, by index ranges, so the
 * vectors may reallocate while they are filled.
 */
#include "engine/render/render_frame.h"

#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/registry.h"
#include "engine/render/sprite_renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Four shading variants per primitive, so keys run from 0 to kKeys - 1 and can index _counts
// directly.
constexpr std::uint16_t kKeys = static_cast<std::uint16_t>(Primitive::Count) * 4;

std::uint16_t KeyOf(Primitive p, const Material& m) {
    return static_cast<std::uint16_t>(static_cast<unsigned>(p) * 4 + (m.unlit ? 2u : 0u) + (m.fog ? 1u : 0u));
}
// Inverse of KeyOf: a primitive of value 3, unlit and without fog, gives 3 * 4 + 2 = 14; then 14 /
// 4, 14 & 2 and 14 & 1 give the three parts back.
DrawBatch BatchOf(std::uint16_t key) {
    return DrawBatch{.mesh = static_cast<Primitive>(key / 4), .unlit = (key & 2) != 0, .fog = (key & 1) != 0};
}
// Leaves kind, transparent and texture out, so a caller comparing keys has to check those itself.
std::uint16_t KeyOf(const DrawBatch& b) {
    return KeyOf(b.mesh, Material{.unlit = b.unlit, .fog = b.fog});
}
}  // namespace

void RenderFrame::Clear() {
    passes.clear();
    batches.clear();
    instances.clear();
    sprites.clear();
}

void FrameBuilder::Build(RenderFrame& frame, glm::ivec2 screen) {
    frame.Clear();
    _drawables.clear();
    for (const MeshRenderer* r : Registry<MeshRenderer>::Items()) {
        const Material& m = r->GetMaterial();
        if (m.color.a <= 0.0f) {
            continue;
        }
        _drawables.push_back(
            {r->GetNode().WorldMatrix(), m.color, r->Layer(), KeyOf(r->GetPrimitive(), m), m.Transparent()});
    }
    const auto& cameras = Registry<Camera>::Items();
    _cameras.assign(cameras.begin(), cameras.end());
    std::sort(_cameras.begin(), _cameras.end(), [](const Camera* a, const Camera* b) {
        const bool at = a->Target() != nullptr;
        const bool bt = b->Target() != nullptr;
        if (at != bt) {
            return at;
        }
        if (a->Settings().depth != b->Settings().depth) {
            return a->Settings().depth < b->Settings().depth;
        }
        return a->GetNode().Name() < b->GetNode().Name();
    });
    LightSettings light;
    if (!Registry<LightEnvironment>::Items().empty()) {
        light = Registry<LightEnvironment>::Items().front()->Resolved();
    }
    // A zero vector cannot be normalized without dividing by zero, so it is passed on as it is.
    if (glm::dot(light.sunDirection, light.sunDirection) > 0.0f) {
        light.sunDirection = glm::normalize(light.sunDirection);
    }
    for (const Camera* camera : _cameras) {
        AddPass(frame, *camera, screen, light);
    }
}

void FrameBuilder::AddPass(RenderFrame& frame, const Camera& camera, glm::ivec2 screen, const LightSettings& light) {
    CameraPass pass;
    pass.camera = &camera;
    pass.target = camera.Target().get();
    pass.targetSize = pass.target ? glm::ivec2(pass.target->Width(), pass.target->Height()) : screen;
    const glm::vec4 vp = camera.Settings().viewport;
    const glm::vec2 size(pass.targetSize);
    // The viewport is given in fractions of the target: (0.5, 0, 0.5, 1) on 1080 x 1920 becomes
    // (540, 0, 540, 1920).
    pass.viewport = glm::ivec4(std::lround(vp.x * size.x), std::lround(vp.y * size.y), std::lround(vp.z * size.x),
                               std::lround(vp.w * size.y));
    // Returns before anything is appended, so a skipped camera leaves no stray batches, and the
    // aspect ratio below has a non-zero divisor.
    if (pass.viewport.z <= 0 || pass.viewport.w <= 0) {
        return;
    }
    pass.view = camera.ViewMatrix();
    pass.projection = camera.ProjectionMatrix(static_cast<float>(pass.viewport.z) / static_cast<float>(pass.viewport.w));
    pass.position = camera.GetNode().WorldPosition();
    pass.light = light;
    const std::uint32_t mask = camera.Settings().cullingMask;
    // Has to be set before AddTransparent, which reads it to tell this pass's batches from earlier
    // ones.
    pass.firstBatch = static_cast<std::uint32_t>(frame.batches.size());
    AddOpaque(frame, mask);
    AddTransparent(frame, pass, mask);
    pass.batchCount = static_cast<std::uint32_t>(frame.batches.size()) - pass.firstBatch;
    frame.passes.push_back(pass);
}

// A counting sort by batch key: one batch per key that has instances, in key order.
void FrameBuilder::AddOpaque(RenderFrame& frame, std::uint32_t mask) {
    _counts.assign(kKeys, 0);
    for (const Drawable& d : _drawables) {
        if (!d.transparent && (d.layer & mask) != 0) {
            ++_counts[d.key];
        }
    }
    // Instances of earlier passes stay in front. With 10 there already, 3 of key 2 and 2 of key 5,
    // the batches start at 10 and 13 and the list grows to 15.
    auto offset = static_cast<std::uint32_t>(frame.instances.size());
    for (std::uint16_t k = 0; k < kKeys; ++k) {
        if (_counts[k] == 0) {
            continue;
        }
        DrawBatch batch = BatchOf(k);
        batch.first = offset;
        offset += _counts[k];
        _counts[k] = static_cast<std::uint32_t>(frame.batches.size());  // now: the batch's index
        frame.batches.push_back(batch);
    }
    frame.instances.resize(offset);
    // Here count starts at 0 and serves as the write cursor, ending at the number counted above.
    // The filter has to match the first loop's exactly, or instances would spill into the next
    // batch.
    for (const Drawable& d : _drawables) {
        if (!d.transparent && (d.layer & mask) != 0) {
            DrawBatch& batch = frame.batches[_counts[d.key]];
            frame.instances[batch.first + batch.count++] = {d.model, d.color};
        }
    }
}

// Transparent meshes and sprites share one back-to-front order (the view looks down +Z, so the
// farthest has the largest view z); sprites at equal distance go by their sort order.
void FrameBuilder::AddTransparent(RenderFrame& frame, const CameraPass& pass, std::uint32_t mask) {
    _sorted.clear();
    const auto viewDepth = [&](const glm::vec3& p) { return (pass.view * glm::vec4(p, 1.0f)).z; };
    for (std::uint32_t i = 0; i < _drawables.size(); ++i) {
        const Drawable& d = _drawables[i];
        if (d.transparent && (d.layer & mask) != 0) {
            // Column 3 of the matrix is the translation, so a mesh is sorted by its origin, not by
            // its nearest point.
            _sorted.push_back({viewDepth(glm::vec3(d.model[3])), 0, i, false});
        }
    }
    const auto& sprites = Registry<SpriteRenderer>::Items();
    for (std::uint32_t i = 0; i < sprites.size(); ++i) {
        const SpriteRenderer& s = *sprites[i];
        if ((s.layer & mask) != 0 && s.color.a > 0.0f) {
            _sorted.push_back({viewDepth(s.GetNode().WorldPosition()), s.sortOrder, i, true});
        }
    }
    if (_sorted.empty()) {
        return;
    }
    // A total order (ties by registry index), so a plain sort is stable without a stable sort's
    // buffer: no allocation per frame.
    std::sort(_sorted.begin(), _sorted.end(), [](const Sorted& a, const Sorted& b) {
        if (a.depth != b.depth) {
            return a.depth > b.depth;
        }
        if (a.sprite != b.sprite) {
            return !a.sprite;
        }
        if (a.sortOrder != b.sortOrder) {
            return a.sortOrder < b.sortOrder;
        }
        return a.index < b.index;
    });
    // The camera's rotation: a billboard turned by it faces the camera.
    const glm::quat facing = glm::quat_cast(glm::transpose(glm::mat3(pass.view)));
    for (const Sorted& item : _sorted) {
        // Looked up afresh for each item, since growing the vector can move the batches, and
        // limited to this pass so that items are not added to another camera's batch.
        DrawBatch* last = frame.batches.size() > pass.firstBatch ? &frame.batches.back() : nullptr;
        if (!item.sprite) {
            const Drawable& d = _drawables[item.index];
            // Merges with the directly preceding batch alone, as reaching further back would break
            // the depth order: two meshes of key 4, a sprite and another mesh of key 4 make three
            // batches.
            if (!last || last->kind != BatchKind::Meshes || !last->transparent || KeyOf(*last) != d.key) {
                DrawBatch batch = BatchOf(d.key);
                batch.transparent = true;
                batch.first = static_cast<std::uint32_t>(frame.instances.size());
                last = &frame.batches.emplace_back(batch);
            }
            frame.instances.push_back({d.model, d.color});
            ++last->count;
            continue;
        }
        const SpriteRenderer& s = *sprites[item.index];
        const Texture* texture = s.sprite ? s.sprite->texture.get() : nullptr;
        if (!last || last->kind != BatchKind::Sprites || last->texture != texture) {
            last = &frame.batches.emplace_back(DrawBatch{.kind = BatchKind::Sprites,
                                                         .mesh = Primitive::Quad,
                                                         .transparent = true,
                                                         .texture = texture,
                                                         .first = static_cast<std::uint32_t>(frame.sprites.size())});
        }
        const Node& node = s.GetNode();
        // A billboard takes just the node's position; the node's rotation and scale are left out
        // in favour of the camera's rotation.
        glm::mat4 model = s.billboard ? glm::translate(glm::mat4(1.0f), node.WorldPosition()) * glm::mat4_cast(facing)
                                      : node.WorldMatrix();
        model = glm::scale(model, glm::vec3(s.size, 1.0f));
        frame.sprites.push_back({model, s.color, s.sprite ? s.sprite->uv : glm::vec4(0.0f, 0.0f, 1.0f, 1.0f)});
        ++last->count;
    }
}

}  // namespace engine
