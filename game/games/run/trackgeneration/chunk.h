#pragma once
// One generated piece of the Run track: a grid of claims (row, then line) and the objects placed in
// it, in placement order. Authored chunks (the tutorial's) use only Objects.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Games::Run::TrackGeneration {

enum class ECellType : std::uint8_t { None = 0, Obstacle = 1, Enemy = 2, Shield = 3, Point = 4 };

enum class EClaim : std::uint8_t { Empty = 0, Obstacle = 1, Enemy = 2, PowerUp = 3, Blocked = 4 };

constexpr std::string_view ToString(ECellType type) {
    switch (type) {
    case ECellType::None: return "None";
    case ECellType::Obstacle: return "Obstacle";
    case ECellType::Enemy: return "Enemy";
    case ECellType::Shield: return "Shield";
    case ECellType::Point: return "Point";
    }
    return "Unknown";
}

class Chunk {
public:
    static constexpr std::uint8_t kMaxLines = 2;

    struct CellPosition {
        int x = 0;  // row
        int y = 0;  // line
        friend bool operator==(const CellPosition&, const CellPosition&) = default;
    };
    struct Cell {
        ECellType Type = ECellType::None;
        CellPosition Position;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    Chunk() = default;
    // Throws std::invalid_argument for more lines than a row holds.
    Chunk(std::uint8_t length, std::uint8_t lines);

    std::uint8_t Length() const { return _length; }
    std::uint8_t Lines() const { return _lines; }

    // Row, then line; both checked (std::out_of_range).
    EClaim Mask(int row, int line) const;
    void SetMask(int row, int line, EClaim claim);

    const std::vector<Cell>& Objects() const { return _objects; }
    void AddObject(int row, int line, ECellType type) { _objects.push_back({type, {row, line}}); }

    // Back to all Empty and no objects, keeping the storage: the generator reuses its two chunks
    // rather than allocating a new one per chunk.
    void Clear();

private:
    std::size_t Index(int row, int line) const;

    std::uint8_t _length = 0;
    std::uint8_t _lines = 0;
    std::vector<std::array<EClaim, kMaxLines>> _mask;
    std::vector<Cell> _objects;
};

}  // namespace Games::Run::TrackGeneration
