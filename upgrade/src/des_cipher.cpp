/*
 * Enciphers and deciphers data in 8-byte blocks with DES and wraps data in a length-prefixed
 * envelope. A block becomes a 64-bit word, runs through the permutations and sixteen rounds, and
 * becomes bytes again; the switches alter only the conversions, the S-box output and the last
 * swap. DesKey computes its subkeys once, and EachBlock then uses one or two such keys for all
 * blocks of a call. The envelope functions go through the same path with the default switches.
 */
#include "renewkit/des_cipher.h"

#include <QtEndian>

namespace renewkit {

namespace {

using Block = std::array<std::uint8_t, 8>;

// Entries in the permutation tables are 1-based input positions, one for each output bit: the
// first entry, 58, sends input bit 57 to output bit 0.
constexpr std::uint8_t kIp[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                  62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                  57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                  61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// Undoes kIp: entry 57 is 1, which sends bit 0 back to bit 57. The two tables must stay a matching
// pair.
constexpr std::uint8_t kIpInverse[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                         38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                         36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                         34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
// Widens 32 bits to 48 by using the edge bits of each group of four twice; the 32 at the start and
// the 1 at the end wrap around.
constexpr std::uint8_t kExpansion[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                         12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                         22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr std::uint8_t kPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                           2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Positions 8, 16 and so on up to 64 do not occur, so one bit of each key byte is unused: the
// lowest in standard order, the highest with lowBitFirst.
constexpr std::uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                                   35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                                   46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr std::uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                   26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                   51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, so after the last round both key halves are back where they started.
constexpr std::uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each box is four rows of 16 values laid out flat, indexed as row * 16 + column.
constexpr std::uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2, 8, 4, 6,  15, 11, 1, 10, 9,  3,  14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7,  4,  12, 5, 6, 11, 0, 14, 9, 2, 7,
     11, 4, 1, 9, 12, 14, 2,  0, 6,  10, 13, 15, 3, 5, 8,  2, 1, 14, 7,  4, 10, 8, 13, 15, 12, 9, 0, 3,  5, 6,  11}};

// Bit strings are held with bit i of the string at bit i of the word.
std::uint64_t ToBits(const Block& bytes, bool lowBitFirst) {
  std::uint64_t bits = 0;
  for (int j = 0; j < 64; ++j) {
    // A first byte of 0x01 sets string bit 0 with lowBitFirst and string bit 7 without it.
    const int shift = lowBitFirst ? j % 8 : 7 - j % 8;
    if ((bytes[static_cast<std::size_t>(j / 8)] >> shift) & 1U) bits |= std::uint64_t{1} << j;
  }
  return bits;
}

// The exact inverse of ToBits for the same `lowBitFirst`.
Block ToBytes(std::uint64_t bits, bool lowBitFirst) {
  Block bytes{};
  for (int j = 0; j < 64; ++j) {
    if (!((bits >> j) & 1U)) continue;
    const int shift = lowBitFirst ? j % 8 : 7 - j % 8;
    bytes[static_cast<std::size_t>(j / 8)] |= static_cast<std::uint8_t>(1U << shift);
  }
  return bytes;
}

// N is the width of the result, not of the input: kExpansion makes 48 bits of 32, kPc2 makes 48 of
// 56.
template <std::size_t N>
std::uint64_t Permute(std::uint64_t in, const std::uint8_t (&table)[N]) {
  std::uint64_t out = 0;
  for (std::size_t i = 0; i < N; ++i) {
    if ((in >> (table[i] - 1)) & 1U) out |= std::uint64_t{1} << i;
  }
  return out;
}

std::uint32_t RoundFunction(std::uint32_t half, std::uint64_t subkey, bool sboxLowBitFirst) {
  const std::uint64_t mixed = Permute(half, kExpansion) ^ subkey;
  std::uint64_t out = 0;
  for (int box = 0; box < 8; ++box) {
    const auto b = [&](int k) { return static_cast<unsigned>((mixed >> (box * 6 + k)) & 1U); };
    // The outer two of the six bits choose the row, the inner four the column. Bits 0,1,1,0,1,1
    // give row 1 and column 13, which in the first box is 5.
    const unsigned row = 2 * b(0) + b(5);
    const unsigned column = 8 * b(1) + 4 * b(2) + 2 * b(3) + b(4);
    const unsigned value = kSBoxes[box][row * 16 + column];
    for (int k = 0; k < 4; ++k) {
      // The value 5 is written as 0,1,0,1 in standard order and as 1,0,1,0 with sboxLowBitFirst.
      const unsigned bit = sboxLowBitFirst ? (value >> k) & 1U : (value >> (3 - k)) & 1U;
      out |= std::uint64_t{bit} << (box * 4 + k);
    }
  }
  return static_cast<std::uint32_t>(Permute(out, kPermutation));
}

// `half` must fit in 28 bits. Rotating 1 by 1 moves its bit round to bit 27.
std::uint32_t Rotate28(std::uint32_t half, int by) {
  // Left shift of the bit string: string bit 0 is word bit 0, so it moves towards bit 0.
  return ((half >> by) | (half << (28 - by))) & 0x0FFFFFFFU;
}

}  // namespace

DesKey::DesKey(const Block& key, DesSwitches switches) : m_switches(switches) {
  const std::uint64_t selected = Permute(ToBits(key, switches.lowBitFirst), kPc1);
  // Bits 0 to 27 form one key half and bits 28 to 55 the other; they rotate separately and are
  // joined again for each subkey.
  std::uint32_t c = static_cast<std::uint32_t>(selected & 0x0FFFFFFFU);
  std::uint32_t d = static_cast<std::uint32_t>(selected >> 28);
  for (std::size_t i = 0; i < 16; ++i) {
    c = Rotate28(c, kShifts[i]);
    d = Rotate28(d, kShifts[i]);
    m_subkeys[i] = Permute((std::uint64_t{d} << 28) | c, kPc2);
  }
}

// With the final swap, deciphering is the same loop with the subkeys in reverse order. Without it
// the halves come out in the other order, so that loop would not restore the block and the rounds
// have to be undone one at a time.
Block DesKey::Crypt(const Block& block, bool decipher) const {
  const std::uint64_t start = Permute(ToBits(block, m_switches.lowBitFirst), kIp);
  std::uint32_t left = static_cast<std::uint32_t>(start);
  std::uint32_t right = static_cast<std::uint32_t>(start >> 32);
  if (decipher && !m_switches.finalSwap) {
    // The inverse of the rounds below, for output taken without the swap.
    for (int i = 15; i >= 0; --i) {
      // A round made left' = right and right' = left ^ f(right), so the old right is the present
      // left, and the old left is the present right ^ f(present left).
      const std::uint32_t saved = left;
      left = right ^ RoundFunction(left, m_subkeys[static_cast<std::size_t>(i)], m_switches.sboxLowBitFirst);
      right = saved;
    }
  } else {
    for (int n = 0; n < 16; ++n) {
      const int i = decipher ? 15 - n : n;
      const std::uint32_t saved = right;
      right = left ^ RoundFunction(right, m_subkeys[static_cast<std::size_t>(i)], m_switches.sboxLowBitFirst);
      left = saved;
    }
    if (m_switches.finalSwap) std::swap(left, right);
  }
  // Puts `right` in the upper 32 bits, the same layout the split at the start assumes.
  const std::uint64_t joined = (std::uint64_t{right} << 32) | left;
  return ToBytes(Permute(joined, kIpInverse), m_switches.lowBitFirst);
}

Block DesKey::Encipher(const Block& block) const { return Crypt(block, false); }
Block DesKey::Decipher(const Block& block) const { return Crypt(block, true); }

namespace {

struct KeyPair {
  DesKey first;
  DesKey second;
  bool triple;
};

KeyPair KeysOf(const QByteArray& keyText, DesSwitches switches) {
  // Unused key bytes stay zero and bytes beyond 16 are ignored. A 10-character key fills the first
  // block with 8 characters and the second with 2 characters and six zeros.
  std::array<std::uint8_t, 16> bytes{};
  for (qsizetype i = 0; i < std::min<qsizetype>(keyText.size(), 16); ++i) {
    bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(keyText[i]);
  }
  Block k1{};
  Block k2{};
  std::copy_n(bytes.begin(), 8, k1.begin());
  std::copy_n(bytes.begin() + 8, 8, k2.begin());
  // The second key is scheduled even for a short text, but EachBlock uses it only when `triple` is
  // set.
  return {DesKey(k1, switches), DesKey(k2, switches), keyText.size() > 8};
}

QByteArray EachBlock(const QByteArray& data, const QByteArray& keyText, DesSwitches switches, bool decipher) {
  const KeyPair keys = KeysOf(keyText, switches);
  QByteArray out(data.size(), '\0');
  // Blocks are independent of each other; a tail shorter than 8 bytes is not processed and stays
  // zero in the result.
  for (qsizetype at = 0; at + 8 <= data.size(); at += 8) {
    Block block{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(data.constData() + at), 8, block.begin());
    if (!keys.triple) {
      block = decipher ? keys.first.Decipher(block) : keys.first.Encipher(block);
    } else if (!decipher) {
      // Encipher, decipher, encipher with the outer steps sharing the first key; the branch below
      // runs the inverse steps in reverse order.
      block = keys.first.Encipher(keys.second.Decipher(keys.first.Encipher(block)));
    } else {
      block = keys.first.Decipher(keys.second.Encipher(keys.first.Decipher(block)));
    }
    std::copy_n(block.begin(), 8, reinterpret_cast<std::uint8_t*>(out.data() + at));
  }
  return out;
}

}  // namespace

QByteArray EncipherBlocks(const QByteArray& data, const QByteArray& keyText, DesSwitches switches) {
  return EachBlock(data, keyText, switches, false);
}

QByteArray DecipherBlocks(const QByteArray& data, const QByteArray& keyText, DesSwitches switches) {
  return EachBlock(data, keyText, switches, true);
}

QByteArray SealEnvelope(const QByteArray& data, const QByteArray& keyText) {
  // Rounds length field plus data up to whole blocks: 5 bytes give 16 / 8 * 8 = 16, that is 4 + 5
  // + 7 zeros, while 4 bytes fit in 8 exactly. Empty data gives one block with length 0, which
  // OpenEnvelope refuses.
  const qsizetype size = (data.size() + 11) / 8 * 8;
  QByteArray area(size, '\0');
  qToLittleEndian<quint32>(static_cast<quint32>(data.size()), area.data());
  std::copy(data.begin(), data.end(), area.begin() + 4);
  return EncipherBlocks(area, keyText);
}

bool OpenEnvelope(const QByteArray& cipherText, const QByteArray& keyText, QByteArray& data) {
  // Cleared first, so every failure leaves `data` empty.
  data.clear();
  if (cipherText.size() < 8 || cipherText.size() % 8 != 0) return false;
  const QByteArray plain = DecipherBlocks(cipherText, keyText);
  const quint32 length = qFromLittleEndian<quint32>(plain.constData());
  // The size test above ensures at least 8 bytes, so the subtraction cannot wrap; one block allows
  // lengths 1 to 4.
  if (length == 0 || length > static_cast<quint32>(plain.size() - 4)) return false;
  data = plain.mid(4, length);
  return true;
}

}  // namespace renewkit
