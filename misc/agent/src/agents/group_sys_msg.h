// The group system message service: a group notice in a dialog of its own, a group's lecture
// notice through the main window. Keeps no state: every message gets a new window.
#pragma once

#include <memory>

#include "frame/sundrix_object.h"
#include "interfaces/sundrix.h"
#include "port/visibility.h"

namespace sundrix::agents {

class AgentContext;

inline constexpr CLSID CLSID_CDORGroupSysMsg = "{1F462756-4D16-4D29-ABA4-EF7399E3A53A}"_guid;

class ZV_TEST_API CDORGroupSysMsg : public SundrixObject<CDORGroupSysMsg, IGroupSysMsg, IdleIMObject> {
 public:
  explicit CDORGroupSysMsg(std::shared_ptr<const AgentContext> context = nullptr);

  HRESULT ShowGroupSysMsgDlg(BSTR text, IBaseData* record) override;
  HRESULT DeliverGroupSysMsg(IBaseData* item) override;

 protected:
  ~CDORGroupSysMsg() override = default;

 private:
  std::shared_ptr<const AgentContext> m_context;
};

}  // namespace sundrix::agents
