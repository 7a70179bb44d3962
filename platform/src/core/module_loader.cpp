/*
 * Turns a module path and a class id into an object: the module comes from a process-wide map, its
 * class factory is fetched, and the factory creates the instance.
 */
#include "module_loader.h"

#include <map>
#include <memory>

#include "port/module.h"

namespace core {

namespace {
// Components may outlive every registry, so their modules are never unloaded.
std::map<QString, std::unique_ptr<port::Module>>& loadedModules() {
  static auto* modules = new std::map<QString, std::unique_ptr<port::Module>>;
  return *modules;
}

const port::Module* moduleFor(const QString& path) {
  auto& modules = loadedModules();
  const auto it = modules.find(path);
  if (it != modules.end()) return it->second.get();
  auto module = port::Module::load(path);
  // A failed load is not recorded, so the next call for this path tries again.
  if (!module) return nullptr;
  return modules.emplace(path, std::move(module)).first->second.get();
}
}  // namespace

HRESULT createFromModule(const QString& moduleFile, REFCLSID clsid, REFIID riid, void** object, IUnknown* outer) {
  if (!object) return E_POINTER;
  *object = nullptr;
  QString path = moduleFile;
  // Both spellings of a path must share one map key: `a\b` and `a/b` become the same entry.
  path.replace(u'\\', u'/');
  const port::Module* module = moduleFor(path);
  if (!module || !module->symbol("DllGetClassObject")) return CO_E_DLLNOTFOUND;
  ComPtr<IClassFactory> factory;
  const HRESULT hr = module->getClassObject(clsid, uuidof<IClassFactory>(), factory.putVoid());
  // A success code without a factory must not reach the caller as success.
  if (!factory) return FAILED(hr) ? hr : E_UNEXPECTED;
  return factory->CreateInstance(outer, riid, object);
}

}  // namespace core
