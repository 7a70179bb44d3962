// Where a test core's configured class comes from: a module file in the program folder, or the
// DllGetClassObject of a module linked into the test program itself (its static form; see
// linked_module.h). The core makes a linked module's classes through that entry point as it
// would through the loaded file's, reaching them through the module file of test support
// `libzv_linked_classes.so`.
#pragma once

#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include <QString>

#include "port/module.h"

namespace testing_core {

using ClassModule = std::variant<QString, DllGetClassObjectFn>;

// The module file a core configuration names for a class made by `module`.
QString ModuleFile(const ClassModule& module);

// Hands the linked-classes module file the entry points of linked classes, for as long as the
// object lives.
class LinkedClasses {
 public:
  using Entries = std::vector<std::pair<CLSID, DllGetClassObjectFn>>;

  LinkedClasses();
  ~LinkedClasses();
  LinkedClasses(const LinkedClasses&) = delete;
  LinkedClasses& operator=(const LinkedClasses&) = delete;

  // The classes of `entries` (each with a `clsid` and a `module`) that a linked module makes.
  template <typename Entry>
  static void Collect(const std::vector<Entry>& entries, Entries& linked) {
    for (const Entry& entry : entries)
      if (const auto* getter = std::get_if<DllGetClassObjectFn>(&entry.module))
        linked.emplace_back(entry.clsid, *getter);
  }

  // Links `entries` (nothing to load when there are none); false when an entry point is not the
  // program's own code or the module file cannot be loaded.
  bool Link(const Entries& entries);

 private:
  using LinkClassFn = void (*)(REFCLSID clsid, DllGetClassObjectFn getter);
  std::unique_ptr<port::Module> m_file;
  LinkClassFn m_link = nullptr;
  Entries m_linked;
};

}  // namespace testing_core
