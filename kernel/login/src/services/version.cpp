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

BOOL LoadVersionFile() { return record().load(kernel::VersionFilePath()) ? 1 : 0; }

DWORD GetBuildNumber() { return record().buildNumber(); }
BYTE GetMainVersion() { return record().mainVersion(); }
BYTE GetSubVersion() { return record().subVersion(); }
WORD GetVersionTag() { return record().versionTag(); }
WORD GetWord1() { return record().word1(); }
WORD GetWord2() { return record().word2(); }
BYTE GetByte6() { return record().byte6(); }
BYTE GetByte7() { return record().byte7(); }
DWORD GetDword1() { return record().dword1(); }
QString GetVersionText() { return record().versionText(); }
QString GetProductText() { return u"Zorvik"_s + u"3.1"_s; }
QString GetProductVersionText() { return GetProductText() + u' ' + GetVersionText(); }

}  // namespace Version
