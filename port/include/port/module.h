// Component modules: shared libraries loaded with dlopen that export the C entry points
// DllGetClassObject, DllCanUnloadNow, DllRegisterServer and DllUnregisterServer.
#pragma once

#include <memory>

#include <QString>

#include "port/com.h"
#include "port/visibility.h"

#define ZV_EXPORT extern "C" ZV_API

using DllGetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID riid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();

namespace port {

// A loaded module; unloads on destruction.
class ZV_API Module {
 public:
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // Loads the module file; null with `error` filled when it cannot be loaded.
  static std::unique_ptr<Module> Load(const QString& path, QString* error = nullptr);

  void* Symbol(const char* name) const;
  const QString& Path() const { return m_path; }

  // The class object of `clsid` from the module's DllGetClassObject.
  [[nodiscard]] HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** object) const;
  // Creates an instance of `clsid` through its class factory.
  [[nodiscard]] HRESULT CreateInstance(REFCLSID clsid, REFIID riid, void** object) const;

 private:
  Module(void* handle, QString path) : m_handle(handle), m_path(std::move(path)) {}
  void* m_handle;
  QString m_path;
};

// The folder of the running executable.
ZV_API QString ProgramFolder();

}  // namespace port
