// Finding the running processes of this user by their program file.
#pragma once

#include <vector>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace port {

// The processes of this user whose executable's file name (without folder) is `fileName`.
ZV_API std::vector<DWORD> FindProcessesByProgram(const QString& fileName);

}  // namespace port
