// File digests, the search for a file by name below an aliased folder, the free space of a
// path's volume, wildcard matching, and two path helpers used with Storage's files.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

class CBuffer;
struct IFile;

namespace Util::FileView {

// The 16 raw MD5 bytes of the whole file into `digest`, its 32-bit length into `size`.
// 0 for a null or empty file. The file's position is left where the reading stopped.
BOOL GetFileHash(IFile* file, CBuffer& digest, DWORD& size);
// The same for a file named by an aliased path; the digest is emptied and size is 0 first.
ZV_API BOOL GetFileHash(const QString& path, CBuffer& digest, DWORD& size);
// 0 for an empty buffer.
ZV_API BOOL GetBufferHash(const CBuffer& data, CBuffer& digest);
// Depth first; the whole name compares exactly. On success `found` is the aliased path.
ZV_API BOOL FindFullNameInDirectory(const QString& name, const QString& folder, QString& found);
// Free bytes of the volume that holds the path; all bits set on failure.
ZV_API UINT64 GetDiskFreeSpaceForFile(const QString& path);
// '*' any run, '?' one character; letters compare without regard to ASCII case.
ZV_TEST_API BOOL MatchWildcard(const QString& text, const QString& pattern);
ZV_TEST_API BOOL MatchWildcard(const char* text, const char* pattern);

}  // namespace Util::FileView

namespace PathUtil {
// The folder and the name joined with one separator unless the folder ends in one; the
// name alone for an empty folder.
ZV_TEST_API QString JoinPath(const QString& folder, const QString& name);
// A new file name in the temporary folder: a GUID in hexadecimal, "." and the extension
// (".tmp" without one). A file of that name is deleted first.
ZV_API QString MakeTempFileName(const QString& extension);
}  // namespace PathUtil
