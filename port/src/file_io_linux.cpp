/*
 * Wraps a file descriptor for regular files only, with seek, size, truncate and complete reads and
 * writes. Open closes any earlier file, checks the path before and after opening, and stores the
 * descriptor and identity only when everything has passed. After a failed Open the handle is
 * therefore closed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <QFile>

#include "port/file_io.h"

namespace port {

FileHandle::~FileHandle() { Close(); }

bool FileHandle::Open(const QString& path, const FileOpenMode& mode) {
  Close();
  // O_NONBLOCK keeps the open from hanging on a pipe; it is cleared once the file is known
  // to be a regular file. Handles are never inherited: no child process could use them.
  int flags = O_CLOEXEC | O_NONBLOCK;
  // With neither access asked for, O_PATH yields a descriptor that identifies the file but cannot
  // read or write it.
  if (!mode.read && !mode.write)
    flags |= O_PATH;
  else
    flags |= mode.read && mode.write ? O_RDWR : (mode.write ? O_WRONLY : O_RDONLY);
  if (mode.create) flags |= mode.truncate ? (O_CREAT | O_TRUNC) : O_CREAT;
  if (mode.writeThrough) flags |= O_DSYNC;

  const QByteArray native = QFile::encodeName(path);
  struct stat before {};
  // Checked before the open, because opening a pipe or device can itself have side effects, and
  // O_TRUNC would already have emptied a protected file.
  const bool existed = ::stat(native.constData(), &before) == 0;
  // A read-only file is protected from writing and truncation, as on Windows.
  if (existed && S_ISREG(before.st_mode) && (before.st_mode & S_IWUSR) == 0 && (mode.write || (flags & O_TRUNC)))
    return false;
  if (existed && !S_ISREG(before.st_mode)) return false;  // directories, pipes and devices

  const int fd = ::open(native.constData(), flags, 0666);
  if (fd < 0) return false;
  struct stat st {};
  // The path may have come to name something else since the stat above; fstat looks at what was
  // really opened.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  if (!(flags & O_PATH)) (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (mode.hint == FileOpenMode::Hint::kRandom) (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  if (mode.hint == FileOpenMode::Hint::kSequential) (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  m_fd = fd;
  // Device and inode together identify the file, whatever path led to it.
  m_identity = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
  return true;
}

void FileHandle::Close() {
  // The member becomes -1 as its old value is closed, so a second Close, or the destructor after
  // it, does nothing.
  if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
  m_identity = {};
}

std::optional<std::int64_t> FileHandle::Seek(std::int64_t distance, SeekFrom origin) {
  if (m_fd < 0) return std::nullopt;
  // Indexed by the value of SeekFrom, so the order must match that enumeration.
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  const off_t result = ::lseek(m_fd, off_t(distance), kWhence[int(origin)]);
  if (result < 0) return std::nullopt;
  return std::int64_t(result);
}

std::optional<std::uint64_t> FileHandle::Size() const {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return std::nullopt;
  return std::uint64_t(st.st_size);
}

bool FileHandle::Truncate(std::uint64_t length) {
  (void)Seek(std::int64_t(length), SeekFrom::kBegin);
  // The seek before this leaves the position at the new end. ftruncate also lengthens a shorter
  // file, filling it with zeros.
  return m_fd >= 0 && ::ftruncate(m_fd, off_t(length)) == 0;
}

// Reads on until count bytes have arrived or the file ends, so a result below count means end of
// file. An error gives -1 even after some bytes were read.
std::int64_t FileHandle::Read(unsigned char* data, std::size_t count) {
  std::size_t total = 0;
  while (total < count) {
    const ssize_t n = ::read(m_fd, data + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    total += std::size_t(n);
  }
  return std::int64_t(total);
}

bool FileHandle::Write(const unsigned char* data, std::size_t count) {
  std::size_t written = 0;
  while (written < count) {
    const ssize_t n = ::write(m_fd, data + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Without progress the loop would never end, so a write of zero bytes counts as failure.
    if (n == 0) return false;
    written += std::size_t(n);
  }
  return true;
}

}  // namespace port
