#pragma once
// Clips the node's children to its rectangle (its screen bounding box), for drawing and for the
// pointer: a child outside the mask is neither seen nor hit. Masks inside masks clip to the
// intersection. The node's own graphics are drawn unclipped by it, or hidden with ShowGraphic off.

#include "engine/ui/ui_part.h"

namespace engine {

class Mask final : public UiPart {
public:
    Mask() : UiPart(Kind::Mask) {}
    bool ShowGraphic() const { return _showGraphic; }
    void SetShowGraphic(bool on) { _showGraphic = on; }

private:
    bool _showGraphic = true;
};

}  // namespace engine
