/*
 * Makes tokens and player ids by drawing random bytes from OpenSSL and writing them as lowercase
 * hex, and hashes tokens into the same form. A failure in the library throws, so no caller
 * receives a predictable or partial text.
 */
#include "server/Tokens.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace server {
namespace {

std::string Hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(count * 2, '0');
  for (std::size_t i = 0; i < count; ++i) {
    // High half first: byte 0x3f becomes "3" then "f".
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return text;
}

std::string RandomHex(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  // The buffer starts as zeros, so going on after a failure would give a constant token.
  if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("no random bits available");
  return Hex(buffer.data(), bytes);
}

}  // namespace

std::string NewToken() { return RandomHex(32); }
std::string NewPlayerId() { return RandomHex(16); }

std::string HashToken(std::string_view token) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(token.data(), token.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  return Hex(digest, length);
}

bool SameSecret(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads the same count from both sides, hence the size check first.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace server
