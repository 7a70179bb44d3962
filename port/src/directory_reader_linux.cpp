/*
 * Walks a folder one entry at a time, pairing each name with its stat information. A folder that
 * cannot be opened reads like an empty one, so IsOpen() is what tells the two apart.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "entry_info_linux.h"
#include "port/directory_reader.h"

using namespace Qt::StringLiterals;

namespace port {

struct DirectoryReader::Impl {
  QString folder;
  DIR* dir = nullptr;
};

DirectoryReader::DirectoryReader(const QString& folder) : m_impl(std::make_unique<Impl>()) {
  m_impl->folder = folder;
  // opendir refuses an empty path, so an empty folder name means the current directory.
  m_impl->dir = ::opendir(detail::NativePath(folder.isEmpty() ? u"."_s : folder).constData());
}

DirectoryReader::~DirectoryReader() {
  if (m_impl->dir) ::closedir(m_impl->dir);
}

bool DirectoryReader::IsOpen() const { return m_impl->dir != nullptr; }

std::optional<DirectoryReader::Entry> DirectoryReader::Next() {
  if (!m_impl->dir) return std::nullopt;
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(m_impl->dir);
    if (!d) return std::nullopt;
    Entry entry;
    entry.name = QFile::decodeName(d->d_name);
    struct stat st {};
    // The first look-up follows symbolic links; the second describes the link itself, so a
    // dangling link is still listed.
    if (::fstatat(::dirfd(m_impl->dir), d->d_name, &st, 0) != 0 &&
        ::fstatat(::dirfd(m_impl->dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;  // vanished between listing and look-up
    entry.info = detail::InfoFromStat(st, entry.name);
    return entry;
  }
}

}  // namespace port
