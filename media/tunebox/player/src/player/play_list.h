// The player's play list: paths in order, each with a deleted mark. Any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "port/visibility.h"

namespace tunebox {

struct PlayListEntry {
  std::string path;
  bool deleted = false;
};

class ZV_TEST_API PlayList {
 public:
  void Add(std::string path);
  void MarkDeleted(const std::string& path);
  // The first equal entry, or every entry for nothing.
  void Clean(const std::optional<std::string>& path);
  std::optional<PlayListEntry> At(std::size_t index) const;
  void RemoveAt(std::size_t index);
  std::size_t size() const;
  std::vector<std::string> Paths() const;

 private:
  mutable std::mutex m_lock;
  std::vector<PlayListEntry> m_entries;
};

}  // namespace tunebox
