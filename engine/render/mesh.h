#pragma once
// Meshes with one normal per face (the flat, faceted look), and the generated primitives. Each
// primitive is built once per process and shared; all are centred on the origin:
//   Box, RoundedBox: 1 x 1 x 1 (the rounded box has bevelled edges);
//   Sphere: diameter 1; Capsule: diameter 1, height 2; Cylinder, Cone: diameter 1, height 1;
//   Plane: 1 x 1 in XZ facing +Y; Quad: 1 x 1 in XY facing -Z (towards a camera looking down +Z).

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace engine {

enum class Primitive : std::uint8_t { Box, RoundedBox, Sphere, Capsule, Cylinder, Cone, Plane, Quad, Count };

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

class Mesh {
public:
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};

    // Adds a convex, planar polygon as a fan. Its normal faces away from `inside`.
    void AddFace(const std::vector<glm::vec3>& corners, const glm::vec3& inside);
    void ComputeBounds();
};

const Mesh& PrimitiveMesh(Primitive primitive);
Mesh BuildPrimitive(Primitive primitive);

}  // namespace engine
