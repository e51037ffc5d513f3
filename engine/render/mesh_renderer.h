#pragma once
// Draws a generated primitive at its node's world pose with a material.

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

#include <cstdint>

namespace engine {

class MeshRenderer final : public Component {
public:
    explicit MeshRenderer(Primitive primitive = Primitive::Box, Material material = {})
        : _primitive(primitive), _material(material) {}
    ~MeshRenderer() override;

    Primitive GetPrimitive() const { return _primitive; }
    void SetPrimitive(Primitive p) { _primitive = p; }
    const Material& GetMaterial() const { return _material; }
    void SetMaterial(const Material& m) { _material = m; }
    const Color& GetColor() const { return _material.color; }
    void SetColor(const Color& c) { _material.color = c; }
    // Cameras draw the renderers whose layer bit is in their mask.
    std::uint32_t Layer() const { return _layer; }
    void SetLayer(std::uint32_t layerBit) { _layer = layerBit; }

    void OnEnable() override;
    void OnDisable() override;

private:
    Primitive _primitive;
    Material _material;
    std::uint32_t _layer = 1;
};

}  // namespace engine
