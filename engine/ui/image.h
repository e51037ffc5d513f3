#pragma once
// A sprite or a solid color filling its rectangle. A sprite with a border draws nine-sliced, so its
// corners keep their size when the rectangle stretches (the atlas's rounded sprite is one).

#include "engine/ui/graphic.h"
#include "engine/render/sprite.h"

#include <memory>

namespace engine {

class Image final : public Graphic {
public:
    Image() : Graphic(true) {}

    const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
    // nullptr: a solid color.
    void SetSprite(std::shared_ptr<Sprite> sprite) { _sprite = std::move(sprite); }
    // UI units per texture pixel of a sliced sprite's border (1: a 32-pixel corner is 32 units).
    float BorderScale() const { return _borderScale; }
    void SetBorderScale(float s) { _borderScale = s; }
    // Draw a sprite with a border stretched whole instead of sliced.
    bool Sliced() const { return _sliced; }
    void SetSliced(bool on) { _sliced = on; }

protected:
    void Fill(const DrawContext& draw, const UiContext& ctx) override;

private:
    std::shared_ptr<Sprite> _sprite;
    float _borderScale = 1.0f;
    bool _sliced = true;
};

}  // namespace engine
