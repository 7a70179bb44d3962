// The component classes of the login services part.
#include "kernel/sink_helper.h"
#include "kernel_classes.h"
#include "services/account_list.h"
#include "services/auto_upgrade.h"
#include "services/contact_account.h"
#include "services/login_account.h"
#include "services/msg_chain_impl.h"
#include "services/server_list_mgr.h"
#include "services/service_ticket_mgr.h"
#include "sounds/sound_mgr.h"

namespace kernel {

namespace {
// CSinkHelperImpl is made by its own Create rather than by CreateServed. The function has the
// signature the table expects, and an interface the object lacks comes back as the failure of
// QueryInterface.
HRESULT CreateLane(REFIID riid, void** object) { return CSinkHelperImpl::Create()->QueryInterface(riid, object); }
}  // namespace

std::span<const ServedClass> LoginServiceClasses() {
  // The array has to be static: the returned span only points at it and would dangle if the array
  // ended with the call. Each row joins a class id, the class name and the function that creates
  // the object.
  static const ServedClass classes[] = {
      {&CLSID_CSinkHelperImpl, u"CSinkHelperImpl", CreateLane},
      {&CLSID_CMsgChain, u"CMsgChain", CreateServed<CMsgChain>},
      {&CLSID_CIMMsgChainMgr, u"CIMMsgChainMgr", CreateServed<CIMMsgChainMgr>},
      {&CLSID_CIMMsgChainMatch, u"CIMMsgChainMatch", CreateServed<CIMMsgChainMatch>},
      {&CLSID_CServerListMgr, u"CServerListMgr", CreateServed<CServerListMgr>},
      {&CLSID_CMiscSvrListMgr, u"CMiscSvrListMgr", CreateServed<CMiscSvrListMgr>},
      {&CLSID_CAutoUpGrade, u"CAutoUpGrade", CreateServed<CAutoUpGrade>},
      {&CLSID_CAccountList, u"CAccountList", CreateServed<CAccountList>},
      {&CLSID_CContactAccountMgr, u"CContactAccountMgr", CreateServed<CContactAccountMgr>},
      {&CLSID_CLoginAccountMgr, u"CLoginAccountMgr", CreateServed<CLoginAccountMgr>},
      {&CLSID_CServiceTicketMgr, u"CServiceTicketMgr", CreateServed<CServiceTicketMgr>},
      {&CLSID_CSoundMgr, u"CSoundMgr", CreateServed<CSoundMgr>},
  };
  // The span takes its length from the array, so a new row needs no count changed.
  return classes;
}

}  // namespace kernel
