// A client-server reply sink that records every reply (with its request) and every time-out.
#pragma once

#include <vector>

#include "interfaces/cs_processor.h"

namespace testing_net {

class RecordingReplySink final : public ComObject<RecordingReplySink, SingleThreadCount, ICSReplySink> {
 public:
  struct Reply {
    ComPtr<IBaseData> reply;
    ComPtr<IBaseData> request;
  };

  HRESULT OnReply(IBaseData* reply, IBaseData* request) override {
    replies.push_back({ComPtr<IBaseData>(reply), ComPtr<IBaseData>(request)});
    return S_OK;
  }
  HRESULT OnTimeOut(IBaseData* request) override {
    timeOuts.push_back(ComPtr<IBaseData>(request));
    return S_OK;
  }
  std::size_t answers() const { return replies.size() + timeOuts.size(); }

  std::vector<Reply> replies;
  std::vector<ComPtr<IBaseData>> timeOuts;

 private:
  ~RecordingReplySink() = default;
};

}  // namespace testing_net
