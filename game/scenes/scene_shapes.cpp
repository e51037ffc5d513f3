/*
 * Adds one named child under a parent, places and scales it in the parent's space and gives it a
 * coloured primitive mesh, returning it for further changes.
 */
#include "game/scenes/scene_shapes.h"

#include "engine/core/node.h"
#include "engine/render/mesh_renderer.h"

#include <utility>

namespace scenes {

engine::Node& Shape(engine::Node& parent, std::string name, engine::Primitive primitive, glm::vec3 position, glm::vec3 scale,
                    const engine::Color& color) {
    engine::Node& node = parent.AddChild(std::move(name));
    node.SetLocalPosition(position);
    node.SetLocalScale(scale);
    node.AddComponent<engine::MeshRenderer>(primitive, engine::Material{.color = color});
    return node;
}

}  // namespace scenes
