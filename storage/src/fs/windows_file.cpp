#include "fs/windows_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include <QFile>

#include "os/file_api.h"
#include "shared/buffer.h"

namespace {

constexpr qsizetype kMaxPath = 260;

struct ShareEntry {
  std::uintptr_t token;
  bool reads;
  bool writes;
  bool sharesRead;
  bool sharesWrite;
};

// The opens of this process per file (device and inode), for the Windows sharing rules.
class ShareTable {
 public:
  static ShareTable& instance() {
    static ShareTable table;
    return table;
  }

  std::uintptr_t add(dev_t device, ino_t inode, const ShareEntry& wanted) {
    std::lock_guard lock(m_mutex);
    auto& opens = m_files[{device, inode}];
    for (const ShareEntry& e : opens) {
      if ((wanted.reads && !e.sharesRead) || (wanted.writes && !e.sharesWrite) ||
          (e.reads && !wanted.sharesRead) || (e.writes && !wanted.sharesWrite))
        return 0;
    }
    ShareEntry entry = wanted;
    entry.token = ++m_lastToken;
    opens.push_back(entry);
    m_keys[entry.token] = {device, inode};
    return entry.token;
  }

  void remove(std::uintptr_t token) {
    std::lock_guard lock(m_mutex);
    const auto key = m_keys.find(token);
    if (key == m_keys.end()) return;
    auto& opens = m_files[key->second];
    std::erase_if(opens, [token](const ShareEntry& e) { return e.token == token; });
    if (opens.empty()) m_files.erase(key->second);
    m_keys.erase(key);
  }

 private:
  using Key = std::pair<dev_t, ino_t>;
  std::mutex m_mutex;
  std::map<Key, std::vector<ShareEntry>> m_files;
  std::map<std::uintptr_t, Key> m_keys;
  std::uintptr_t m_lastToken = 0;
};

HRESULT newBuffer(IBuffer** out) { return BaseData::CreateBuffer(out) && *out ? S_OK : E_OUTOFMEMORY; }

}  // namespace

CWindowsFile::~CWindowsFile() { (void)Close(); }

bool CWindowsFile::Open(const QString& path, const QString& name, DWORD flags) {
  (void)Close();
  flags &= ~FileOpen::Ignored;
  if (path.isNull() || path.size() >= kMaxPath) return false;
  const QString full = FileApi::FullPath(path);
  if (full.isEmpty() || full.size() >= kMaxPath) return false;
  m_fullPath = full;
  m_name = name;

  const DWORD access = flags & FileOpen::AccessMask;
  const bool reads = access == FileOpen::Read || access == FileOpen::ReadWrite;
  const bool writes = access == FileOpen::Write || access == FileOpen::ReadWrite;
  // O_NONBLOCK keeps the open from hanging on a pipe; it is cleared once the file is known
  // to be a regular file. Handles are never inherited: no child process could use them.
  int mode = O_CLOEXEC | O_NONBLOCK;
  if (access == FileOpen::NoAccess)
    mode |= O_PATH;
  else
    mode |= reads && writes ? O_RDWR : (writes ? O_WRONLY : O_RDONLY);
  if (flags & FileOpen::Create) mode |= (flags & FileOpen::NoTruncate) ? O_CREAT : (O_CREAT | O_TRUNC);
  if (flags & FileOpen::WriteThrough) mode |= O_DSYNC;

  const QByteArray native = QFile::encodeName(full);
  struct stat before {};
  const bool existed = ::stat(native.constData(), &before) == 0;
  // A read-only file is protected from writing and truncation, as on Windows.
  if (existed && S_ISREG(before.st_mode) && (before.st_mode & S_IWUSR) == 0 && (writes || (mode & O_TRUNC)))
    return false;
  if (existed && !S_ISREG(before.st_mode)) return false;  // directories, pipes and devices

  const int fd = ::open(native.constData(), mode, 0666);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  if (!(mode & O_PATH)) (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  const DWORD share = flags & FileOpen::ShareMask;
  const ShareEntry wanted{0, reads, writes, share == FileOpen::ShareRead || share == FileOpen::ShareReadWrite,
                          share == FileOpen::ShareWrite || share == FileOpen::ShareReadWrite};
  m_shareToken = ShareTable::instance().add(st.st_dev, st.st_ino, wanted);
  if (m_shareToken == 0) {
    ::close(fd);
    return false;
  }
  if (flags & FileOpen::RandomAccess) (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  if (flags & FileOpen::SequentialScan) (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // No buffering needs aligned buffers on Linux; the page cache is used instead.
  m_fd = fd;
  return true;
}

HRESULT CWindowsFile::Close() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (m_shareToken) ShareTable::instance().remove(std::exchange(m_shareToken, 0));
  m_fullPath.clear();
  return S_OK;
}

bool CWindowsFile::seekTo(INT64 distance, DWORD origin, INT64* position) {
  if (m_fd < 0 || origin > 2) return false;
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  const off_t result = ::lseek(m_fd, off_t(distance), kWhence[origin]);
  if (result < 0) return false;
  if (position) *position = INT64(result);
  return true;
}

std::optional<UINT64> CWindowsFile::size() const {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return std::nullopt;
  return UINT64(st.st_size);
}

bool CWindowsFile::truncateAt(UINT64 length) {
  (void)seekTo(INT64(length), 0, nullptr);
  return m_fd >= 0 && ::ftruncate(m_fd, off_t(length)) == 0;
}

qint64 CWindowsFile::readBytes(BYTE* data, DWORD count) {
  qint64 total = 0;
  while (total < count) {
    const ssize_t n = ::read(m_fd, data + total, size_t(count - total));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    total += n;
  }
  return total;
}

HRESULT CWindowsFile::GetPosition(LONGLONG* position) {
  if (!position) return E_INVALIDARG;
  return seekTo(0, 1, position) ? S_OK : E_FAIL;
}

HRESULT CWindowsFile::GetFileName(BSTR* name) {
  if (!name) return E_INVALIDARG;
  *name = toBSTR(m_name);
  return S_OK;
}

HRESULT CWindowsFile::GetFilePath(BSTR* path) {
  if (!path) return E_INVALIDARG;
  *path = toBSTR(m_fullPath);
  return S_OK;
}

HRESULT CWindowsFile::IsEOF(BOOL* atEnd) {
  if (!atEnd) return E_INVALIDARG;
  LONGLONG position = 0;
  DWORD length = 0;
  const bool ok = SUCCEEDED(GetPosition(&position)) && SUCCEEDED(GetLength(&length));
  *atEnd = ok && (UINT64(position) >> 32) == 0 && DWORD(position) == length ? 1 : 0;
  return S_OK;
}

HRESULT CWindowsFile::SeekToEnd(DWORD* position) {
  INT64 end = 0;
  const bool ok = seekTo(0, 2, &end);
  if (position) *position = ok ? DWORD(end) : 0;
  return S_OK;
}

HRESULT CWindowsFile::SeekToBegin() {
  (void)seekTo(0, 0, nullptr);
  return S_OK;
}

HRESULT CWindowsFile::Seek(LONG distance, DWORD origin, DWORD* position) {
  INT64 result = 0;
  const bool ok = seekTo(distance, origin, &result);
  if (position) *position = ok ? DWORD(result) : 0;
  return ok ? S_OK : E_FAIL;
}

HRESULT CWindowsFile::SetLength(DWORD length) { return truncateAt(length) ? S_OK : E_FAIL; }

HRESULT CWindowsFile::GetLength(DWORD* length) {
  if (!length) return E_INVALIDARG;
  const auto bytes = size();
  if (!bytes) {
    *length = 0;
    return E_FAIL;
  }
  if (*bytes >= 0x100000000ULL) {
    *length = 0xFFFFFFFF;
    return E_FAIL;
  }
  *length = DWORD(*bytes);
  return S_OK;
}

HRESULT CWindowsFile::Read(DWORD count, IBuffer** buffer) {
  if (m_fd < 0 || !buffer || count == 0) return E_INVALIDARG;
  ComPtr<IBuffer> out;
  if (FAILED(newBuffer(out.put()))) return E_OUTOFMEMORY;
  BYTE* data = nullptr;
  if (FAILED(out->SetSize(count, &data)) || !data) return E_OUTOFMEMORY;
  const qint64 read = readBytes(data, count);
  if (read < 0) return E_FAIL;
  if (FAILED(out->SetSize(DWORD(read), nullptr))) return E_FAIL;
  *buffer = out.detach();
  return S_OK;
}

HRESULT CWindowsFile::ReadAll(IBuffer** buffer) {
  if (!buffer) return E_INVALIDARG;
  DWORD length = 0;
  if (FAILED(GetLength(&length))) return E_FAIL;
  return Read(length, buffer);
}

HRESULT CWindowsFile::ReadInto(IBuffer* buffer, DWORD* read) {
  if (!buffer || m_fd < 0) return E_INVALIDARG;
  if (read) *read = 0;
  DWORD count = 0;
  BYTE* data = nullptr;
  if (FAILED(buffer->GetSize(&count)) || FAILED(buffer->GetData(&data))) return E_FAIL;
  if (count == 0) return S_OK;
  if (!data) return E_FAIL;
  const qint64 got = readBytes(data, count);
  if (got < 0) return E_FAIL;
  if (read) *read = DWORD(got);
  return S_OK;
}

HRESULT CWindowsFile::Write(IBuffer* buffer) {
  if (m_fd < 0 || !buffer) return E_INVALIDARG;
  DWORD count = 0;
  BYTE* data = nullptr;
  if (FAILED(buffer->GetSize(&count)) || FAILED(buffer->GetData(&data))) return E_FAIL;
  DWORD written = 0;
  while (written < count) {
    const ssize_t n = ::write(m_fd, data + written, size_t(count - written));
    if (n < 0) {
      if (errno == EINTR) continue;
      return E_FAIL;
    }
    if (n == 0) return E_FAIL;
    written += DWORD(n);
  }
  return S_OK;
}

HRESULT CWindowsFile::SeekToEnd64(LONGLONG* position) { return Seek64(0, 0, 2, position); }

HRESULT CWindowsFile::Seek64(DWORD distanceLow, LONG distanceHigh, DWORD origin, LONGLONG* position) {
  const INT64 distance = INT64((UINT64(DWORD(distanceHigh)) << 32) | distanceLow);
  INT64 result = 0;
  const bool ok = seekTo(distance, origin, &result);
  if (position) *position = ok ? result : 0;
  return ok ? S_OK : E_FAIL;
}

HRESULT CWindowsFile::SetLength64(DWORD lengthLow, DWORD lengthHigh) {
  const UINT64 length = (UINT64(lengthHigh) << 32) | lengthLow;
  if (length > UINT64(INT64_MAX)) return E_FAIL;
  return truncateAt(length) ? S_OK : E_FAIL;
}

HRESULT CWindowsFile::GetLength64(UINT64* length) {
  if (!length) return E_INVALIDARG;
  const auto bytes = size();
  if (!bytes) return E_FAIL;
  *length = *bytes;
  return S_OK;
}

HRESULT CWindowsFile::Reserved1(DWORD* value) {
  if (value) *value = 0;
  return S_OK;
}

HRESULT CWindowsFile::Reserved2(DWORD) { return E_NOTIMPL; }
