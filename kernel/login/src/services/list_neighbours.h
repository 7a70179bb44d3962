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

// The miniblog service: learns the buddies whose miniblogs to request.
struct IMiniBlogUins : IUnknown {
  static constexpr IID iid = "{B77208A6-93F4-49DC-A25D-08F650422C8C}"_guid;
  virtual HRESULT AddUins(IBaseArray* uins, void* reserved) = 0;

 protected:
  ~IMiniBlogUins() = default;
};

}  // namespace kernel::listdeps
