// Walks the entries of one folder of the local disk in the order the system returns them,
// "." and ".." included, each with its information (see file_entries.h).
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "port/file_entries.h"
#include "port/visibility.h"

namespace port {

class ZV_API DirectoryReader {
 public:
  struct Entry {
    QString name;
    EntryInfo info;
  };
  // An empty folder name reads the working folder.
  explicit DirectoryReader(const QString& folder);
  ~DirectoryReader();
  DirectoryReader(const DirectoryReader&) = delete;
  DirectoryReader& operator=(const DirectoryReader&) = delete;

  bool IsOpen() const;
  // The next entry; nothing at the end. An entry that vanishes between listing and
  // look-up is skipped.
  std::optional<Entry> Next();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace port
