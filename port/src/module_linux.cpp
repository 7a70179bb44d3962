/*
 * Loads shared libraries and creates COM objects from them: CreateInstance asks GetClassObject for
 * a factory, which in turn looks up the library's exported entry point. Destroying a Module drops
 * its hold on the library, so objects whose code lives there must be gone first.
 */
#include <dlfcn.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "port/module.h"

namespace port {

Module::~Module() {
  if (m_handle) dlclose(m_handle);
}

std::unique_ptr<Module> Module::Load(const QString& path, QString* error) {
  // RTLD_NOW makes unresolved symbols fail here instead of at a first call.
  void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) *error = QString::fromLocal8Bit(dlerror());
    return nullptr;
  }
  return std::unique_ptr<Module>(new Module(handle, path));
}

void* Module::Symbol(const char* name) const { return dlsym(m_handle, name); }

HRESULT Module::GetClassObject(REFCLSID clsid, REFIID riid, void** object) const {
  if (!object) return E_POINTER;
  *object = nullptr;
  auto entry = reinterpret_cast<DllGetClassObjectFn>(Symbol("DllGetClassObject"));
  if (!entry) return CO_E_ERRORINDLL;
  return entry(clsid, riid, object);
}

HRESULT Module::CreateInstance(REFCLSID clsid, REFIID riid, void** object) const {
  if (!object) return E_POINTER;
  *object = nullptr;
  ComPtr<IClassFactory> factory;
  const HRESULT hr = GetClassObject(clsid, uuidof<IClassFactory>(), factory.PutVoid());
  if (FAILED(hr)) return hr;
  // Guards the call below against an entry point that reports success but hands back no factory.
  if (!factory) return E_UNEXPECTED;
  return factory->CreateInstance(nullptr, riid, object);
}

QString ProgramFolder() {
  QFileInfo self(QStringLiteral("/proc/self/exe"));
  return self.canonicalFilePath().isEmpty() ? QString() : QFileInfo(self.canonicalFilePath()).absolutePath();
}

}  // namespace port
