// The Windows bitmap (BMP) format as CDib reads and writes it: a 14-byte file header, an info
// header, a palette of RGBQUAD entries and uncompressed rows (bottom-up for a positive
// height). Every size is checked against the data before it is used; a malformed file is
// refused as a whole.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>

#include "port/types.h"
#include "port/visibility.h"

namespace lookkit {

// A palette entry in file order.
struct ZV_TEST_API RgbQuad {
  BYTE blue = 0;
  BYTE green = 0;
  BYTE red = 0;
  BYTE reserved = 0;
  bool operator==(const RgbQuad&) const = default;
};

struct ZV_TEST_API DibInfo {
  LONG width = 0;
  LONG height = 0;  // positive: rows stored bottom-up
  WORD bitCount = 0;
  DWORD clrUsed = 0;
  LONG xPelsPerMeter = 0;
  LONG yPelsPerMeter = 0;
  DWORD clrImportant = 0;

  int Rows() const { return int(height < 0 ? -height : height); }
  bool BottomUp() const { return height > 0; }
  // Bytes of one stored row: a multiple of 4.
  std::int64_t Stride() const { return (std::int64_t(bitCount) * width + 31) / 32 * 4; }
  bool HasPalette() const { return bitCount <= 8; }
};

struct DibImage {
  DibInfo info;
  std::vector<RgbQuad> palette;  // the colours of palette images (and any stored table)
  QByteArray bits;               // rows as stored
};

inline constexpr int kMaxDibSide = 32768;

// Reads a whole BMP file; nullopt for anything malformed or not supported (compressed or
// bit-field rows, sizes beyond the data, sides beyond kMaxDibSide).
ZV_TEST_API std::optional<DibImage> ParseDib(QByteArrayView file);
// The file's bytes: file header, 40-byte info header, palette, rows.
ZV_TEST_API QByteArray SerializeDib(const DibInfo& info, const std::vector<RgbQuad>& palette, const QByteArray& bits);

// The palette index or 16/24/32-bit value of the pixel in column x, row y counted from the
// top; 0 outside the image.
DWORD DibPixel(const DibInfo& info, const QByteArray& bits, int x, int y);
// Writes a palette index (palette images) or a 24-bit BGR value at (x, y from the top).
ZV_TEST_API void SetDibPixel(const DibInfo& info, QByteArray& bits, int x, int y, DWORD value);

}  // namespace lookkit
