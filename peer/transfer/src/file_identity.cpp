// The file identity of an offer.
#include "file_identity.h"

#include <QString>

#include "shared/md5.h"

namespace peerway {

// Computes the MD5 digests of a file's beginning and of its name, and joins such a pair into one
// byte string. The content comes through a caller's reader, from wherever that reader stands.
QByteArray FileIdentity::ToBytes() const {
  QByteArray bytes(reinterpret_cast<const char*>(content.data()), qsizetype(content.size()));
  bytes.append(reinterpret_cast<const char*>(name.data()), qsizetype(name.size()));
  return bytes;
}

namespace {

// One whole block unless the file ends first: the count, or -1 when a read failed.
qint64 ReadBlock(const FileBlockReader& read, BYTE* block) {
  qint64 filled = 0;
  // A reader may return less than asked for, so reading goes on until the block is full; a short
  // block then means the end of the file.
  while (filled < kIdentityBlockSize) {
    const qint64 got = read(block + filled, kIdentityBlockSize - filled);
    if (got < 0) return -1;
    if (got == 0) break;
    filled += got;
  }
  return filled;
}

}  // namespace

bool DigestFileContent(const FileBlockReader& read, Md5Bytes& digest) {
  Md5Digest md5;
  BYTE block[kIdentityBlockSize];
  qint64 total = 0;
  // Tested before each block: after 2441 blocks total is 9,998,336, so one more is read.
  while (total <= kIdentityContentLimit) {
    const qint64 got = ReadBlock(read, block);
    if (got < 0) return false;
    if (got == 0) break;
    md5.Add(block, std::size_t(got));
    total += got;
    if (got < kIdentityBlockSize) break;
  }
  md5.Finish(digest.data());
  return true;
}

Md5Bytes DigestFileName(const QString& name) {
  QByteArray units;
  units.reserve(name.size() * 2);
  for (QChar c : name) {
    // Low byte first on any host: "A" gives 41 00.
    units.append(char(c.unicode() & 0xFF));
    units.append(char(c.unicode() >> 8));
  }
  Md5Bytes digest;
  Md5Digest::Digest(units.constData(), std::size_t(units.size()), digest.data());
  return digest;
}

}  // namespace peerway
