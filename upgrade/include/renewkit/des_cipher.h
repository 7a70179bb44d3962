// The 64-bit block cipher of the upgrade's files: the DES structure and tables with three
// switches (bit order within bytes, order of an S-box value's bits, the swap before the final
// permutation), so that the standard cipher and the files' variant share one core. The
// files use the variant with a 10-character key (two-key triple form) and an envelope that
// carries the data's length.
#pragma once

#include <array>
#include <cstdint>

#include <QByteArray>

namespace renewkit {

struct DesSwitches {
  bool lowBitFirst;      // bit 0 of a byte is its least significant bit
  bool sboxLowBitFirst;  // an S-box value gives its least significant bit first
  bool finalSwap;        // the halves are swapped before the final permutation
};

inline constexpr DesSwitches kStandardDes{false, false, true};
inline constexpr DesSwitches kFileDes{true, true, false};

class DesKey {
 public:
  DesKey(const std::array<std::uint8_t, 8>& key, DesSwitches switches);
  std::array<std::uint8_t, 8> Encipher(const std::array<std::uint8_t, 8>& block) const;
  std::array<std::uint8_t, 8> Decipher(const std::array<std::uint8_t, 8>& block) const;

 private:
  std::array<std::uint8_t, 8> Crypt(const std::array<std::uint8_t, 8>& block, bool decipher) const;
  DesSwitches m_switches;
  std::array<std::uint64_t, 16> m_subkeys{};  // 48 bits each, bit i of the string at bit i
};

// Electronic code book over whole blocks with a key text: 8 bytes or fewer single, longer
// (up to 16) two-key triple. `data`'s size must be a multiple of 8.
QByteArray EncipherBlocks(const QByteArray& data, const QByteArray& keyText, DesSwitches switches = kFileDes);
QByteArray DecipherBlocks(const QByteArray& data, const QByteArray& keyText, DesSwitches switches = kFileDes);

// The envelope: a 32-bit little-endian length, the data, padding to (length + 11) rounded
// down to whole blocks, enciphered.
QByteArray SealEnvelope(const QByteArray& data, const QByteArray& keyText);
// The data of an envelope; false when the ciphertext is not whole blocks or its length field
// is 0 or runs beyond it.
bool OpenEnvelope(const QByteArray& cipherText, const QByteArray& keyText, QByteArray& data);

}  // namespace renewkit
