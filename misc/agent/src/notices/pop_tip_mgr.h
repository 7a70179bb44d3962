// The pop-up tip manager: opens each notice once per message id and show type, brings an
// open one to the front, and closes pop-ups when their windows ask.
#pragma once

#include <map>
#include <utility>

#include "frame/module_services.h"
#include "frame/sundrix_object.h"
#include "interfaces/notices.h"
#include "port/visibility.h"

namespace sundrix::notices {

inline constexpr CLSID CLSID_CDORPopTipMgr = "{A27D08B4-D9F3-4FC9-B25F-B7EA8F683BFD}"_guid;

class ZV_TEST_API CDORPopTipMgr : public SundrixObject<CDORPopTipMgr, IPopTipMgr, IdleIMObject> {
 public:
  CDORPopTipMgr() = default;

  HRESULT ShowPopTip(IBaseData* notice, ISysMsgTip** tip) override;
  HRESULT ClosePopTip(DWORD msgId, BYTE showType) override;

  // The source the manager and the pop-ups it opens look services up through.
  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }
  std::size_t Count() const { return m_tips.size(); }

 protected:
  ~CDORPopTipMgr() override;

 private:
  using Key = std::pair<DWORD, BYTE>;  // message id, then show type
  std::map<Key, ComPtr<ISysMsgTip>> m_tips;
  ServiceSource m_services = LookUpService;
};

}  // namespace sundrix::notices
