// The saved state of one download ("<file>.con", 432 bytes, little-endian): version text,
// local path, total size, segment count, the five segment ranges and their byte counts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace renewkit {

struct SegmentRecord {
  static constexpr int kMaxSegments = 5;
  static constexpr qsizetype kSize = 432;

  bool saved = false;
  QByteArray version;  // at most 99 bytes
  QByteArray path;     // at most 259 bytes
  std::uint32_t total = 0;
  std::uint32_t count = 1;
  std::array<std::uint32_t, kMaxSegments> first{};
  std::array<std::uint32_t, kMaxSegments> last{};
  std::array<std::uint32_t, kMaxSegments> received{};

  QByteArray Encode() const;
  // nullopt when fewer than 432 bytes are given, the count is not 1 to 5 or a range does
  // not lie inside the total.
  static std::optional<SegmentRecord> Decode(const QByteArray& bytes);
  // Splits `total` bytes into `count` ranges, the last one taking the rest.
  void Split(std::uint32_t segments);
};

}  // namespace renewkit
