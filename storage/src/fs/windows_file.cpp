/*
 * Implements a file object on top of a port file handle and applies sharing rules between the
 * opens of this process. Open resolves the path, opens the handle and then registers the open in a
 * process-wide table; Close undoes both and also runs from the destructor. All seeks go through
 * SeekTo, and reads and writes continue at the handle's position. The 32-bit length and position
 * methods have 64-bit partners for larger files.
 */
#include "fs/windows_file.h"

#include <map>
#include <mutex>
#include <vector>

#include "port/file_entries.h"
#include "shared/buffer.h"

namespace {

// Compared with >=, so the longest path accepted is 259 UTF-16 units, both as given and after it
// is made full.
constexpr qsizetype kMaxPath = 260;

// Records what one open does with the file and what it lets others do. The caller leaves token at
// 0, and Add fills it in on its own copy.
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
  static ShareTable& Instance() {
    static ShareTable table;
    return table;
  }

  std::uintptr_t Add(const port::FileIdentity& file, const ShareEntry& wanted) {
    std::lock_guard lock(m_mutex);
    // The first open of a file creates its list here. A refusal needs an entry to clash with, so
    // it cannot leave an empty list behind.
    auto& opens = m_files[file];
    for (const ShareEntry& e : opens) {
      // Checked in both directions. If an earlier open writes and shares everything, a new one
      // that reads but shares only reading is still refused, because e.writes meets a wanted entry
      // without sharesWrite.
      if ((wanted.reads && !e.sharesRead) || (wanted.writes && !e.sharesWrite) || (e.reads && !wanted.sharesRead) ||
          (e.writes && !wanted.sharesWrite))
        return 0;
    }
    ShareEntry entry = wanted;
    // Counting starts at 1, which leaves 0 free to mean a refusal here and no registration in
    // m_shareToken.
    entry.token = ++m_lastToken;
    opens.push_back(entry);
    m_keys[entry.token] = file;
    return entry.token;
  }

  void Remove(std::uintptr_t token) {
    std::lock_guard lock(m_mutex);
    const auto key = m_keys.find(token);
    if (key == m_keys.end()) return;
    auto& opens = m_files[key->second];
    std::erase_if(opens, [token](const ShareEntry& e) { return e.token == token; });
    if (opens.empty()) m_files.erase(key->second);
    m_keys.erase(key);
  }

 private:
  using Key = port::FileIdentity;
  // Guards both maps and the token counter, which have to change together.
  std::mutex m_mutex;
  std::map<Key, std::vector<ShareEntry>> m_files;
  std::map<std::uintptr_t, Key> m_keys;
  std::uintptr_t m_lastToken = 0;
};

HRESULT NewBuffer(IBuffer** out) { return BaseData::CreateBuffer(out) && *out ? S_OK : E_OUTOFMEMORY; }

}  // namespace

CWindowsFile::~CWindowsFile() { (void)Close(); }

bool CWindowsFile::Open(const QString& path, const QString& name, DWORD flags) {
  (void)Close();
  flags &= ~FileOpen::Ignored;
  if (path.isNull() || path.size() >= kMaxPath) return false;
  const QString full = port::FullPath(path);
  if (full.isEmpty() || full.size() >= kMaxPath) return false;
  m_fullPath = full;
  m_name = name;

  const DWORD access = flags & FileOpen::AccessMask;
  port::FileOpenMode mode;
  mode.read = access == FileOpen::Read || access == FileOpen::ReadWrite;
  mode.write = access == FileOpen::Write || access == FileOpen::ReadWrite;
  mode.create = (flags & FileOpen::Create) != 0;
  mode.truncate = !(flags & FileOpen::NoTruncate);
  mode.writeThrough = (flags & FileOpen::WriteThrough) != 0;
  if (flags & FileOpen::RandomAccess) mode.hint = port::FileOpenMode::Hint::kRandom;
  // Tested last, so sequential wins when both hint flags are set.
  if (flags & FileOpen::SequentialScan) mode.hint = port::FileOpenMode::Hint::kSequential;
  // No buffering needs aligned buffers on Linux; the page cache is used instead.
  if (!m_file.Open(full, mode)) return false;

  const DWORD share = flags & FileOpen::ShareMask;
  const ShareEntry wanted{0, mode.read, mode.write, share == FileOpen::ShareRead || share == FileOpen::ShareReadWrite,
                          share == FileOpen::ShareWrite || share == FileOpen::ShareReadWrite};
  // The table is keyed by the identity of the opened file, so the handle has to be open before
  // sharing can be checked. Two paths that lead to the same inode therefore share one list.
  m_shareToken = ShareTable::Instance().Add(m_file.Identity(), wanted);
  if (m_shareToken == 0) {
    m_file.Close();
    return false;
  }
  return true;
}

HRESULT CWindowsFile::Close() {
  m_file.Close();
  // The token is set to 0 as it is taken, so a repeated Close, such as the one from the
  // destructor, does not remove it again.
  if (m_shareToken) ShareTable::Instance().Remove(std::exchange(m_shareToken, 0));
  m_fullPath.clear();
  return S_OK;
}

bool CWindowsFile::SeekTo(INT64 distance, DWORD origin, INT64* position) {
  // Origins are 0 for the start, 1 for the current position and 2 for the end; the check keeps
  // other values out of the SeekFrom conversion.
  if (origin > 2) return false;
  const std::optional<std::int64_t> result = m_file.Seek(distance, port::SeekFrom(origin));
  if (!result) return false;
  if (position) *position = INT64(*result);
  return true;
}

HRESULT CWindowsFile::GetPosition(LONGLONG* position) {
  if (!position) return E_INVALIDARG;
  // A seek of 0 from the current position reports where the handle stands without moving it.
  return SeekTo(0, 1, position) ? S_OK : E_FAIL;
}

HRESULT CWindowsFile::GetFileName(BSTR* name) {
  if (!name) return E_INVALIDARG;
  *name = ToBstr(m_name);
  return S_OK;
}

HRESULT CWindowsFile::GetFilePath(BSTR* path) {
  if (!path) return E_INVALIDARG;
  *path = ToBstr(m_fullPath);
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
  const bool ok = SeekTo(0, 2, &end);
  // Holds only the low 32 bits of the position; SeekToEnd64 gives all of it. A failed seek shows
  // up as 0 here, not in the return value.
  if (position) *position = ok ? DWORD(end) : 0;
  return S_OK;
}

HRESULT CWindowsFile::SeekToBegin() {
  (void)SeekTo(0, 0, nullptr);
  return S_OK;
}

HRESULT CWindowsFile::Seek(LONG distance, DWORD origin, DWORD* position) {
  INT64 result = 0;
  const bool ok = SeekTo(distance, origin, &result);
  if (position) *position = ok ? DWORD(result) : 0;
  return ok ? S_OK : E_FAIL;
}

HRESULT CWindowsFile::SetLength(DWORD length) { return m_file.Truncate(length) ? S_OK : E_FAIL; }

HRESULT CWindowsFile::GetLength(DWORD* length) {
  if (!length) return E_INVALIDARG;
  const auto bytes = m_file.Size();
  if (!bytes) {
    *length = 0;
    return E_FAIL;
  }
  // From 4 GiB on the length no longer fits a DWORD. The call fails with 0xFFFFFFFF, while an
  // unreadable size fails with 0, so the two cases can be told apart.
  if (*bytes >= 0x100000000ULL) {
    *length = 0xFFFFFFFF;
    return E_FAIL;
  }
  *length = DWORD(*bytes);
  return S_OK;
}

HRESULT CWindowsFile::Read(DWORD count, IBuffer** buffer) {
  if (!m_file.IsOpen() || !buffer || count == 0) return E_INVALIDARG;
  ComPtr<IBuffer> out;
  if (FAILED(NewBuffer(out.Put()))) return E_OUTOFMEMORY;
  BYTE* data = nullptr;
  if (FAILED(out->SetSize(count, &data)) || !data) return E_OUTOFMEMORY;
  const std::int64_t read = m_file.Read(data, count);
  if (read < 0) return E_FAIL;
  // Cuts the buffer from the requested size to the bytes really read. Reading 0 bytes is not an
  // error.
  if (FAILED(out->SetSize(DWORD(read), nullptr))) return E_FAIL;
  *buffer = out.Detach();
  return S_OK;
}

HRESULT CWindowsFile::ReadAll(IBuffer** buffer) {
  if (!buffer) return E_INVALIDARG;
  DWORD length = 0;
  if (FAILED(GetLength(&length))) return E_FAIL;
  // The count is the whole length, but reading starts at the current position: at offset 10 of a
  // 30-byte file at most 20 bytes come back. An empty file gives a count of 0, which Read answers
  // with E_INVALIDARG.
  return Read(length, buffer);
}

// The buffer's present size sets how much is requested, and it is not changed afterwards; the
// number of valid bytes is known only through read.
HRESULT CWindowsFile::ReadInto(IBuffer* buffer, DWORD* read) {
  if (!buffer || !m_file.IsOpen()) return E_INVALIDARG;
  if (read) *read = 0;
  DWORD count = 0;
  BYTE* data = nullptr;
  if (FAILED(buffer->GetSize(&count)) || FAILED(buffer->GetData(&data))) return E_FAIL;
  if (count == 0) return S_OK;
  if (!data) return E_FAIL;
  const std::int64_t got = m_file.Read(data, count);
  if (got < 0) return E_FAIL;
  if (read) *read = DWORD(got);
  return S_OK;
}

HRESULT CWindowsFile::Write(IBuffer* buffer) {
  if (!m_file.IsOpen() || !buffer) return E_INVALIDARG;
  DWORD count = 0;
  BYTE* data = nullptr;
  if (FAILED(buffer->GetSize(&count)) || FAILED(buffer->GetData(&data))) return E_FAIL;
  return m_file.Write(data, count) ? S_OK : E_FAIL;
}

HRESULT CWindowsFile::SeekToEnd64(LONGLONG* position) { return Seek64(0, 0, 2, position); }

HRESULT CWindowsFile::Seek64(DWORD distanceLow, LONG distanceHigh, DWORD origin, LONGLONG* position) {
  // The cast to DWORD stops a negative high half from spreading its sign before the shift. With
  // high -1 and low 0xFFFFFFF6 the parts join to 0xFFFFFFFFFFFFFFF6, which is -10.
  const INT64 distance = INT64((UINT64(DWORD(distanceHigh)) << 32) | distanceLow);
  INT64 result = 0;
  const bool ok = SeekTo(distance, origin, &result);
  if (position) *position = ok ? result : 0;
  return ok ? S_OK : E_FAIL;
}

HRESULT CWindowsFile::SetLength64(DWORD lengthLow, DWORD lengthHigh) {
  const UINT64 length = (UINT64(lengthHigh) << 32) | lengthLow;
  if (length > UINT64(INT64_MAX)) return E_FAIL;
  return m_file.Truncate(length) ? S_OK : E_FAIL;
}

HRESULT CWindowsFile::GetLength64(UINT64* length) {
  if (!length) return E_INVALIDARG;
  const auto bytes = m_file.Size();
  if (!bytes) return E_FAIL;
  *length = *bytes;
  return S_OK;
}

HRESULT CWindowsFile::Reserved1(DWORD* value) {
  if (value) *value = 0;
  return S_OK;
}

HRESULT CWindowsFile::Reserved2(DWORD) { return E_NOTIMPL; }
