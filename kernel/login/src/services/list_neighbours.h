// Services of other parts of Kernel that the account lists hand their results to, declared
// up to the operations used here. Their owners' declarations replace these; until then the
// managers reach them only through these identifiers.
#pragma once

#include "kernel/groups/group_mgr.h"
#include "port/com.h"

struct IBaseData;
struct IBaseArray;
struct IKeyedSinkBase;

namespace kernel::listdeps {

// The group custom-head service.
struct ICustomGroupHead : IUnknown {
  static constexpr IID iid = "{7CEED0F7-7780-494B-8F87-567F7B0B1E33}"_guid;
  // Keeps the server's head value of the group; *mustFetch becomes non-zero when the head
  // picture has to be fetched.
  virtual HRESULT SetServerHeadId(DWORD group, DWORD headId, BOOL* mustFetch) = 0;
  virtual HRESULT FetchMany(IBaseArray* groups, IKeyedSinkBase* sink, DWORD* requestNumber) = 0;

 protected:
  ~ICustomGroupHead() = default;
};

// The miniblog service: learns the buddies whose miniblogs to request.
struct IMiniBlogUins : IUnknown {
  static constexpr IID iid = "{B77208A6-93F4-49DC-A25D-08F650422C8C}"_guid;
  virtual HRESULT AddUins(IBaseArray* uins, void* reserved) = 0;

 protected:
  ~IMiniBlogUins() = default;
};

}  // namespace kernel::listdeps
