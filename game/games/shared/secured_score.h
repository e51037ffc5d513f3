#pragma once
// A score that is never held as a plain number in memory: only as the standard Base64 text of its
// 8 little-endian bytes, decoded on every read. Reads and writes allocate nothing (a fixed buffer),
// since the score keepers touch it every frame.

#include <array>
#include <cstdint>
#include <string_view>

namespace Games {

class SecuredScore {
public:
    explicit SecuredScore(std::int64_t initial = 0) { SetScore(initial); }

    std::int64_t Score() const;
    void SetScore(std::int64_t score);

    // The held text (12 characters), for tests and debugging.
    std::string_view EncryptedScore() const { return {_encryptedScore.data(), kTextLength}; }

private:
    static constexpr std::size_t kTextLength = 12;  // Base64 of 8 bytes, one '=' of padding
    std::array<char, kTextLength + 1> _encryptedScore{};
};

}  // namespace Games
