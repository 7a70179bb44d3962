// The process-wide version record: loaded once on the main thread during start-up, before
// any reader runs, and only read afterwards.
#include "kernel/version.h"

#include "services/version_record.h"

using namespace Qt::StringLiterals;

namespace {
kernel::VersionRecord& record() {
  static kernel::VersionRecord instance;
  return instance;
}
}  // namespace

namespace Version {

BOOL LoadVersionFile() { return record().Load(kernel::VersionFilePath()) ? 1 : 0; }

DWORD GetBuildNumber() { return record().BuildNumber(); }
BYTE GetMainVersion() { return record().MainVersion(); }
BYTE GetSubVersion() { return record().SubVersion(); }
WORD GetVersionTag() { return record().VersionTag(); }
WORD GetWord1() { return record().Word1(); }
WORD GetWord2() { return record().Word2(); }
BYTE GetByte6() { return record().Byte6(); }
BYTE GetByte7() { return record().Byte7(); }
DWORD GetDword1() { return record().Dword1(); }
QString GetVersionText() { return record().VersionText(); }
QString GetProductText() { return u"Zorvik"_s + u"3.1"_s; }
QString GetProductVersionText() { return GetProductText() + u' ' + GetVersionText(); }

}  // namespace Version
