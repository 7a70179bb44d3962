// A keyed result sink that records every result it is told.
#pragma once

#include <vector>

#include "interfaces/callback_sinks.h"

namespace testing_login {

class RecordingKeyedSink final : public ComObject<RecordingKeyedSink, SingleThreadCount, IKeyedCallbackSink> {
 public:
  struct Answer {
    LONG code;
    DWORD key;
    ComPtr<IBaseData> data;
  };

  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    answers.push_back({code, key, data});
    return S_OK;
  }
  std::vector<Answer> answers;

 private:
  ~RecordingKeyedSink() = default;
};

}  // namespace testing_login
