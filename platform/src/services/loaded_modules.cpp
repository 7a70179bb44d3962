#include "loaded_modules.h"

#include <map>
#include <memory>

#include "port/module.h"

namespace services {

const port::Module* LoadedModule(const QString& path) {
  // Never destroyed: modules stay loaded until the process ends.
  static auto* modules = new std::map<QString, std::unique_ptr<port::Module>>;
  const auto it = modules->find(path);
  if (it != modules->end()) return it->second.get();
  auto module = port::Module::Load(path);
  if (!module) return nullptr;
  return modules->emplace(path, std::move(module)).first->second.get();
}

}  // namespace services
