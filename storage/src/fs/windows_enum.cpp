/*
 * Walks one folder of a view entry by entry. Next opens the directory reader on first use and
 * stores the current entry, which the getters then read, so Next has to come before them. Reset
 * drops reader and entry, and the following Next starts over. A sub-enumerator shares the same
 * file system object and begins in the joined folder.
 */
#include "fs/windows_enum.h"

#include "path/storage_path.h"

using namespace Qt::StringLiterals;

HRESULT CWindowsEnum::Next() {
  // Once the end is reached, Next keeps failing without touching the reader until Reset clears the
  // flag.
  if (m_atEnd) return E_FAIL;
  if (!m_search) m_search = std::make_unique<port::DirectoryReader>(m_fileSystem->ResolvePath(m_folder));
  for (;;) {
    auto entry = m_search->Next();
    if (!entry) {
      m_atEnd = true;
      m_current.reset();
      return E_FAIL;
    }
    if (entry->name == u"."_s || entry->name == u".."_s) continue;
    m_current = std::move(entry);
    return S_OK;
  }
}

HRESULT CWindowsEnum::Reset() {
  m_search.reset();
  m_current.reset();
  m_atEnd = false;
  return S_OK;
}

HRESULT CWindowsEnum::GetName(BSTR* name) {
  if (!name) return E_INVALIDARG;
  *name = ToBstr(m_current && !m_atEnd ? m_current->name : u""_s);
  return S_OK;
}

// An exact comparison, not a bit test: a folder with any further attribute bit does not count as
// plain.
bool CWindowsEnum::IsPlainDirectory() const { return m_current && m_current->info.attributes == port::kAttrDirectory; }

HRESULT CWindowsEnum::GetFullName(BSTR* name) {
  if (!name) return E_INVALIDARG;
  QString full = StoragePath::JoinPath(m_folder, m_current ? m_current->name : QString());
  if (IsPlainDirectory()) StoragePath::AppendSeparator(full);
  *name = ToBstr(full);
  return S_OK;
}

HRESULT CWindowsEnum::IsDirectory(BOOL* directory) {
  if (!directory) return E_INVALIDARG;
  *directory = IsPlainDirectory() ? 1 : 0;
  return S_OK;
}

HRESULT CWindowsEnum::GetSubEnum(ITXEnumDirectory** sub) {
  if (!sub) return E_INVALIDARG;
  *sub = nullptr;
  if (!m_current) return E_FAIL;
  *sub = Make(m_fileSystem, StoragePath::JoinPath(m_folder, m_current->name)).Detach();
  return S_OK;
}
