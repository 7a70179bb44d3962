// Common's own helpers: creating a component class out of a module file, two folder helpers
// of the core centre and two bounded text helpers of the log.
#pragma once

#include "port/com.h"
#include "port/visibility.h"

class QString;

namespace CommonUtil {

// Loads the module file once per path (it then stays loaded for the life of the process;
// '\' in the path reads as '/') and creates `clsid` through its DllGetClassObject, with
// `outer` for aggregation. E_POINTER for a null `object` (otherwise cleared first);
// CO_E_DLLNOTFOUND when the module cannot be loaded or has no DllGetClassObject; otherwise
// the class object's or the creation's result.
[[nodiscard]] ZV_API HRESULT CreateFromModule(const QString& modulePath, REFCLSID clsid, REFIID riid, void** object,
                                              IUnknown* outer);

// The folder of a path without a trailing separator: "C:/a/b/file.xml" and "C:/a/b//"
// give "C:/a/b" and "C:/a"; a path without a separator gives "". '\' reads as '/'.
ZV_API QString GetFolderNoSlash(const QString& path);
// The folder that holds the program's folder, ending in '/': a program in /A/B/ gives /A/.
ZV_API QString GetProgramParentDir();

// Appends `source` to the NUL-terminated text in `dest`, a buffer of `capacity`
// characters, cutting it so that dest keeps at most capacity - 1 characters and its
// terminator. A null dest or source changes nothing. Returns dest.
ZV_API char16_t* AppendText(char16_t* dest, int capacity, const char16_t* source);
// Empties dest, then appends `source`. A null dest or a capacity of 0 changes nothing.
ZV_API char16_t* CopyText(char16_t* dest, int capacity, const char16_t* source);

}  // namespace CommonUtil
