// The transfer events one item listens to; the item empties the sink before it goes, so an
// event delivered later is dropped.
#pragma once

#include <functional>

#include "interfaces/file_transfer.h"
#include "items/call_handler.h"

namespace talkpane {

class FileItemEventSink final : public ComObject<FileItemEventSink, SingleThreadCount, IFileTransferEvent> {
 public:
  std::function<HRESULT(DWORD uin, DWORD cookie, DWORD fileSize)> onAccepted;
  std::function<HRESULT(DWORD uin, DWORD cookie, DWORD total, DWORD done, DWORD speed)> onProgress;
  std::function<HRESULT(DWORD uin, DWORD cookie, int result, IBaseData* data)> onComplete;
  std::function<HRESULT(DWORD uin, DWORD cookie, IBaseData* record)> onReport;

  void Clear() {
    onAccepted = nullptr;
    onProgress = nullptr;
    onComplete = nullptr;
    onReport = nullptr;
  }
  HRESULT OnAccepted(DWORD uin, const GUID*, DWORD cookie, DWORD fileSize) override {
    return CallHandler(onAccepted, uin, cookie, fileSize);
  }
  HRESULT OnPauseChanged(DWORD, const GUID*, DWORD, int) override { return S_OK; }
  HRESULT OnConnected(DWORD, const GUID*, DWORD, int) override { return S_OK; }
  HRESULT OnProgress(DWORD uin, const GUID*, DWORD cookie, DWORD total, DWORD done, DWORD, DWORD speed) override {
    return CallHandler(onProgress, uin, cookie, total, done, speed);
  }
  HRESULT OnComplete(DWORD uin, const GUID*, DWORD cookie, int result, IBaseData* data) override {
    return CallHandler(onComplete, uin, cookie, result, data);
  }
  HRESULT OnReportTransferInfo(DWORD uin, const GUID*, DWORD cookie, int, IBaseData* record) override {
    return CallHandler(onReport, uin, cookie, record);
  }

 private:
  ~FileItemEventSink() = default;
};

}  // namespace talkpane
