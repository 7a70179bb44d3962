// The manager's hook on Peerway's reception: forwards a peer's file-transfer request while
// the manager is started and answers 0 otherwise.
#pragma once

#include <functional>

#include "interfaces/long_connection.h"

namespace talkpane {

class RequestHook final : public ComObject<RequestHook, SingleThreadCount, ILongCnnRequestHandler> {
 public:
  std::function<HRESULT(const GUID* app, DWORD sessionId, IBaseData* request)> onRequest;

  HRESULT OnLongCnnRequest(const GUID* app, DWORD sessionId, DWORD, IBaseData* request) override {
    const auto keep = onRequest;
    return keep ? keep(app, sessionId, request) : S_OK;
  }

 private:
  ~RequestHook() = default;
};

}  // namespace talkpane
