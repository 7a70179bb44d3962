// The layout of the log file: a plain sequence of little-endian records without a file
// header. Shared by the writer, Log::ReadRecords and tools that read logs back.
#pragma once

#include <array>
#include <cstdint>

namespace LogFile {

// Texts of a tag and a message are XORed character by character with this table
// (character j with entry j mod 64); the terminating zero is stored scrambled too.
inline constexpr std::array<std::uint16_t, 64> kScramble = {
    0xB030, 0x303C, 0x587F, 0xBE01, 0x9799, 0x2A21, 0xCB66, 0x9814, 0x92E7, 0xDCBF, 0x5F2C, 0x870C, 0xC20D,
    0xC6AE, 0xFD40, 0x3E63, 0x6A5F, 0xDF19, 0xA42C, 0x3147, 0x170C, 0xDC00, 0x1DD9, 0xA0A3, 0x4F0E, 0xE5FC,
    0xC992, 0x9BE5, 0x343F, 0x7A36, 0x63AD, 0x3D5E, 0x9556, 0x9DB0, 0x3BBC, 0x63C9, 0xE7D3, 0x6703, 0xDDDF,
    0x2F27, 0xDBF0, 0x8C9E, 0xC687, 0x911B, 0x58E0, 0xBC0C, 0x1CFE, 0xAA6A, 0x9ADC, 0x5833, 0xD86A, 0x4CB1,
    0x88E7, 0x039F, 0x2712, 0xE6EE, 0xD8D6, 0xF5E3, 0x8F31, 0x4DA3, 0x1DE0, 0x2057, 0xB1F9, 0x79BF,
};

// Byte offsets within a record.
inline constexpr int kLength = 0;  // 32-bit; only the low 16 bits are used
inline constexpr int kLevel = 4;
inline constexpr int kLine = 8;
inline constexpr int kProcessId = 12;
inline constexpr int kThreadId = 16;
inline constexpr int kTick = 20;
inline constexpr int kExtraLength = 24;
inline constexpr int kReserved = 28;
inline constexpr int kTime = 32;      // 64-bit seconds since 1970
inline constexpr int kFineTime = 40;  // 64-bit
inline constexpr int kRunId = 48;
inline constexpr int kProcessStartTick = 52;
inline constexpr int kFunctionOffset = 56;  // 16-bit offsets of the texts and extra bytes
inline constexpr int kTagOffset = 58;
inline constexpr int kTextOffset = 60;
inline constexpr int kExtraOffset = 62;
inline constexpr int kModuleName = 64;  // 20 UTF-16 units, zero-terminated
inline constexpr int kModuleNameChars = 20;
inline constexpr int kSourceFile = 104;  // 32 UTF-16 units, zero-terminated
inline constexpr int kSourceFileChars = 32;
inline constexpr int kHeaderSize = 168;
inline constexpr int kMaxRecordSize = 65535;

// Files roll at start-up once they are larger than this.
inline constexpr std::int64_t kRollSize = 5242880;

}  // namespace LogFile
