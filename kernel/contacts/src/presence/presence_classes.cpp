// The component classes of contacts and presence.
#include "kernel_classes.h"
#include "presence/contact_finger_mgr.h"
#include "presence/contact_folder_mgr.h"
#include "presence/contact_presentation_mgr.h"
#include "presence/contact_relation_mgr.h"
#include "presence/contact_searcher_impl.h"
#include "presence/contact_status_mgr.h"
#include "presence/cross_module_logic.h"
#include "presence/recent_comm_mgr.h"
#include "presence/right_info_mgr.h"

namespace kernel {

// Lists the component classes of contacts and presence, each entry joining a class id, a name and
// a creating function. The caller gets a view of the table and can create a component through its
// entry without knowing the concrete type. A new component needs its header included above and an
// entry here.
std::span<const ServedClass> PresenceClasses() {
  // Static because the returned span only points at the entries; with an automatic array it would
  // dangle on return. It is initialised once, on the first call.
  static const ServedClass classes[] = {
      {&CLSID_CContactStatusMgr, u"CContactStatusMgr", CreateServed<presence::CContactStatusMgr>},
      {&CLSID_CIMContactRelationMgr, u"CIMContactRelationMgr", CreateServed<presence::CIMContactRelationMgr>},
      {&CLSID_CContactFolderMgr, u"CContactFolderMgr", CreateServed<presence::CContactFolderMgr>},
      {&CLSID_CIMContactPresentationMgr, u"CIMContactPresentationMgr",
       CreateServed<presence::CIMContactPresentationMgr>},
      {&CLSID_CContactFingerMgr, u"CContactFingerMgr", CreateServed<presence::CContactFingerMgr>},
      {&CLSID_CContactSearcher, u"CContactSearcher", CreateServed<presence::CContactSearcher>},
      {&CLSID_CCrossModuleLogic, u"CCrossModuleLogic", CreateServed<presence::CCrossModuleLogic>},
      {&CLSID_CRightInfoMgr, u"CRightInfoMgr", CreateServed<presence::CRightInfoMgr>},
      {&CLSID_CRecentCommMgr, u"CRecentCommMgr", CreateServed<presence::CRecentCommMgr>},
  };
  // The span takes its length from the array, so no count has to be kept in step.
  return classes;
}

}  // namespace kernel
