// The component classes of the web services.
#include "banners/server_banner_mgr.h"
#include "gifts/gift_mgr.h"
#include "kernel_classes.h"
#include "miniblog/miniblog2_mgr.h"
#include "miniblog/miniblog_mgr.h"
#include "notices/abuse_report_mgr.h"
#include "notices/sys_notice_mgr.h"
#include "web_entry_service.h"

namespace kernel {

// Pairs each class id with its name and the function that creates it; a new component of this
// module needs an entry here to be in the list. The array is static because the returned span only
// points at it, so the span stays usable after the call.
std::span<const ServedClass> WebClasses() {
  static const ServedClass classes[] = {
      {&CLSID_CIWebEntryService, u"CIWebEntryService", CreateServed<web_entry::CIWebEntryService>},
      {&CLSID_CGiftMgr, u"CGiftMgr", CreateServed<gifts::CGiftMgr>},
      {&CLSID_CIMSysMsgMgr, u"CIMSysMsgMgr", CreateServed<web_notices::CIMSysMsgMgr>},
      {&CLSID_CSpitefulReportMgr, u"CSpitefulReportMgr", CreateServed<web_notices::CSpitefulReportMgr>},
      {&CLSID_CServerBannerMgr, u"CServerBannerMgr", CreateServed<banners::CServerBannerMgr>},
      {&CLSID_CMiniBlog2Mgr, u"CMiniBlog2Mgr", CreateServed<miniblog::CMiniBlog2Mgr>},
      {&CLSID_CMiniBlogMgr, u"CMiniBlogMgr", CreateServed<miniblog::CMiniBlogMgr>},
  };
  return classes;
}

}  // namespace kernel
