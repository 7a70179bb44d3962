// The download queue the gift manager uses for its catalogue file and pictures.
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

}  // namespace gifts
