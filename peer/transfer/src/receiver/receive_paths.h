// The paths a file receiver writes: the caller's save path checked, the temporary file beside
// the final one, and the numbered names ("x(1).ext") it falls back on when a name is taken.
// Every derived name keeps to one harmless file name inside its folder.
#pragma once

#include <QString>

#include "port/visibility.h"

namespace peerway {

// A save path the caller gave: its file name passes the file-name check and none of its
// components climbs out of its folder ("..").
ZV_TEST_API bool IsSafeSavePath(const QString& path);
// Whether the last component of a path we made is one valid file name.
ZV_TEST_API bool HasSafeFileName(const QString& path);

// The path up to and including its last separator, or its alias ("Alias:") when it has no
// separator; empty for a bare name.
ZV_TEST_API QString FolderOf(const QString& path);
// The name without its last extension; the whole name when it has none.
ZV_TEST_API QString StemOf(const QString& name);
// The stem followed by the suffix, the stem cut short (whole characters) so that the name
// fits the 255 bytes of UTF-8 a file name may have.
ZV_TEST_API QString FitName(const QString& stem, const QString& suffix);

// "<folder><stem>.tmp": where the file of this final name is written until it is complete.
ZV_TEST_API QString TemporaryPath(const QString& folder, const QString& finalName);
// The n-th alternative of a taken name: "x(n).ext", and "x(n)" for a name without extension.
ZV_TEST_API QString NumberedName(const QString& name, int n);

}  // namespace peerway
