// The miniblog service as the expert list uses it, declared up to the operation used; its
// owner's declaration replaces this one.
#pragma once

#include "port/com.h"

struct IBaseArray;

namespace stockdeps {

struct IMiniBlog2Mgr : IDispatch {
  static constexpr IID iid = "{B77208A6-93F4-49DC-A25D-08F650422C8C}"_guid;
  // Fetches the current miniblog items of the listed Uins it does not hold yet; reserved 0.
  virtual HRESULT FetchCurrentMB(IBaseArray* uins, LONG reserved) = 0;

 protected:
  ~IMiniBlog2Mgr() = default;
};

}  // namespace stockdeps
