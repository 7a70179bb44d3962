/*
 * Keeps the entries in a vector behind one mutex, which each method holds only for its own call.
 * Reads return copies, so a caller never holds a reference into the vector, but an index can go
 * stale between two calls when another thread changes the list.
 */
#include "player/play_list.h"

#include <algorithm>

namespace tunebox {

void PlayList::Add(std::string path) {
  const std::lock_guard guard(m_lock);
  m_entries.push_back({std::move(path), false});
}

void PlayList::MarkDeleted(const std::string& path) {
  const std::lock_guard guard(m_lock);
  const auto found = std::ranges::find(m_entries, path, &PlayListEntry::path);
  // Only marks the entry, so no index shifts and the file walk can close the file before it
  // removes the entry.
  if (found != m_entries.end()) found->deleted = true;
}

void PlayList::Clean(const std::optional<std::string>& path) {
  const std::lock_guard guard(m_lock);
  if (!path) {
    m_entries.clear();
    return;
  }
  const auto found = std::ranges::find(m_entries, *path, &PlayListEntry::path);
  if (found != m_entries.end()) m_entries.erase(found);
}

std::optional<PlayListEntry> PlayList::At(std::size_t index) const {
  const std::lock_guard guard(m_lock);
  if (index >= m_entries.size()) return std::nullopt;
  return m_entries[index];
}

void PlayList::RemoveAt(std::size_t index) {
  const std::lock_guard guard(m_lock);
  // An index past the end is ignored, since the list may have shrunk since the caller looked.
  if (index < m_entries.size()) m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));
}

std::size_t PlayList::size() const {
  const std::lock_guard guard(m_lock);
  return m_entries.size();
}

std::vector<std::string> PlayList::Paths() const {
  const std::lock_guard guard(m_lock);
  std::vector<std::string> paths;
  for (const PlayListEntry& entry : m_entries) paths.push_back(entry.path);
  return paths;
}

}  // namespace tunebox
