/*
 * Keeps the named views in one table and finds the file system behind a name. The manager is made
 * on the first Instance call, which also registers its release at module exit. Names are compared
 * exactly, including case, and are unique because CreateView refuses one already in use.
 */
#include "fs/file_system_mgr.h"

#include "common/module_util.h"
#include "path/storage_path.h"

using namespace Qt::StringLiterals;

namespace {
CIMFileSystemMgr* g_manager = nullptr;
constexpr LONG kExitOrder = 2;
}  // namespace

CIMFileSystemMgr& CIMFileSystemMgr::Instance() {
  if (!g_manager) {
    g_manager = new CIMFileSystemMgr;
    (void)ModuleUtil::RegisterExitCallback(kExitOrder, &CIMFileSystemMgr::CleanUp);
  }
  return *g_manager;
}

// The pointer is cleared before the delete, so a later Instance call builds a new, empty manager.
void CIMFileSystemMgr::CleanUp() { delete std::exchange(g_manager, nullptr); }

bool CIMFileSystemMgr::CreateView(const QString& folder, const QString& name, BOOL readOnly) {
  if (Find(name)) return false;
  auto fileSystem = CWindowsFileSystem::Make();
  (void)fileSystem->Init(folder, readOnly);  // the view stands even when the folder could not be made
  auto entry = std::make_unique<tagFileViewEntry>();
  entry->name = name;
  entry->directory = folder;
  entry->fileSystem = std::move(fileSystem);
  m_views.push_back(std::move(entry));
  return true;
}

bool CIMFileSystemMgr::DeleteView(const QString& name) {
  const auto it = std::find_if(m_views.begin(), m_views.end(), [&](const auto& v) { return v->name == name; });
  if (it == m_views.end()) return false;
  // Drops only the table's reference; a file system obtained earlier through FileSystem lives on
  // until its holder releases it.
  m_views.erase(it);
  return true;
}

// The entry stays owned by the table. Adding views does not move it, since the vector holds
// pointers, but DeleteView makes the result dangle.
const tagFileViewEntry* CIMFileSystemMgr::Find(const QString& name) const {
  for (const auto& view : m_views)
    if (view->name == name) return view.get();
  return nullptr;
}

ComPtr<CWindowsFileSystem> CIMFileSystemMgr::FileSystem(const QString& alias) const {
  const tagFileViewEntry* view = Find(alias);
  return view ? view->fileSystem : nullptr;
}

QString StorageBase::Misc::ViewFolder(const tagFileViewEntry& view) {
  return view.directory.isEmpty() ? u"/"_s : view.directory;
}
