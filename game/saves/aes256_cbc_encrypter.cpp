/*
 * Turns text into one Base64 string under a key, and back. Encrypt runs AES-256-CBC with a random
 * IV, computes an HMAC-SHA256 over the Base64 forms of IV and ciphertext, and wraps all three in a
 * JSON object that is Base64-encoded again. Decrypt peels the layers off in reverse and checks the
 * Mac before it decrypts. Standard exceptions from the steps in between leave both as
 * EncryptionError with the cause in the text.
 */
#include "game/saves/aes256_cbc_encrypter.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <fmt/format.h>

#include <array>
#include <memory>
#include <vector>

namespace Utils::DataProvider::Local {

namespace {

constexpr std::size_t IvSize = 16;
constexpr std::size_t KeySize = 32;

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// A key of exactly 32 bytes is used as it is; one of another length is hashed with SHA-256 to get
// 32. Changing this rule would make data saved under such keys unreadable.
std::array<unsigned char, KeySize> AesKey(std::string_view key) {
    std::array<unsigned char, KeySize> out{};
    if (key.size() == KeySize) {
        std::copy(key.begin(), key.end(), out.begin());
    } else {
        SHA256(Bytes(key), key.size(), out.data());
    }
    return out;
}

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// One pass of AES-256-CBC; OpenSSL's default padding is PKCS#7.
std::string RunCipher(bool encrypt, std::string_view input, std::string_view key, std::string_view iv) {
    const CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) {
        throw std::runtime_error("cannot allocate a cipher context");
    }
    const auto aesKey = AesKey(key);
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, aesKey.data(), Bytes(iv), encrypt ? 1 : 0) != 1) {
        throw std::runtime_error("cannot set up AES-256-CBC");
    }
    // Padding adds 1 to 16 bytes, so one spare block is enough: 20 bytes become 32 and 16 also
    // become 32, within the 36 and 32 reserved.
    std::string out(input.size() + IvSize, '\0');
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written, Bytes(input),
                         static_cast<int>(input.size())) != 1) {
        throw std::runtime_error("AES-256-CBC failed");
    }
    int last = 0;
    // Writes the last block behind what the update produced. When decrypting, this is where bad
    // padding shows up.
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1) {
        throw std::runtime_error(encrypt ? "AES-256-CBC failed" : "Padding is invalid");
    }
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

std::string ToLowerHex(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // A plain char may be negative, which would make the shifted value a bad index. As
        // unsigned, the byte 0xAF gives 10 and 15, so "af".
        const auto b = static_cast<unsigned char>(c);
        hex.push_back(Digits[b >> 4]);
        hex.push_back(Digits[b & 0x0f]);
    }
    return hex;
}

// Rejects a field that is missing or not a string, so the caller gets a clear message rather than
// a JSON type error.
std::string EnvelopeField(const nlohmann::ordered_json& envelope, const char* key) {
    const auto it = envelope.find(key);
    if (it == envelope.end() || !it->is_string()) {
        throw std::invalid_argument(fmt::format("the envelope has no text \"{}\"", key));
    }
    return it->get<std::string>();
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    // Each started group of three bytes takes four characters, and EVP_EncodeBlock also writes a
    // closing zero: 5 bytes need 4 * 2 + 1 = 9. The resize then drops that zero.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), Bytes(bytes),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        throw std::invalid_argument("The input is not a valid Base-64 string");
    }
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), Bytes(text),
                                  static_cast<int>(text.size()));
    if (n < 0) {
        throw std::invalid_argument("The input is not a valid Base-64 string");
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it) {
        ++padding;
    }
    // For "TQ==" the decoder reports 3 bytes; taking off the two padding signs leaves the single
    // real one.
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

std::string Aes256CbcEncrypter::HmacSHA256(std::string_view data, std::string_view key) {
    // Room for the largest digest OpenSSL supports; the resize below cuts it to the 32 bytes of
    // SHA-256.
    std::string mac(EVP_MAX_MD_SIZE, '\0');
    std::size_t length = 0;
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(), Bytes(data), data.size(),
                  reinterpret_cast<unsigned char*>(mac.data()), mac.size(), &length) == nullptr) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    mac.resize(length);
    return mac;
}

std::string Aes256CbcEncrypter::Encrypt(std::string_view plainText, std::string_view key) {
    try {
        // A new IV for each call makes the same text encrypt differently every time. It travels in
        // the envelope because Decrypt needs it.
        std::string iv(IvSize, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), static_cast<int>(iv.size())) != 1) {
            throw std::runtime_error("no random bytes for the IV");
        }
        const std::string value = Base64Encode(RunCipher(true, plainText, key, iv));
        const std::string ivText = Base64Encode(iv);
        nlohmann::ordered_json envelope;
        envelope["Iv"] = ivText;
        envelope["Value"] = value;
        // The Mac covers the Base64 texts, IV first, and is keyed with the key as given, not with
        // the result of AesKey. Decrypt must join the same strings in the same order.
        envelope["Mac"] = ToLowerHex(HmacSHA256(ivText + value, key));
        return Base64Encode(envelope.dump());
    } catch (const std::exception& e) {
        throw EncryptionError(fmt::format("Error encrypting: {}", e.what()));
    }
}

std::string Aes256CbcEncrypter::Decrypt(std::string_view plainText, std::string_view key) {
    try {
        // Despite its name, the parameter holds the Base64 envelope that Encrypt returned.
        const nlohmann::ordered_json envelope = nlohmann::ordered_json::parse(Base64Decode(plainText));
        if (!envelope.is_object()) {
            throw std::invalid_argument("the envelope is not a JSON object");
        }
        const std::string ivText = EnvelopeField(envelope, "Iv");
        const std::string value = EnvelopeField(envelope, "Value");
        const std::string mac = EnvelopeField(envelope, "Mac");
        const std::string expected = ToLowerHex(HmacSHA256(ivText + value, key));
        // The sizes are compared first because CRYPTO_memcmp reads the full length from both
        // buffers. Its running time does not depend on where the bytes differ.
        if (mac.size() != expected.size() || CRYPTO_memcmp(mac.data(), expected.data(), expected.size()) != 0) {
            throw std::invalid_argument("the Mac does not match");
        }
        const std::string iv = Base64Decode(ivText);
        // RunCipher passes on only a pointer and OpenSSL reads 16 bytes from it, so a shorter IV
        // would be read past its end.
        if (iv.size() != IvSize) {
            throw std::invalid_argument("the Iv is not 16 bytes");
        }
        return RunCipher(false, Base64Decode(value), key, iv);
    } catch (const std::exception& e) {
        throw EncryptionError(fmt::format("Error decrypting: {}", e.what()));
    }
}

}  // namespace Utils::DataProvider::Local
