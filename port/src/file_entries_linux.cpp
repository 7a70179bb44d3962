/*
 * Maps Windows-style file operations onto POSIX calls. Attributes are derived from the mode bits
 * and the name: a missing owner write bit means read-only, a leading dot means hidden. Since POSIX
 * would let a read-only file be deleted or replaced, the functions that do so check that bit
 * themselves. Failure shows as false or an empty optional, often with the reason in errno.
 * MoveFile falls back on CopyFile when a rename cannot cross file systems.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <QDir>

#include "entry_info_linux.h"
#include "port/file_entries.h"

using namespace Qt::StringLiterals;

namespace port {

namespace detail {
namespace {

// Converts to 100-nanosecond units since 1601. One second and 500 ns after the 1970 epoch becomes
// 11644473601 * 10000000 + 5 = 116444736010000005. Times before 1601 become 0, as the result is
// unsigned.
FileTime ToFileTime(const timespec& t) {
  constexpr INT64 kSecondsFrom1601To1970 = 11644473600LL;
  const INT64 seconds = INT64(t.tv_sec) + kSecondsFrom1601To1970;
  if (seconds < 0) return 0;
  return UINT64(seconds) * 10000000ULL + UINT64(t.tv_nsec / 100);
}

}  // namespace

EntryInfo InfoFromStat(const struct stat& st, const QString& name) {
  EntryInfo info;
  if (S_ISDIR(st.st_mode)) info.attributes |= kAttrDirectory;
  if ((st.st_mode & S_IWUSR) == 0) info.attributes |= kAttrReadOnly;
  if (name.startsWith(u'.') && name != u"."_s && name != u".."_s) info.attributes |= kAttrHidden;
  // kAttrNormal stands alone: it is set only when no other attribute applies, so this test has to
  // come last.
  if (info.attributes == 0) info.attributes = kAttrNormal;
  info.size = S_ISDIR(st.st_mode) ? 0 : UINT64(st.st_size);
  info.lastWriteTime = ToFileTime(st.st_mtim);
  // Linux keeps no creation time in struct stat; the status-change time is the closest.
  info.creationTime = ToFileTime(st.st_ctim);
  return info;
}

}  // namespace detail

namespace {

using detail::NativePath;

// "a/.b" gives ".b" and a path without a slash is returned whole. A trailing slash gives an empty
// name, so "a/.b/" is not seen as hidden.
QString BaseName(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? path : path.mid(slash + 1);
}

bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

// write may take only part of the data, so the loop goes on from where it stopped; an interrupted
// call is simply repeated.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

bool CopyContent(int from, int to) {
  char block[65536];
  for (;;) {
    const ssize_t n = ::read(from, block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (!WriteAll(to, block, size_t(n))) return false;
  }
}

}  // namespace

std::optional<EntryInfo> Stat(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  struct stat st {};
  // stat follows symbolic links, so a link reports its target and a dangling link counts as
  // missing.
  if (::stat(NativePath(path).constData(), &st) != 0) return std::nullopt;
  return detail::InfoFromStat(st, BaseName(path));
}

std::optional<DWORD> GetAttributes(const QString& path) {
  const auto info = Stat(path);
  if (!info) return std::nullopt;
  return info->attributes;
}

bool ClearProtectiveAttributes(const QString& path) {
  struct stat st {};
  const QByteArray p = NativePath(path);
  if (::stat(p.constData(), &st) != 0) return false;
  // Adds the owner's write bit and keeps the other permission bits: 0444 becomes 0644.
  return ::chmod(p.constData(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool MakeDirectory(const QString& path) { return ::mkdir(NativePath(path).constData(), 0777) == 0; }

bool RemoveDirectory(const QString& path) { return ::rmdir(NativePath(path).constData()) == 0; }

bool RemoveFile(const QString& path) {
  const QByteArray p = NativePath(path);
  struct stat st {};
  if (::lstat(p.constData(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return false;
  // unlink looks at the folder's permissions, not the file's, so the read-only rule has to be
  // enforced here. A link is exempt, since removing it leaves its target alone.
  if (!S_ISLNK(st.st_mode) && IsReadOnly(st)) {
    errno = EACCES;
    return false;
  }
  return ::unlink(p.constData()) == 0;
}

bool IsSymbolicLink(const QString& path) {
  struct stat st {};
  return ::lstat(NativePath(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool RemoveLinkOnly(const QString& path) { return IsSymbolicLink(path) && ::unlink(NativePath(path).constData()) == 0; }

// Copies one regular file. All checks on the target come before it is opened, because opening with
// O_TRUNC already destroys its content.
bool CopyFile(const QString& source, const QString& target, bool failIfExists) {
  const int from = ::open(NativePath(source).constData(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  struct stat src {};
  if (::fstat(from, &src) != 0 || !S_ISREG(src.st_mode)) {
    ::close(from);
    return false;
  }
  const QByteArray targetPath = NativePath(target);
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  if (failIfExists) {
    // The kernel checks and creates in one step, so a target that appears at the last moment is
    // still refused.
    flags |= O_EXCL;
  } else {
    struct stat dst {};
    if (::stat(targetPath.constData(), &dst) == 0) {
      // The device and inode comparison catches a target that is the source under another name,
      // such as a hard link or a symbolic link. Truncating it would empty the source before the
      // first read.
      if (S_ISDIR(dst.st_mode) || IsReadOnly(dst) || (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)) {
        ::close(from);
        errno = EACCES;
        return false;
      }
    }
    flags |= O_TRUNC;
  }
  const int to = ::open(targetPath.constData(), flags, 0666);
  if (to < 0) {
    ::close(from);
    return false;
  }
  bool ok = CopyContent(from, to);
  if (ok) {
    // The copy keeps the source's attributes and last-write time, as a Windows copy does.
    ok = ::fchmod(to, src.st_mode & 07777) == 0;
    // Set after the last write, since each write would move the modification time again.
    const timespec times[2] = {src.st_atim, src.st_mtim};
    (void)::futimens(to, times);
  }
  // Some file systems report a failed write only on close, so its result counts towards success.
  if (::close(to) != 0) ok = false;
  ::close(from);
  return ok;
}

// Tries a rename first, which moves the entry without touching its content, and copies only when
// the two paths lie on different file systems.
bool MoveFile(const QString& source, const QString& target, bool replaceExisting, bool copyAllowed) {
  const QByteArray from = NativePath(source);
  const QByteArray to = NativePath(target);
  struct stat src {};
  if (::lstat(from.constData(), &src) != 0) return false;
  struct stat dst {};
  if (::lstat(to.constData(), &dst) == 0) {
    // Two names of one inode are the same entry, so the replacement rules below do not apply to
    // them.
    const bool same = dst.st_dev == src.st_dev && dst.st_ino == src.st_ino;
    // A directory is never replaced, and neither is a read-only entry.
    if (!same && (!replaceExisting || S_ISDIR(dst.st_mode) || S_ISDIR(src.st_mode) || IsReadOnly(dst))) {
      errno = EEXIST;
      return false;
    }
  }
  int result = -1;
  if (!replaceExisting) {
    // RENAME_NOREPLACE makes the kernel refuse an existing target, closing the gap after the lstat
    // above. File systems without support for the flag answer EINVAL; a plain rename then relies
    // on that earlier check.
    result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) result = ::rename(from.constData(), to.constData());
  } else {
    result = ::rename(from.constData(), to.constData());
  }
  if (result == 0) return true;
  // EXDEV means a different file system. Only a regular file is copied across; directories and
  // links fail here.
  if (errno != EXDEV || !copyAllowed || !S_ISREG(src.st_mode)) return false;
  if (!CopyFile(source, target, !replaceExisting)) return false;
  // The source goes only after a complete copy. If the unlink fails, the result is false and both
  // files exist.
  return ::unlink(from.constData()) == 0;
}

QString FullPath(const QString& path) {
  if (path.isEmpty()) return {};
  const QString absolute = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
  QString cleaned = QDir::cleanPath(absolute);
  // cleanPath drops a trailing slash, so it is put back: with /home as current folder, "a/../b/"
  // becomes "/home/b/". The root already ends in one and is left as it is.
  if (path.endsWith(u'/') && !cleaned.endsWith(u'/')) cleaned += u'/';
  return cleaned;
}

std::optional<UINT64> FreeSpace(const QString& path) {
  struct statvfs vfs {};
  if (::statvfs(NativePath(path).constData(), &vfs) != 0) return std::nullopt;
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
  // 4096 bytes give 4096000.
  return UINT64(vfs.f_bavail) * UINT64(vfs.f_frsize);
}

}  // namespace port
