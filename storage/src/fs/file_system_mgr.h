// The table of file views: alias names with the folder and file system behind each. One
// manager per process, created on first use and released by the module exit list.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "fs/file_system.h"
#include "storage/file_view.h"

struct tagFileViewEntry {
  QString name;
  FILESYSTEM_TYPE type = FILESYSTEM_WINDOWS;
  QString directory;  // as the creator passed it
  ComPtr<CWindowsFileSystem> fileSystem;
};

class CIMFileSystemMgr {
 public:
  static CIMFileSystemMgr& Instance();

  bool CreateView(const QString& folder, const QString& name, BOOL readOnly);
  bool DeleteView(const QString& name);
  const tagFileViewEntry* Find(const QString& name) const;
  // The file system of the view the alias names; null when none.
  ComPtr<CWindowsFileSystem> FileSystem(const QString& alias) const;

 private:
  CIMFileSystemMgr() = default;
  static void CleanUp();

  std::vector<std::unique_ptr<tagFileViewEntry>> m_views;
};

namespace StorageBase::Misc {
// The plain folder of a view: an empty folder is the file-system root.
QString ViewFolder(const tagFileViewEntry& view);
}  // namespace StorageBase::Misc
