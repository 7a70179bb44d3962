// A call-back of Kernel's requests that records every result it is told, plain or keyed.
#pragma once

#include <functional>
#include <vector>

#include "kernel/sink_helper.h"
#include "shared/base_data.h"

namespace testing_stubs {

class RecordingSink final : public ComObject<RecordingSink, SingleThreadCount, ISinkHelper, IKeyedCallbackSink3> {
 public:
  struct Result {
    LONG code;
    DWORD key;  // 0 for a plain result
    ComPtr<IBaseData> data;
  };

  std::vector<Result> results;
  std::vector<LONG> codes;         // the codes of `results`, in order
  std::function<void()> onResult;  // runs after each result is recorded

  HRESULT OnResult(LONG code, IBaseData* data) override { return record(code, 0, data); }
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override { return record(code, key, data); }

  // The data of the latest result; null before the first.
  IBaseData* last() const { return results.empty() ? nullptr : results.back().data.get(); }
  ISinkHelper* plain() { return static_cast<ISinkHelper*>(this); }
  IKeyedSinkBase* keyed() { return static_cast<IKeyedCallbackSink3*>(this); }

 private:
  ~RecordingSink() = default;
  HRESULT record(LONG code, DWORD key, IBaseData* data) {
    results.push_back({code, key, data});
    codes.push_back(code);
    if (onResult) onResult();
    return S_OK;
  }
};

}  // namespace testing_stubs
