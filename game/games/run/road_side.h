#pragma once

#include <cstdint>

namespace Games::Run {

// The runner's Left lane is at z = -1 and its Right lane at z = +1.
enum class ERoadSide : std::uint8_t { None = 0, Left = 1, Right = 2 };

inline constexpr float kLeftLaneZ = -1.0f;
inline constexpr float kRightLaneZ = 1.0f;

}  // namespace Games::Run
