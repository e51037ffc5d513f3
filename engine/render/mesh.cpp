/*
 * Builds the primitives from flat polygons that all pass through Mesh::AddFace, which gives each
 * polygon its own vertices and a single normal. Boxes are laid out axis by axis, while round
 * bodies are (radius, height) profiles swept around Y by AddRevolution. Builders need not care
 * which way corners turn, since AddFace points the normal away from a given inside point, the
 * origin for the solids. BuildPrimitive returns a fresh mesh with bounds; PrimitiveMesh keeps one
 * of each.
 */
#include "engine/render/mesh.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <array>
#include <cmath>
#include <memory>

namespace engine {

namespace {
constexpr int kSides = 14;       // around cylinders, cones and the sphere's equator
constexpr int kRings = 7;        // pole to pole on the sphere
constexpr float kBevel = 0.12f;  // of the rounded box, in units of its side

glm::vec3 Ring(float angle, float radius, float y) { return {std::cos(angle) * radius, y, std::sin(angle) * radius}; }

void AddBox(Mesh& m) {
    for (int axis = 0; axis < 3; ++axis) {
        for (const float side : {-0.5f, 0.5f}) {
            std::vector<glm::vec3> face;
            // The two axes across the face: for axis 1 (Y) they are Z and X. The four pairs below
            // go round the square in order, as the fan in AddFace needs.
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            for (const auto& [a, b] : {std::pair{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}) {
                glm::vec3 p{0.0f};
                p[axis] = side;
                p[u] = a;
                p[v] = b;
                face.push_back(p);
            }
            m.AddFace(face, glm::vec3(0.0f));
        }
    }
}

// A cube with its edges and corners cut: 6 faces, 12 edge strips, 8 corner triangles.
void AddRoundedBox(Mesh& m) {
    const float h = 0.5f;
    // Where the flat faces stop: 0.5 - 0.12 = 0.38 from the centre, against 0.5 for the outer
    // size.
    const float i = 0.5f - kBevel;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (const float s : {-1.0f, 1.0f}) {
            std::vector<glm::vec3> face;
            for (const auto& [a, b] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
                glm::vec3 p{0.0f};
                p[axis] = s * h;
                p[u] = a * i;
                p[v] = b * i;
                face.push_back(p);
            }
            m.AddFace(face, glm::vec3(0.0f));
            // The strip between this face and the next axis' face on each side.
            for (const float t : {-1.0f, 1.0f}) {
                // Pairing each axis only with the next makes every edge once: 3 x 2 x 2 = 12. For
                // axis 0 and s = t = 1 the strip runs from (0.5, 0.38) to (0.38, 0.5) in X and Y.
                glm::vec3 p0{0.0f}, p1{0.0f}, p2{0.0f}, p3{0.0f};
                p0[axis] = s * h; p0[u] = t * i; p0[v] = -i;
                p1[axis] = s * h; p1[u] = t * i; p1[v] = i;
                p2[axis] = s * i; p2[u] = t * h; p2[v] = i;
                p3[axis] = s * i; p3[u] = t * h; p3[v] = -i;
                m.AddFace({p0, p1, p2, p3}, glm::vec3(0.0f));
            }
        }
    }
    for (const float x : {-1.0f, 1.0f}) {
        for (const float y : {-1.0f, 1.0f}) {
            for (const float z : {-1.0f, 1.0f}) {
                m.AddFace({{x * h, y * i, z * i}, {x * i, y * h, z * i}, {x * i, y * i, z * h}}, glm::vec3(0.0f));
            }
        }
    }
}

// Rings of a body of revolution from bottom to top; a radius of 0 is a pole.
void AddRevolution(Mesh& m, const std::vector<std::pair<float, float>>& profile, bool capBottom, bool capTop) {
    const float step = glm::two_pi<float>() / kSides;
    for (std::size_t r = 0; r + 1 < profile.size(); ++r) {
        const auto [r0, y0] = profile[r];
        const auto [r1, y1] = profile[r + 1];
        for (int s = 0; s < kSides; ++s) {
            const float a0 = s * step;
            const float a1 = (s + 1) * step;
            std::vector<glm::vec3> face;
            face.push_back(Ring(a0, r0, y0));
            // At a pole both ring points coincide, so one is left out and the quad becomes a
            // triangle. Repeating it here would give AddFace a zero-length first edge and no
            // usable normal.
            if (r0 > 0.0f) {
                face.push_back(Ring(a1, r0, y0));
            }
            face.push_back(Ring(a1, r1, y1));
            if (r1 > 0.0f) {
                face.push_back(Ring(a0, r1, y1));
            }
            m.AddFace(face, glm::vec3(0.0f));
        }
    }
    const auto cap = [&](float radius, float y) {
        std::vector<glm::vec3> face;
        for (int s = 0; s < kSides; ++s) {
            face.push_back(Ring(s * step, radius, y));
        }
        m.AddFace(face, glm::vec3(0.0f));
    };
    if (capBottom) {
        cap(profile.front().first, profile.front().second);
    }
    if (capTop) {
        cap(profile.back().first, profile.back().second);
    }
}

std::vector<std::pair<float, float>> SphereProfile(float radius, float yOffset, int firstRing, int lastRing) {
    std::vector<std::pair<float, float>> profile;
    for (int r = firstRing; r <= lastRing; ++r) {
        const float phi = glm::pi<float>() * static_cast<float>(r) / kRings - glm::half_pi<float>();
        // Poles are set to exactly 0 because the rounded cosine need not be, and AddRevolution
        // compares with 0 to find them. Ring 1 of 7 lies at about -64 degrees.
        const float ringRadius = r == 0 || r == kRings ? 0.0f : std::cos(phi) * radius;
        profile.emplace_back(ringRadius, std::sin(phi) * radius + yOffset);
    }
    return profile;
}
}  // namespace

void Mesh::AddFace(const std::vector<glm::vec3>& corners, const glm::vec3& inside) {
    if (corners.size() < 3) {
        return;
    }
    // The first three corners must not lie on one line, or this is zero and cannot be normalized.
    glm::vec3 normal = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);
    glm::vec3 centre{0.0f};
    for (const glm::vec3& c : corners) {
        centre += c;
    }
    centre /= static_cast<float>(corners.size());
    // The inside point must lie off the polygon's plane to pick a side. For Plane the cross
    // product is (0, -1, 0) and the dot is -1, so the normal becomes +Y. Only the normal flips;
    // the triangles keep the corner order.
    if (glm::dot(normal, centre - inside) < 0.0f) {
        normal = -normal;
    }
    normal = glm::normalize(normal);
    // Indices are 16 bits wide, which limits a mesh to 65536 vertices.
    const auto base = static_cast<std::uint16_t>(vertices.size());
    for (const glm::vec3& c : corners) {
        vertices.push_back({c, normal});
    }
    // Corner 0 is in every triangle: four corners give 0, 1, 2 and 0, 2, 3.
    for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
        indices.push_back(base);
        indices.push_back(static_cast<std::uint16_t>(base + k));
        indices.push_back(static_cast<std::uint16_t>(base + k + 1));
    }
}

void Mesh::ComputeBounds() {
    if (vertices.empty()) {
        return;
    }
    // Starting from a real vertex instead of zero keeps the origin from stretching the bounds of a
    // mesh that does not reach it.
    boundsMin = boundsMax = vertices.front().position;
    for (const MeshVertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

Mesh BuildPrimitive(Primitive primitive) {
    Mesh m;
    switch (primitive) {
    case Primitive::Box: AddBox(m); break;
    case Primitive::RoundedBox: AddRoundedBox(m); break;
    case Primitive::Sphere: AddRevolution(m, SphereProfile(0.5f, 0.0f, 0, kRings), false, false); break;
    case Primitive::Capsule: {
        // Two half-spheres of three rings each, joined by the straight part.
        std::vector<std::pair<float, float>> profile;
        // The lower half goes from -90 to 0 degrees around y = -0.5: k = 1 is -60 degrees, with
        // radius 0.25 and y about -0.93. Its last ring and the upper half's first bound the
        // straight part.
        for (int k = 0; k <= 3; ++k) {
            const float phi = glm::half_pi<float>() * (static_cast<float>(k) / 3.0f - 1.0f);
            profile.emplace_back(k == 0 ? 0.0f : std::cos(phi) * 0.5f, std::sin(phi) * 0.5f - 0.5f);
        }
        for (int k = 0; k <= 3; ++k) {
            const float phi = glm::half_pi<float>() * static_cast<float>(k) / 3.0f;
            profile.emplace_back(k == 3 ? 0.0f : std::cos(phi) * 0.5f, std::sin(phi) * 0.5f + 0.5f);
        }
        AddRevolution(m, profile, false, false);
        break;
    }
    case Primitive::Cylinder: AddRevolution(m, {{0.5f, -0.5f}, {0.5f, 0.5f}}, true, true); break;
    case Primitive::Cone: AddRevolution(m, {{0.5f, -0.5f}, {0.0f, 0.5f}}, true, false); break;
    case Primitive::Plane:
        m.AddFace({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}}, glm::vec3(0, -1, 0));
        break;
    case Primitive::Quad:
        m.AddFace({{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}, glm::vec3(0, 0, 1));
        break;
    case Primitive::Count: break;
    }
    m.ComputeBounds();
    return m;
}

const Mesh& PrimitiveMesh(Primitive primitive) {
    static std::array<std::unique_ptr<Mesh>, static_cast<std::size_t>(Primitive::Count)> meshes;
    // at() throws for Count and beyond. A slot is filled on first request and never replaced, so
    // the returned reference stays valid while the program runs.
    auto& slot = meshes.at(static_cast<std::size_t>(primitive));
    if (!slot) {
        slot = std::make_unique<Mesh>(BuildPrimitive(primitive));
    }
    return *slot;
}

}  // namespace engine
