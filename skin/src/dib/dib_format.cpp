/*
 * Reads and writes uncompressed bitmap files and gives access to single pixels of their data.
 * ParseDib checks the sizes and splits a file into header fields, palette and pixel bytes;
 * SerializeDib joins such parts again behind a 40-byte header. DibPixel and SetDibPixel find their
 * row through RowOffset, which turns a row counted from the top into a position in the stored data
 * and refuses one outside it.
 */
#include "lookkit/dib_format.h"

#include <QtEndian>

namespace lookkit {
namespace {

constexpr qsizetype kFileHeaderSize = 14;
constexpr qsizetype kInfoHeaderSize = 40;
constexpr DWORD kRgb = 0;

// There is no bounds check here: the caller must know that sizeof(T) bytes exist at `at`. The
// position need not be aligned.
template <typename T>
T ReadLe(QByteArrayView data, qsizetype at) {
  return qFromLittleEndian<T>(data.data() + at);
}

// The value goes through a byte array so that the output is little-endian on any host.
template <typename T>
void AppendLe(QByteArray& out, T value) {
  char bytes[sizeof(T)];
  qToLittleEndian<T>(value, bytes);
  out.append(bytes, qsizetype(sizeof(T)));
}

}  // namespace

std::optional<DibImage> ParseDib(QByteArrayView file) {
  // This minimum covers the fixed fields read below: the last one ends at byte 40 of `rest`.
  if (file.size() < kFileHeaderSize + kInfoHeaderSize) return std::nullopt;
  if (file[0] != 'B' || file[1] != 'M') return std::nullopt;
  const QByteArrayView rest = file.sliced(kFileHeaderSize);
  // Offsets from here on count from the info header, 14 bytes into the file.
  const DWORD headerSize = ReadLe<DWORD>(rest, 0);
  // The 40-byte header and its longer successors; their extra fields are not used.
  if (headerSize < kInfoHeaderSize || headerSize > 124 || headerSize > DWORD(rest.size())) return std::nullopt;

  DibImage image;
  DibInfo& info = image.info;
  info.width = ReadLe<qint32>(rest, 4);
  info.height = ReadLe<qint32>(rest, 8);
  const WORD planes = ReadLe<quint16>(rest, 12);
  info.bitCount = ReadLe<quint16>(rest, 14);
  const DWORD compression = ReadLe<quint32>(rest, 16);
  info.xPelsPerMeter = ReadLe<qint32>(rest, 24);
  info.yPelsPerMeter = ReadLe<qint32>(rest, 28);
  info.clrUsed = ReadLe<quint32>(rest, 32);
  info.clrImportant = ReadLe<quint32>(rest, 36);

  if (planes != 1 || compression != kRgb) return std::nullopt;
  // A negative height is accepted because the format uses it for rows stored top first; a zero
  // height is refused.
  if (info.width <= 0 || info.width > kMaxDibSide || info.height == 0 || info.height < -kMaxDibSide ||
      info.height > kMaxDibSide)
    return std::nullopt;
  switch (info.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return std::nullopt;
  }
  // Palette entries: the used-colour count, else the full table of a palette depth.
  const DWORD fullTable = info.HasPalette() ? (DWORD(1) << info.bitCount) : 0;
  // A 4-bit image with clrUsed 0 has 16 entries, with clrUsed 10 it has 10. A depth without a
  // palette may still carry entries, which have to be stepped over to reach the pixels.
  const DWORD entries = info.clrUsed ? info.clrUsed : fullTable;
  if (entries > 256 || (info.HasPalette() && entries > fullTable)) return std::nullopt;
  // The sum is made in 64 bits and starts at the info header, so it compares directly with the
  // size of `rest`.
  const std::int64_t paletteEnd = std::int64_t(headerSize) + 4 * std::int64_t(entries);
  const std::int64_t pixelBytes = info.Stride() * info.Rows();
  // Bytes after the pixels are tolerated; missing ones are not.
  if (paletteEnd + pixelBytes > rest.size()) return std::nullopt;

  image.palette.resize(entries);
  for (DWORD i = 0; i < entries; ++i) {
    const qsizetype at = qsizetype(headerSize) + 4 * qsizetype(i);
    image.palette[i] = RgbQuad{BYTE(rest[at]), BYTE(rest[at + 1]), BYTE(rest[at + 2]), BYTE(rest[at + 3])};
  }
  // The pixels are copied, so the image does not depend on the caller's file buffer.
  image.bits = rest.sliced(qsizetype(paletteEnd), qsizetype(pixelBytes)).toByteArray();
  return image;
}

// The palette's length and info.clrUsed must agree for ParseDib to find the pixels again: an 8-bit
// image with clrUsed 0 needs 256 entries here.
QByteArray SerializeDib(const DibInfo& info, const std::vector<RgbQuad>& palette, const QByteArray& bits) {
  const quint32 pixelBytes = quint32(info.Stride() * info.Rows());
  // With 256 palette entries the pixels start at 14 + 40 + 1024 = 1078.
  const quint32 offset = quint32(kFileHeaderSize + kInfoHeaderSize + 4 * qsizetype(palette.size()));
  QByteArray out;
  out.reserve(qsizetype(offset) + qsizetype(pixelBytes));
  out.append("BM", 2);
  AppendLe<quint32>(out, offset + pixelBytes);
  AppendLe<quint16>(out, 0);
  AppendLe<quint16>(out, 0);
  AppendLe<quint32>(out, offset);
  AppendLe<quint32>(out, quint32(kInfoHeaderSize));
  AppendLe<qint32>(out, info.width);
  AppendLe<qint32>(out, info.height);
  AppendLe<quint16>(out, 1);
  AppendLe<quint16>(out, info.bitCount);
  AppendLe<quint32>(out, kRgb);
  AppendLe<quint32>(out, pixelBytes);
  AppendLe<qint32>(out, info.xPelsPerMeter);
  AppendLe<qint32>(out, info.yPelsPerMeter);
  AppendLe<quint32>(out, info.clrUsed);
  AppendLe<quint32>(out, info.clrImportant);
  for (const RgbQuad& q : palette) {
    const char entry[4] = {char(q.blue), char(q.green), char(q.red), char(q.reserved)};
    out.append(entry, 4);
  }
  out.append(bits.left(qsizetype(pixelBytes)));
  // Together with the cut above this makes the data exactly as long as the header says: bits that
  // are 10 bytes short get 10 zero bytes.
  out.append(QByteArray(qsizetype(pixelBytes) - std::min<qsizetype>(bits.size(), pixelBytes), '\0'));
  return out;
}

namespace {

// The byte offset of row y (from the top) and whether the pixel lies inside the data.
std::optional<qsizetype> RowOffset(const DibInfo& info, const QByteArray& bits, int x, int y) {
  if (x < 0 || y < 0 || x >= info.width || y >= info.Rows()) return std::nullopt;
  // In a bottom-up image of 100 rows, row 0 from the top is stored row 99.
  const int stored = info.BottomUp() ? info.Rows() - 1 - y : y;
  const std::int64_t at = std::int64_t(stored) * info.Stride();
  // The whole row has to be present, so callers can index any column within the width without
  // checking again.
  if (at + info.Stride() > bits.size()) return std::nullopt;
  return qsizetype(at);
}

}  // namespace

// Returns the stored value, not a COLORREF: a palette index up to 8 bits, the raw word at 16, and
// red in the high byte of three at 24 and 32. A pixel outside the data gives 0, which is also a
// valid value.
DWORD DibPixel(const DibInfo& info, const QByteArray& bits, int x, int y) {
  const auto row = RowOffset(info, bits, x, y);
  if (!row) return 0;
  const auto* p = reinterpret_cast<const BYTE*>(bits.constData()) + *row;
  switch (info.bitCount) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
      return (p[x / 8] >> (7 - x % 8)) & 1;
    case 4:
      // Even columns lie in the high half of the byte.
      return (p[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    case 8:
      return p[x];
    case 16:
      return DWORD(p[2 * x]) | DWORD(p[2 * x + 1]) << 8;
    case 24:
      return DWORD(p[3 * x]) | DWORD(p[3 * x + 1]) << 8 | DWORD(p[3 * x + 2]) << 16;
    case 32:
      return DWORD(p[4 * x]) | DWORD(p[4 * x + 1]) << 8 | DWORD(p[4 * x + 2]) << 16;
    default:
      return 0;
  }
}

void SetDibPixel(const DibInfo& info, QByteArray& bits, int x, int y, DWORD value) {
  const auto row = RowOffset(info, bits, x, y);
  if (!row) return;
  // data() detaches an array shared with other copies, so those keep their pixels.
  auto* p = reinterpret_cast<BYTE*>(bits.data()) + *row;
  switch (info.bitCount) {
    case 1: {
      const BYTE bit = BYTE(0x80 >> (x % 8));
      // The old bit is cleared first, leaving the other seven pixels of the byte as they were.
      p[x / 8] = BYTE((p[x / 8] & ~bit) | ((value & 1) ? bit : 0));
      break;
    }
    case 4: {
      const int shift = x % 2 ? 0 : 4;
      p[x / 2] = BYTE((p[x / 2] & ~(0xF << shift)) | ((value & 0xF) << shift));
      break;
    }
    case 8:
      p[x] = BYTE(value);
      break;
    case 24:
      p[3 * x] = BYTE(value);
      p[3 * x + 1] = BYTE(value >> 8);
      p[3 * x + 2] = BYTE(value >> 16);
      break;
    default:
      break;
  }
}

}  // namespace lookkit
