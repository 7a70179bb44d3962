/*
 * Loads the 16-byte version record from disk, checks its form and renders it as text. The bytes
 * are copied into the object only after every check has passed, so a failed load keeps the earlier
 * values.
 */
#include "services/version_record.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "port/module.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;

namespace kernel {

namespace {
constexpr qint64 kMaxFileSize = 4095;
}

bool VersionRecord::Load(const QString& path) {
  QByteArray bytes;
  QFile file(path);
  if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
    const qint64 size = file.size();
    if (size >= 1 && size <= kMaxFileSize) bytes = file.read(size);
  }
  if (bytes.size() < kSize) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"CCCSNPLog", u"version.db is too small!");
    return false;
  }
  const auto* data = reinterpret_cast<const BYTE*>(bytes.constData());
  if (bytes.size() != kSize || data[0] != 0 || data[1] != 1) return false;
  std::copy(data, data + kSize, m_bytes.begin());
  const QString text = VersionText();
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"CCCSNPLog", u"version\t%s",
                   reinterpret_cast<const char16_t*>(text.utf16()));
  return true;
}

QString VersionRecord::VersionText() const {
  // For Word1 5, byte 6 = 2, byte 7 = 1 and build bytes 00 00 04 D2 the text is 5.2.1.1234. The
  // signed cast shows the unloaded build number as -1.
  return u"%1.%2.%3.%4"_s.arg(Word1()).arg(Byte6()).arg(Byte7()).arg(static_cast<LONG>(BuildNumber()));
}

QString VersionFilePath() {
  // dir() gives the parent: program folder C:/App/Bin leads to C:/App/Data/version.db.
  const QString installFolder = QFileInfo(port::ProgramFolder()).dir().absolutePath();
  return installFolder + u"/Data/version.db"_s;
}

}  // namespace kernel
