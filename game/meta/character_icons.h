#pragma once
// The grid's pictures of the characters, drawn from their own models: each character has one
// picture per App, which the icon studio (a component of the scene that shows icons) draws the
// character into, owned or as the locked silhouette, and draws again when the character is won.

#include "engine/core/component.h"
#include "engine/core/event.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Node;
class RenderTexture;
class TextureBase;
}  // namespace engine

class CharacterIcons {
public:
    CharacterIcons() = delete;
    static constexpr int kSize = 192;
    // Cameras of the studio see only this layer.
    static constexpr std::uint32_t kLayer = 1u << 4;

    // The picture of character `id`; blank until a studio has drawn it.
    static std::shared_ptr<engine::RenderTexture> IconOf(int id);
};

// Draws every character's icon on its first frame and a character's icon again when it is won.
// Each picture is drawn in one frame by its own camera, which then goes off.
class CharacterIconStudio final : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

    // Redraws one character's picture next frame.
    void Redraw(int id);

private:
    struct Stage {
        int id;
        engine::Node* root;
        int framesLeft;
    };
    void Build(int id, std::size_t place);

    std::vector<Stage> _stages;
    engine::Subscription _onUnlock;
};
