// Names of message pictures that come from peers. A received name is accepted only as a
// content name (32 hexadecimal digits of the picture's MD5 digest, a full stop and a picture
// extension); local paths are built from that alone, and received bytes enter the picture
// folder only when their digest matches the name.
#pragma once

#include <QByteArray>
#include <QString>

#include "port/visibility.h"

namespace PictureName {

// The 16 digest bytes and the extension of a received name; false for anything else
// (folders, other characters, other extensions).
[[nodiscard]] ZV_TEST_API bool ParseReceivedName(const QString& name, QByteArray& digest, QString& extension);

// Checks the file (aliased or plain path) against the digest; a file whose bytes do not match
// is deleted. True when it matches.
[[nodiscard]] ZV_TEST_API bool VerifyReceivedFile(const QString& path, const QByteArray& digest);

}  // namespace PictureName
