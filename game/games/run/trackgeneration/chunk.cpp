/*
 * Keeps one array of claims per row beside the list of placed objects. Mask and SetMask reach a
 * cell through Index, which checks both coordinates before the row is touched.
 */
#include "game/games/run/trackgeneration/chunk.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Games::Run::TrackGeneration {

Chunk::Chunk(std::uint8_t length, std::uint8_t lines) : _length(length), _lines(lines) {
    if (lines > kMaxLines) {
        throw std::invalid_argument(fmt::format("A chunk holds at most {} lines, not {}", kMaxLines, lines));
    }
    // Two slots per row cover the generator's two passes, which place at most one object each per
    // row, so filling a chunk does not regrow the list.
    _mask.assign(length, {EClaim::Empty, EClaim::Empty});
    _objects.reserve(static_cast<std::size_t>(length) * 2);
}

std::size_t Chunk::Index(int row, int line) const {
    if (row < 0 || row >= _length || line < 0 || line >= _lines) {
        throw std::out_of_range(
            fmt::format("Cell ({}, {}) is outside a chunk of {} rows and {} lines", row, line, _length, _lines));
    }
    return static_cast<std::size_t>(row);
}

EClaim Chunk::Mask(int row, int line) const { return _mask[Index(row, line)][static_cast<std::size_t>(line)]; }

void Chunk::SetMask(int row, int line, EClaim claim) { _mask[Index(row, line)][static_cast<std::size_t>(line)] = claim; }

void Chunk::Clear() {
    for (auto& row : _mask) {
        row.fill(EClaim::Empty);
    }
    _objects.clear();
}

}  // namespace Games::Run::TrackGeneration
