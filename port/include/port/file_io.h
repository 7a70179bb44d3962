// One regular file of the local disk, opened, read, written, sized and positioned through
// plain system calls. Directories, pipes and devices are refused, and so is writing to or
// truncating a file whose read-only attribute is set (see file_entries.h).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <QString>

#include "port/visibility.h"

namespace port {

// Which file an open handle reads: the same for every open of one file.
struct ZV_API FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

struct FileOpenMode {
  bool read = false;
  bool write = false;  // neither read nor write: the file is only looked at
  bool create = false;
  bool truncate = false;      // with create: an existing file is emptied
  bool writeThrough = false;  // each write reaches the disk before it returns
  enum class Hint { kNone, kRandom, kSequential } hint = Hint::kNone;
};

enum class SeekFrom { kBegin = 0, kCurrent = 1, kEnd = 2 };

class ZV_API FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Opens the file at `path` (closing what was open); false when it cannot be opened as
  // asked. The handle is never inherited by child processes.
  bool Open(const QString& path, const FileOpenMode& mode);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }
  FileIdentity Identity() const { return m_identity; }

  // The new position; nothing when it cannot be moved there.
  std::optional<std::int64_t> Seek(std::int64_t distance, SeekFrom origin);
  std::optional<std::uint64_t> Size() const;
  // Moves the position to `length` and cuts or extends the file there.
  bool Truncate(std::uint64_t length);
  // Reads until `count` bytes or the end of the file; the bytes read, or -1 on an error.
  std::int64_t Read(unsigned char* data, std::size_t count);
  // Writes all of `data`; false when the system takes less.
  bool Write(const unsigned char* data, std::size_t count);

 private:
  int m_fd = -1;
  FileIdentity m_identity;
};

}  // namespace port
