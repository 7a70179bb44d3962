// The file identity: MD5 of at most the first 10,002,432 bytes and of the UTF-16LE name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <QByteArray>
#include <QString>

#include "file_identity.h"
#include "shared/md5.h"

using namespace Qt::StringLiterals;
using namespace peerway;

namespace {

constexpr qint64 kHashedBytes = 10'002'432;  // 2442 blocks of 4096

// An in-memory file read in pieces of at most `piece` bytes; counts what was read.
struct MemoryFile {
  QByteArray bytes;
  qint64 piece = 1 << 20;
  qint64 position = 0;
  // A negative value turns the failure off, because the reader tests failAt >= 0 before it
  // compares positions.
  qint64 failAt = -1;  // a read that starts at this position fails

  // The lambda captures this, so the MemoryFile must stay in place while the reader is used. The
  // position lives in the struct, not in the reader: a second reader of the same object goes on
  // where the first stopped, which is why each digest below gets a fresh MemoryFile.
  FileBlockReader reader() {
    return [this](BYTE* buffer, qint64 capacity) -> qint64 {
      if (failAt >= 0 && position >= failAt) return -1;
      // At the end of the bytes the remainder is 0, so the read returns 0 rather than -1.
      const qint64 count = std::min({capacity, piece, qint64(bytes.size()) - position});
      std::memcpy(buffer, bytes.constData() + position, std::size_t(count));
      position += count;
      return count;
    };
  }
};

QByteArray pattern(qint64 size) {
  QByteArray bytes(size, '\0');
  // i * 7 alone repeats every 256 bytes and would make all 4096-byte blocks alike. The i / 4093
  // term shifts them against each other, so a block that is skipped or hashed twice changes the
  // digest.
  for (qint64 i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 4093) & 0xFF);
  return bytes;
}

Md5Bytes md5Of(const QByteArray& bytes) {
  Md5Bytes digest;
  Md5Digest::Digest(bytes.constData(), std::size_t(bytes.size()), digest.data());
  return digest;
}

Md5Bytes contentDigest(MemoryFile& file) {
  Md5Bytes digest{};
  EXPECT_TRUE(DigestFileContent(file.reader(), digest));
  return digest;
}

TEST(FileIdentity, SmallFilesAreHashedWhole) {
  // Covers the empty file, less than a block, exactly one block, a broken last block (9999 = 2 *
  // 4096 + 1807) and exactly the limit.
  for (const qint64 size : {qint64(0), qint64(1), qint64(4096), qint64(9999), qint64(kHashedBytes)}) {
    MemoryFile file{pattern(size)};
    EXPECT_EQ(contentDigest(file), md5Of(file.bytes)) << size;
    EXPECT_EQ(file.position, size) << size;
  }
}

TEST(FileIdentity, OnlyTheFirst10002432BytesCount) {
  MemoryFile file{pattern(kHashedBytes + 5000)};
  const Md5Bytes digest = contentDigest(file);
  EXPECT_EQ(file.position, kHashedBytes);
  EXPECT_EQ(digest, md5Of(file.bytes.left(kHashedBytes)));

  MemoryFile laterChange{file.bytes};
  // Offset kHashedBytes is the first byte past the cut. Flipping one bit guarantees a different
  // byte whatever the pattern holds there.
  laterChange.bytes[kHashedBytes] = char(laterChange.bytes[kHashedBytes] ^ 1);
  EXPECT_EQ(contentDigest(laterChange), digest);

  MemoryFile lastCountedChange{file.bytes};
  lastCountedChange.bytes[kHashedBytes - 1] = char(lastCountedChange.bytes[kHashedBytes - 1] ^ 1);
  EXPECT_NE(contentDigest(lastCountedChange), digest);
}

TEST(FileIdentity, ShortReadsFillWholeBlocksAndFailuresAreReported) {
  MemoryFile whole{pattern(kHashedBytes + 1)};
  // 1000 does not divide 4096, so a digest that took a short read for the end of the file would
  // differ here.
  MemoryFile pieces{whole.bytes, 1000};
  EXPECT_EQ(contentDigest(pieces), contentDigest(whole));
  EXPECT_EQ(pieces.position, kHashedBytes);

  MemoryFile failing{pattern(50000)};
  failing.failAt = 8192;
  Md5Bytes digest{};
  EXPECT_FALSE(DigestFileContent(failing.reader(), digest));
}

TEST(FileIdentity, NameDigestIsOverUtf16LittleEndianUnits) {
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(DigestFileName(u"ab.txt"_s).data()), 16).toHex(),
            "1177f251f38d42160aacdf6dc2cf396d");
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(DigestFileName(u"照片.jpg"_s).data()), 16).toHex(),
            "3a9b95529da9031b3c430c374395e270");
}

TEST(FileIdentity, BytesAreContentThenName) {
  FileIdentity identity;
  identity.content.fill(0x11);
  identity.name.fill(0x22);
  EXPECT_EQ(identity.ToBytes(), QByteArray(16, '\x11') + QByteArray(16, '\x22'));
}

}  // namespace
