#include "common/common_util.h"

#include <QString>

#include "loaded_modules.h"
#include "port/module.h"
#include "shared/path_util.h"

namespace CommonUtil {

HRESULT CreateFromModule(const QString& modulePath, REFCLSID clsid, REFIID riid, void** object, IUnknown* outer) {
  if (!object) return E_POINTER;
  *object = nullptr;
  QString path = modulePath;
  path.replace(u'\\', u'/');
  const port::Module* module = services::LoadedModule(path);
  if (!module || !module->Symbol("DllGetClassObject")) return CO_E_DLLNOTFOUND;
  ComPtr<IClassFactory> factory;
  const HRESULT hr = module->GetClassObject(clsid, uuidof<IClassFactory>(), factory.PutVoid());
  // A class object that reports success without handing one out is a failure, not a success
  // with nothing created.
  if (!factory) return FAILED(hr) ? hr : E_UNEXPECTED;
  return factory->CreateInstance(outer, riid, object);
}

QString GetFolderNoSlash(const QString& path) {
  QString folder = path;
  folder.replace(u'\\', u'/');
  while (folder.endsWith(u'/')) folder.chop(1);
  const qsizetype slash = folder.lastIndexOf(u'/');
  return slash < 0 ? QString() : folder.left(slash);
}

QString GetProgramParentDir() { return PathUtil::GetDirName(PathUtil::GetProgramDir()); }

char16_t* AppendText(char16_t* dest, int capacity, const char16_t* source) {
  if (!dest || !source) return dest;
  // The existing text is measured within the buffer only: a buffer without a terminator
  // takes nothing more and is not read past its end.
  int n = 0;
  while (n < capacity && dest[n] != 0) ++n;
  for (; n + 1 < capacity && *source; ++n) dest[n] = *source++;
  if (n < capacity) dest[n] = 0;
  return dest;
}

char16_t* CopyText(char16_t* dest, int capacity, const char16_t* source) {
  if (!dest || capacity <= 0) return dest;
  dest[0] = 0;
  return AppendText(dest, capacity, source);
}

}  // namespace CommonUtil
