#pragma once
// What the end-of-game flow and analytics read from a mini-game: its score keeper's current score
// and its zone keeper's difficulty stage.

#include <cstdint>

namespace Games {

class IScoreCounter {
public:
    virtual ~IScoreCounter() = default;
    virtual std::int64_t ScoreCount() const = 0;
};

class IZoneCounter {
public:
    virtual ~IZoneCounter() = default;
    virtual int ZoneCount() const = 0;
};

}  // namespace Games
