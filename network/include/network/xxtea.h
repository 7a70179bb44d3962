// XXTEA (corrected Block TEA) over little-endian 32-bit words, as the server protocol uses it
// for packet bodies: 16-byte key, no padding, a trailing partial word left plain.
#pragma once

#include <cstddef>
#include <cstdint>

#include "port/visibility.h"

namespace Xxtea {

inline constexpr std::size_t kKeySize = 16;

// Enciphers / deciphers `count` words in place with four key words. Fewer than two words are
// left unchanged: the algorithm needs at least two.
ZV_API void EncryptWords(std::uint32_t* words, std::size_t count, const std::uint32_t key[4]);
ZV_API void DecryptWords(std::uint32_t* words, std::size_t count, const std::uint32_t key[4]);

// Byte forms: the first floor(size / 4) * 4 bytes are read as little-endian words and
// transformed in place; the last size % 4 bytes stay as they are. `key` is 16 bytes.
ZV_API void EncryptBytes(std::uint8_t* data, std::size_t size, const std::uint8_t* key);
ZV_API void DecryptBytes(std::uint8_t* data, std::size_t size, const std::uint8_t* key);

}  // namespace Xxtea
