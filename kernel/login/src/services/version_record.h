// The 16-byte version record behind the Version functions, as a value that tests can make
// fresh. Multi-byte numbers are big-endian in the file and in the record.
#pragma once

#include <array>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace kernel {

class ZV_TEST_API VersionRecord {
 public:
  static constexpr int kSize = 16;

  // Reads the file at `path`; true when it held exactly 16 bytes with format tag 1.
  bool load(const QString& path);

  DWORD buildNumber() const { return dword(8); }
  BYTE mainVersion() const { return m_bytes[2]; }
  BYTE subVersion() const { return m_bytes[3]; }
  WORD word1() const { return word(4); }
  WORD word2() const { return word(6); }
  BYTE byte6() const { return m_bytes[6]; }
  BYTE byte7() const { return m_bytes[7]; }
  DWORD dword1() const { return dword(4); }
  // Byte 2 in the low half, byte 3 in the high half.
  WORD versionTag() const { return WORD(m_bytes[2] | (m_bytes[3] << 8)); }
  QString versionText() const;

 private:
  WORD word(int at) const { return WORD((m_bytes[at] << 8) | m_bytes[at + 1]); }
  DWORD dword(int at) const { return (DWORD(word(at)) << 16) | word(at + 2); }

  // Nothing loaded yet: zeros, except the build number 0xFFFFFFFF.
  std::array<BYTE, kSize> m_bytes{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
};

// The path the process loads: installation folder + "Data/version.db".
QString VersionFilePath();

}  // namespace kernel
