// The component classes the modules serve, read from their class tables, and instances of
// them for probing.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "port/com.h"
#include "port/module.h"
#include "source_tree.h"

namespace shipped {

struct ServedClass {
  CLSID clsid;
  QString name;    // the name the table registers
  bool creatable;  // the table makes it by identifier (its creator is not null)
  QString file;    // the source file of the table
};

// The entries of every class table (arrays of ComModule::ServedClass) of the files. An entry
// the reading does not understand, or whose identifier it cannot resolve, is reported.
std::vector<ServedClass> ReadClassTables(const std::vector<SourceFile>& files, const Identifiers& ids,
                                         std::vector<Unexplained>& unreadable);

// The modules of the program folder, loaded once and kept for the whole test program (their
// objects must never outlive them).
class Modules {
 public:
  // The module file of the program folder, loaded on first use; null when there is none.
  port::Module* module(const QString& fileName);
  // A new instance of the class from the module, or null with `hr` set.
  ComPtr<IUnknown> create(const QString& moduleFile, const CLSID& clsid, HRESULT* hr = nullptr);

 private:
  std::map<QString, std::unique_ptr<port::Module>> m_loaded;
};

// What a component hands out for an extension point through IIMComponent::GetExtension,
// asked for the point's interface as the core's agents do; null when it offers none.
ComPtr<IUnknown> ExtensionOf(IUnknown* component, const GUID& point);

}  // namespace shipped
