/*
 * Converts the score to bytes and Base64 text on each write and back on each read, with both
 * directions agreeing on the lowest byte first.
 */
#include "game/games/shared/secured_score.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace Games {

std::int64_t SecuredScore::Score() const {
    // 12 characters decode to 9 bytes, the last one made of the padding.
    std::array<unsigned char, 9> bytes{};
    if (EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(_encryptedScore.data()),
                        static_cast<int>(kTextLength)) != 9) {
        throw std::logic_error("SecuredScore holds a text that is not Base64");
    }
    std::uint64_t value = 0;
    // Starts at 7 to leave out the padding byte, and goes from the highest byte down: 258 is
    // stored as 2, 1, 0 and so on, and rebuilt as 1 * 256 + 2.
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | bytes[static_cast<std::size_t>(i)];
    }
    return static_cast<std::int64_t>(value);
}

void SecuredScore::SetScore(std::int64_t score) {
    std::array<unsigned char, 8> bytes{};
    auto value = static_cast<std::uint64_t>(score);
    for (unsigned char& b : bytes) {
        b = static_cast<unsigned char>(value & 0xffu);
        value >>= 8;
    }
    // Writes 12 characters and a terminating zero, hence the one extra element in the buffer.
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(_encryptedScore.data()), bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace Games
