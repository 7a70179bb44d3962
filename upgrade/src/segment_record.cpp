/*
 * Turns the saved progress of a download into a fixed-size block and back, and cuts a download
 * into ranges. Encode and Decode share the offsets below, so a layout change must suit both; Split
 * produces ranges of the kind Decode checks.
 */
#include "segment_record.h"

#include <QtEndian>

namespace renewkit {

namespace {

// The path field ends at 101 + 260 = 361, and three zero bytes bring the total to 364. Five ranges
// of 8 bytes run from 372 to 412, and five counts of 4 bytes end at 432.
constexpr qsizetype kVersionAt = 1;
constexpr qsizetype kVersionSize = 100;
constexpr qsizetype kPathAt = 101;
constexpr qsizetype kPathSize = 260;
constexpr qsizetype kTotalAt = 364;
constexpr qsizetype kCountAt = 368;
constexpr qsizetype kRangesAt = 372;
constexpr qsizetype kReceivedAt = 412;

QByteArray ZeroTerminated(const char* at, qsizetype capacity) {
  qsizetype length = 0;
  while (length < capacity && at[length] != '\0') ++length;
  return QByteArray(at, length);
}

}  // namespace

QByteArray SegmentRecord::Encode() const {
  QByteArray out(kSize, '\0');
  out[0] = saved ? 1 : 0;
  // One byte less than the field is copied, so the zero fill leaves a terminator.
  const QByteArray v = version.left(kVersionSize - 1);
  const QByteArray p = path.left(kPathSize - 1);
  std::copy(v.begin(), v.end(), out.begin() + kVersionAt);
  std::copy(p.begin(), p.end(), out.begin() + kPathAt);
  qToLittleEndian<quint32>(total, out.data() + kTotalAt);
  qToLittleEndian<quint32>(count, out.data() + kCountAt);
  for (int i = 0; i < kMaxSegments; ++i) {
    qToLittleEndian<quint32>(first[i], out.data() + kRangesAt + i * 8);
    qToLittleEndian<quint32>(last[i], out.data() + kRangesAt + i * 8 + 4);
    qToLittleEndian<quint32>(received[i], out.data() + kReceivedAt + i * 4);
  }
  return out;
}

std::optional<SegmentRecord> SegmentRecord::Decode(const QByteArray& bytes) {
  if (bytes.size() < kSize) return std::nullopt;
  SegmentRecord r;
  r.saved = bytes[0] != 0;
  r.version = ZeroTerminated(bytes.constData() + kVersionAt, kVersionSize);
  r.path = ZeroTerminated(bytes.constData() + kPathAt, kPathSize);
  r.total = qFromLittleEndian<quint32>(bytes.constData() + kTotalAt);
  r.count = qFromLittleEndian<quint32>(bytes.constData() + kCountAt);
  // Checked before count bounds the loop below, which could otherwise leave the five-element
  // arrays.
  if (r.count < 1 || r.count > kMaxSegments) return std::nullopt;
  for (int i = 0; i < kMaxSegments; ++i) {
    r.first[i] = qFromLittleEndian<quint32>(bytes.constData() + kRangesAt + i * 8);
    r.last[i] = qFromLittleEndian<quint32>(bytes.constData() + kRangesAt + i * 8 + 4);
    r.received[i] = qFromLittleEndian<quint32>(bytes.constData() + kReceivedAt + i * 4);
  }
  for (std::uint32_t i = 0; i < r.count; ++i) {
    if (r.first[i] > r.last[i] || r.last[i] >= r.total) return std::nullopt;
  }
  return r;
}

// Needs 1 to 5 segments and at least one byte for each. Both bounds are inclusive: 10 bytes in 3
// segments give 0-2, 3-5 and 6-9.
void SegmentRecord::Split(std::uint32_t segments) {
  count = segments;
  const std::uint32_t share = total / count;
  for (std::uint32_t i = 0; i < count; ++i) {
    first[i] = share * i;
    last[i] = i + 1 == count ? total - 1 : share * (i + 1) - 1;
  }
}

}  // namespace renewkit
