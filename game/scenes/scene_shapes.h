#pragma once
// The scene builders' one-liner for a flat-shaded primitive placed under a parent.

#include "engine/render/color.h"
#include "engine/render/mesh.h"

#include <glm/vec3.hpp>

#include <string>

namespace engine {
class Node;
}

namespace scenes {

engine::Node& Shape(engine::Node& parent, std::string name, engine::Primitive primitive, glm::vec3 position, glm::vec3 scale,
                    const engine::Color& color);

}  // namespace scenes
