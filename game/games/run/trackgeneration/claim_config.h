#pragma once
// The territory an object of one kind claims around itself, authored per kind.

#include "game/games/run/trackgeneration/chunk.h"

#include <cstdint>
#include <vector>

namespace Games::Run::TrackGeneration {

struct ClaimConfig {
    // Offsets reach forward (rows ahead) and across (lines, wrapping); never back.
    struct ClaimOffset {
        std::uint8_t RowOffset = 0;
        std::uint8_t LineOffset = 0;
        EClaim Claim = EClaim::Empty;
    };

    ECellType Type = ECellType::None;
    std::vector<ClaimOffset> Mask;  // applied in order; a later write wins
};

}  // namespace Games::Run::TrackGeneration
