// Every outcome a follow-list or follow-change caller hears, through either call-back kind.
#pragma once

#include <vector>

#include "interfaces/callback_sinks.h"
#include "port/com.h"

namespace miniblog_test {

// Gathers the results of both OnResult overloads into `codes` in order of arrival. Only the keyed
// overload adds to `keys`, so the two vectors do not match by index once a plain() call-back has
// been heard as well.
class FollowOutcomes final : public ComObject<FollowOutcomes, SingleThreadCount, ISinkHelper, IKeyedSinkBase> {
 public:
  HRESULT OnResult(LONG code, IBaseData*) override {
    codes.push_back(code);
    return S_OK;
  }
  HRESULT OnResult(LONG code, DWORD key, IBaseData*) override {
    codes.push_back(code);
    keys.push_back(key);
    return S_OK;
  }
  ISinkHelper* plain() { return static_cast<ISinkHelper*>(this); }
  IKeyedSinkBase* keyed() { return static_cast<IKeyedSinkBase*>(this); }
  std::vector<LONG> codes;
  std::vector<DWORD> keys;

 private:
  ~FollowOutcomes() = default;
};

}  // namespace miniblog_test
