// Services of other parts of Kernel that the account lists hand their results to, declared
// up to the operations used here. Their owners' declarations replace these; until then the
// managers reach them only through these identifiers.
#pragma once

#include "kernel/groups/group_mgr.h"
#include "kernel/messages/group_heads.h"
#include "port/com.h"

struct IBaseData;
struct IBaseArray;
struct IKeyedSinkBase;

namespace kernel::listdeps {

}  // namespace kernel::listdeps
