// Common's exported start-up functions over the process's core centre.
#include "common/platform_core.h"
#include "core_center.h"
#include "shared/base_data.h"

namespace PlatformCore {

// TRUE needs both a current centre and a successful Init; without a centre nothing is attempted.
BOOL LoadConfigFile(LPCWSTR path) {
  core::CCoreCenter* center = core::CCoreCenter::Current();
  return center && SUCCEEDED(center->Init(path)) ? TRUE : FALSE;
}

// Takes the published core rather than the current centre. The reference is added before the
// pointer is stored, so the caller owns one and must release it; on FALSE, *core is left as it
// was.
BOOL GetCore(IIMPlatformCore** core) {
  IIMPlatformCore* published = core::CCoreCenter::Published();
  if (!core || !published) return FALSE;
  published->AddRef();
  *core = published;
  return TRUE;
}

BOOL GetPlatformConfig(IBaseData** config) {
  core::CCoreCenter* center = core::CCoreCenter::Current();
  return center && SUCCEEDED(center->GetPlatformConfig(config)) ? TRUE : FALSE;
}

// Loads the configured files in list order. Root and file name are joined without a separator:
// "/a/" and "b.xml" give "/a/b.xml", but "/a" would give "/ab.xml".
BOOL LoadCoreConfigs() {
  core::CCoreCenter* center = core::CCoreCenter::Current();
  if (!center) return FALSE;
  ComPtr<IBaseData> platform;
  if (FAILED(center->GetPlatformConfig(platform.Put())) || !platform) return FALSE;
  ComPtr<IIMPlatformCore> coreObject;
  if (!GetCore(coreObject.Put())) return FALSE;

  BStr rootBstr;
  (void)coreObject->GetRootPath(rootBstr.Put());
  const QString root = rootBstr.ToQString();
  if (root.isEmpty()) return FALSE;

  ComPtr<IBaseArray> lists;
  UINT listCount = 0;
  // No list, or more than one, means nothing to load and still counts as success; a single list
  // without files is a failure.
  if (FAILED(platform->GetArray(u"core-configs", lists.Put())) || !lists || FAILED(lists->GetCount(&listCount)) ||
      listCount != 1)
    return TRUE;
  ComPtr<IBaseData> list;
  ComPtr<IBaseArray> files;
  UINT fileCount = 0;
  if (FAILED(lists->GetData(0, list.Put())) || !list || FAILED(list->GetArray(u"core-config", files.Put())) || !files ||
      FAILED(files->GetCount(&fileCount)) || fileCount == 0)
    return FALSE;

  for (UINT i = 0; i < fileCount; ++i) {
    ComPtr<IBaseData> entry;
    // An unreadable entry is skipped, while a failed load ends the loop without undoing the files
    // already loaded.
    if (FAILED(files->GetData(i, entry.Put())) || !entry) continue;
    QString file;
    (void)BaseData::GetStr(entry.get(), u"file", file);
    const QString path = root + file;
    if (FAILED(coreObject->LoadConfig(BaseData::Wide(path)))) return FALSE;
  }
  return TRUE;
}

}  // namespace PlatformCore
