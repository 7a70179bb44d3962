// The process-wide version record: loaded once on the main thread during start-up, before
// any reader runs, and only read afterwards.
#include "kernel/version.h"

#include "services/version_record.h"

using namespace Qt::StringLiterals;

namespace {
kernel::VersionRecord& Record() {
  static kernel::VersionRecord instance;
  return instance;
}
}  // namespace

namespace Version {

BOOL LoadVersionFile() { return Record().Load(kernel::VersionFilePath()) ? 1 : 0; }

DWORD GetBuildNumber() { return Record().BuildNumber(); }
BYTE GetMainVersion() { return Record().MainVersion(); }
BYTE GetSubVersion() { return Record().SubVersion(); }
WORD GetVersionTag() { return Record().VersionTag(); }
WORD GetWord1() { return Record().Word1(); }
WORD GetWord2() { return Record().Word2(); }
BYTE GetByte6() { return Record().Byte6(); }
BYTE GetByte7() { return Record().Byte7(); }
DWORD GetDword1() { return Record().Dword1(); }
QString GetVersionText() { return Record().VersionText(); }
QString GetProductText() { return u"Zorvik"_s + u"3.1"_s; }
QString GetProductVersionText() { return GetProductText() + u' ' + GetVersionText(); }

}  // namespace Version
