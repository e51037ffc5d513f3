#pragma once
// Names and tags shared by every FutureTwist object.

#include "engine/core/component.h"

#include <cstdint>
#include <string_view>

namespace FutureTwist {

struct Constants {
    static constexpr std::string_view POOL_NAME_SEPARATOR = "_";  // pooled instances: Name_variant_index
    static constexpr std::string_view TAG_PLAYER = "Player";    // the runner's collider node
    static constexpr std::string_view TUTORIAL_PASSED = "FutureTwistTutorialPassed";
};

enum class ETag : std::uint8_t {
    GroundCheck = 0,
    ObstacleBlock = 1,
    PowerupPickup = 2,
    ChunkBlock = 3,
    PointPickup = 4,
    GoCheck = 5,
    None = 6,
};

// Marks chunk blocks, obstacle blocks and go-check markers for the runner's sensors.
class Tag final : public engine::Component {
public:
    explicit Tag(ETag tagName) : _tagName(tagName) {}
    ETag TagName() const { return _tagName; }

private:
    ETag _tagName;
};

}  // namespace FutureTwist
