// Making group objects: the group list manager makes one per group of the signed-in user.
#pragma once

#include "interfaces/group.h"
#include "port/visibility.h"

namespace GroupObject {
// A new group object bound to `number` (its managers made), with one reference; null when
// it could not be made. The group list manager stops it (IIMObject::OnStop) before letting go.
ZV_API ComPtr<IGroup> Create(DWORD number);
}  // namespace GroupObject
