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
constexpr std::uint16_t kKeys = static_cast<std::uint16_t>(Primitive::Count) * 4;

std::uint16_t KeyOf(Primitive p, const Material& m) {
    return static_cast<std::uint16_t>(static_cast<unsigned>(p) * 4 + (m.unlit ? 2u : 0u) + (m.fog ? 1u : 0u));
}
MeshBatch BatchOf(std::uint16_t key) {
    return MeshBatch{.mesh = static_cast<Primitive>(key / 4), .unlit = (key & 2) != 0, .fog = (key & 1) != 0};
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
    std::vector<const Camera*> cameras(Registry<Camera>::Items().begin(), Registry<Camera>::Items().end());
    // Render targets first (the UI shows them this very frame), then by depth; ties keep a stable
    // order by the camera's node name so that two runs draw alike.
    std::sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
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
    light.sunDirection = glm::normalize(light.sunDirection);
    for (const Camera* camera : cameras) {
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
    pass.viewport = glm::ivec4(std::lround(vp.x * size.x), std::lround(vp.y * size.y), std::lround(vp.z * size.x),
                               std::lround(vp.w * size.y));
    if (pass.viewport.z <= 0 || pass.viewport.w <= 0) {
        return;
    }
    pass.view = camera.ViewMatrix();
    pass.projection = camera.ProjectionMatrix(static_cast<float>(pass.viewport.z) / static_cast<float>(pass.viewport.w));
    pass.position = camera.GetNode().WorldPosition();
    pass.light = light;
    const std::uint32_t mask = camera.Settings().cullingMask;

    // Opaque: a counting sort by batch key, one batch per key that has instances.
    _counts.assign(kKeys, 0);
    for (const Drawable& d : _drawables) {
        if (!d.transparent && (d.layer & mask) != 0) {
            ++_counts[d.key];
        }
    }
    pass.firstBatch = static_cast<std::uint32_t>(frame.batches.size());
    const auto base = static_cast<std::uint32_t>(frame.instances.size());
    std::uint32_t offset = base;
    for (std::uint16_t k = 0; k < kKeys; ++k) {
        if (_counts[k] == 0) {
            continue;
        }
        MeshBatch batch = BatchOf(k);
        batch.firstInstance = offset;
        batch.instanceCount = 0;
        offset += _counts[k];
        _counts[k] = static_cast<std::uint32_t>(frame.batches.size());  // now: the batch index
        frame.batches.push_back(batch);
    }
    frame.instances.resize(offset);
    for (const Drawable& d : _drawables) {
        if (!d.transparent && (d.layer & mask) != 0) {
            MeshBatch& batch = frame.batches[_counts[d.key]];
            frame.instances[batch.firstInstance + batch.instanceCount++] = {d.model, d.color};
        }
    }
    // Transparent meshes back to front, merging neighbours of the same key.
    _sorted.clear();
    for (std::uint32_t i = 0; i < _drawables.size(); ++i) {
        const Drawable& d = _drawables[i];
        if (d.transparent && (d.layer & mask) != 0) {
            const glm::vec3 p(d.model[3]);
            _sorted.emplace_back((pass.view * glm::vec4(p, 1.0f)).z, i);
        }
    }
    std::stable_sort(_sorted.begin(), _sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, index] : _sorted) {
        const Drawable& d = _drawables[index];
        const bool merge = frame.batches.size() > pass.firstBatch && frame.batches.back().transparent &&
                           KeyOf(frame.batches.back().mesh, Material{.unlit = frame.batches.back().unlit,
                                                                     .fog = frame.batches.back().fog}) == d.key;
        if (!merge) {
            MeshBatch batch = BatchOf(d.key);
            batch.transparent = true;
            batch.firstInstance = static_cast<std::uint32_t>(frame.instances.size());
            frame.batches.push_back(batch);
        }
        frame.instances.push_back({d.model, d.color});
        ++frame.batches.back().instanceCount;
    }
    pass.batchCount = static_cast<std::uint32_t>(frame.batches.size()) - pass.firstBatch;

    // Sprites of the 2D layer, back to front (then by their sort order).
    pass.firstSprite = static_cast<std::uint32_t>(frame.sprites.size());
    std::vector<std::pair<float, const SpriteRenderer*>> sprites;
    for (const SpriteRenderer* s : Registry<SpriteRenderer>::Items()) {
        if ((s->layer & mask) != 0 && s->color.a > 0.0f) {
            sprites.emplace_back((pass.view * glm::vec4(s->GetNode().WorldPosition(), 1.0f)).z, s);
        }
    }
    std::stable_sort(sprites.begin(), sprites.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second->sortOrder < b.second->sortOrder;
    });
    const glm::quat facing = glm::quat_cast(glm::inverse(glm::mat3(pass.view)));
    for (const auto& [depth, s] : sprites) {
        const Node& node = s->GetNode();
        glm::mat4 model = s->billboard ? glm::translate(glm::mat4(1.0f), node.WorldPosition()) * glm::mat4_cast(facing)
                                       : node.WorldMatrix();
        model = glm::scale(model, glm::vec3(s->size, 1.0f));
        frame.sprites.push_back({model, s->color, s->sprite.get()});
    }
    pass.spriteCount = static_cast<std::uint32_t>(frame.sprites.size()) - pass.firstSprite;
    frame.passes.push_back(pass);
}

}  // namespace engine
