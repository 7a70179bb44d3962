// Test bytes handed to the codecs, which take them as BYTE pointers.
#pragma once

#include <QByteArray>

#include "port/types.h"

inline const BYTE* Bytes(const QByteArray& bytes) { return reinterpret_cast<const BYTE*>(bytes.constData()); }
