// The download queue and reply sinks the gift manager uses for its catalogue file and pictures.
#pragma once

#include "gifts/gift_mgr.h"
#include "http_download_queue.h"

namespace gifts {

inline constexpr DWORD kCatalogueKey = 0x0FFFFFFF;

// Addresses come from the manager: the catalogue address, or a gift's "url".
class CGiftMgr::DownloadQueue final : public CHttpDownloadQueue {
 public:
  explicit DownloadQueue(CGiftMgr* owner) : m_owner(owner) {}

 protected:
  QString GetDownloadUrl(DWORD key, DWORD flag, IUnknown* object) override;

 private:
  CGiftMgr* m_owner;
};

// Hands a download's outcome to one handler of the manager while the manager lives.
class CGiftMgr::DownloadSink final : public ComObject<DownloadSink, SingleThreadCount, IKeyedCallbackSink> {
 public:
  using Handler = void (CGiftMgr::*)(LONG code, DWORD key, IBaseData* result);
  DownloadSink(CGiftMgr* owner, Handler handler) : m_owner(owner), m_handler(handler) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    if (m_owner) (m_owner->*m_handler)(code, key, data);
    return S_OK;
  }

 private:
  CGiftMgr* m_owner;
  Handler m_handler;
  ~DownloadSink() = default;
};

}  // namespace gifts
