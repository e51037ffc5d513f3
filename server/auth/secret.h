#pragma once

#include <string>
#include <string_view>

namespace pt::server::auth {

// A fresh random secret of `bytes` random bytes, as lower-case hex.
std::string RandomHex(std::size_t bytes);

// The SHA-256 of `text` as lower-case hex: how secrets are stored.
std::string Sha256Hex(std::string_view text);

// Compares without an early exit, so the time taken says nothing about the secret.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace pt::server::auth
