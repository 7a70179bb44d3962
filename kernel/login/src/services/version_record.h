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
  bool Load(const QString& path);

  DWORD BuildNumber() const { return DwordAt(8); }
  BYTE MainVersion() const { return m_bytes[2]; }
  BYTE SubVersion() const { return m_bytes[3]; }
  WORD Word1() const { return WordAt(4); }
  WORD Word2() const { return WordAt(6); }
  BYTE Byte6() const { return m_bytes[6]; }
  BYTE Byte7() const { return m_bytes[7]; }
  DWORD Dword1() const { return DwordAt(4); }
  // Byte 2 in the low half, byte 3 in the high half.
  WORD VersionTag() const { return WORD(m_bytes[2] | (m_bytes[3] << 8)); }
  QString VersionText() const;

 private:
  WORD WordAt(int at) const { return WORD((m_bytes[at] << 8) | m_bytes[at + 1]); }
  DWORD DwordAt(int at) const { return (DWORD(WordAt(at)) << 16) | WordAt(at + 2); }

  // Nothing loaded yet: zeros, except the build number 0xFFFFFFFF.
  std::array<BYTE, kSize> m_bytes{0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
};

// The path the process loads: installation folder + "Data/version.db".
QString VersionFilePath();

}  // namespace kernel
