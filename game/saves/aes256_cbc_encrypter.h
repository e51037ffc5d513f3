#pragma once
// The cipher of record files: AES-256-CBC with PKCS#7 padding, authenticated by HMAC-SHA256.
//
// File text = Base64(UTF-8 JSON {"Iv": b64(16 random bytes), "Value": b64(ciphertext), "Mac": hex})
// where Mac = lowercase hex of HMAC-SHA256(key = pass phrase bytes, data = Iv + Value).
// The AES key is the pass phrase's UTF-8 bytes when it has exactly 32 of them (the shipped
// format); any other phrase is stretched to 32 bytes with SHA-256 rather than refused, so a
// deployment with a short phrase can still save.

#include <stdexcept>
#include <string>
#include <string_view>

namespace Utils::DataProvider::Local {

// "Error encrypting: ..." or "Error decrypting: ..."; never carries the pass phrase.
class EncryptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Aes256CbcEncrypter {
public:
    static std::string Encrypt(std::string_view plainText, std::string_view key);
    // `plainText` is the file's text. Checks the Mac (in constant time) before decrypting.
    static std::string Decrypt(std::string_view plainText, std::string_view key);

private:
    friend struct Aes256CbcEncrypterTestAccess;
    static std::string HmacSHA256(std::string_view data, std::string_view key);  // 32 raw bytes
};

// Standard Base64 with padding, as OpenSSL writes it. Decode throws std::invalid_argument.
std::string Base64Encode(std::string_view bytes);
std::string Base64Decode(std::string_view text);

}  // namespace Utils::DataProvider::Local
