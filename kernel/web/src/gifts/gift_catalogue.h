// The download queue and reply sink the gift manager uses for its catalogue file.
#pragma once

#include "gifts/gift_mgr.h"
#include "http_download_queue.h"

namespace gifts {

inline constexpr DWORD kCatalogueKey = 0x0FFFFFFF;

// Addresses come from the manager: the catalogue address, or a gift's "url".
class CGiftMgr::CatalogueQueue final : public CHttpDownloadQueue {
 public:
  explicit CatalogueQueue(CGiftMgr* owner) : m_owner(owner) {}

 protected:
  QString GetDownloadUrl(DWORD key, DWORD flag, IUnknown* object) override;

 private:
  CGiftMgr* m_owner;
};

class CGiftMgr::CatalogueSink final : public ComObject<CatalogueSink, SingleThreadCount, IKeyedCallbackSink> {
 public:
  explicit CatalogueSink(CGiftMgr* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    if (m_owner) m_owner->OnCatalogueDownloaded(code, key, data);
    return S_OK;
  }

 private:
  CGiftMgr* m_owner;
};

}  // namespace gifts
