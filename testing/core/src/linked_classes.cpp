#include "testing/core/linked_classes.h"

#include <dlfcn.h>

namespace testing_core {

namespace {

// The module file that hands the core the classes of modules linked into the test program
// (testing/core/linked).
constexpr char16_t kLinkedClassesFile[] = u"libzv_linked_classes.so";

// The start of the loaded object (the program or a shared library) that holds `code`.
const void* ObjectHolding(const void* code) {
  Dl_info info{};
  return dladdr(code, &info) ? info.dli_fbase : nullptr;
}

// A linked module's entry point must be the test program's own code: one that resolved to a
// shared library (a module or a fake exporting the same name) would make another module's
// classes, or the module a second time.
bool LinkedIntoProgram(DllGetClassObjectFn getter) {
  const void* program = ObjectHolding(reinterpret_cast<const void*>(&LinkedIntoProgram));
  return program && ObjectHolding(reinterpret_cast<const void*>(getter)) == program;
}

}  // namespace

QString ModuleFile(const ClassModule& module) {
  const auto* file = std::get_if<QString>(&module);
  return file ? *file : QString::fromUtf16(kLinkedClassesFile);
}

LinkedClasses::LinkedClasses() = default;

LinkedClasses::~LinkedClasses() {
  for (const auto& linked : m_linked) m_link(linked.first, nullptr);
}

bool LinkedClasses::Link(const Entries& entries) {
  if (entries.empty()) return true;
  for (const auto& [clsid, getter] : entries)
    if (!getter || !LinkedIntoProgram(getter)) return false;
  m_file = port::Module::Load(port::ProgramFolder() + u'/' + QString::fromUtf16(kLinkedClassesFile));
  m_link = m_file ? reinterpret_cast<LinkClassFn>(m_file->Symbol("ZvLinkClass")) : nullptr;
  if (!m_link) return false;
  for (const auto& [clsid, getter] : entries) m_link(clsid, getter);
  m_linked = entries;
  return true;
}

}  // namespace testing_core
