#pragma once
// Bearer tokens and player ids. A token is 256 random bits from the system's generator,
// shown to the player once; the service keeps only its SHA-256 (a token has too much
// entropy to be guessed from its hash, so no slow hash is needed) and compares hashes.

#include <string>
#include <string_view>

namespace server {

// 64 hex digits of 256 random bits.
[[nodiscard]] std::string NewToken();
// 32 hex digits of 128 random bits.
[[nodiscard]] std::string NewPlayerId();
// SHA-256 of text in hex.
[[nodiscard]] std::string HashToken(std::string_view token);
// Equality in time that does not depend on where the texts differ.
[[nodiscard]] bool SameSecret(std::string_view a, std::string_view b);

}  // namespace server
