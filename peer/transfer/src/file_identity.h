// The identity of a file on offer, under which a receiver keeps its resume records: MD5 of
// the file's beginning and MD5 of its name.
#pragma once

#include <array>
#include <functional>

#include <QByteArray>

#include "port/types.h"
#include "port/visibility.h"

class QString;

namespace peerway {

using Md5Bytes = std::array<BYTE, 16>;

struct FileIdentity {
  Md5Bytes content{};
  Md5Bytes name{};

  // The 32 bytes ("bufHash"), content digest first.
  ZV_TEST_API QByteArray ToBytes() const;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Fills up to `capacity` bytes from the file's current position: the count read, 0 at the
// end, below 0 when reading failed.
using FileBlockReader = std::function<qint64(BYTE* buffer, qint64 capacity)>;

// The content is read in blocks of 4096 bytes from the start until the end of the file or
// until more than 10,000,000 bytes were read, the crossing block included: at most
// 10,002,432 bytes count.
inline constexpr qint64 kIdentityBlockSize = 4096;
inline constexpr qint64 kIdentityContentLimit = 10'000'000;

// False when a read failed.
[[nodiscard]] ZV_TEST_API bool DigestFileContent(const FileBlockReader& read, Md5Bytes& digest);
// MD5 of the name's UTF-16LE code units, without a terminator.
ZV_TEST_API Md5Bytes DigestFileName(const QString& name);

}  // namespace peerway
