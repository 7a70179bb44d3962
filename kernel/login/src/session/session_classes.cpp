// The component classes of the sign-in and session part.
#include "cs_receiver_impl.h"
#include "im_api.h"
#include "im_center_impl.h"
#include "im_info_api.h"
#include "kernel_classes.h"

namespace kernel {

// Hands out the table that pairs the id and name of each sign-in and session class with the
// function creating it; the table is static because the returned span only points to it and
// outlives the call.
std::span<const ServedClass> LoginSessionClasses() {
  static const ServedClass classes[] = {
      {&CLSID_CIMCenter, u"CIMCenter", CreateServed<CIMCenter>},
      {&CLSID_CCSReceiver, u"CCSReceiver", CreateServed<CCSReceiver>},
      {&CLSID_CNetReceiverExtensionAgentMatch, u"CNetReceiverExtensionAgentMatch",
       CreateServed<CNetReceiverExtensionAgentMatch>},
      {&CLSID_CIMAPI, u"CIMAPI", CreateServed<CIMAPI>},
      {&CLSID_CIMInfoAPI, u"CIMInfoAPI", CreateServed<CIMInfoAPI>},
      {&CLSID_CUrlCall, u"CUrlCall", CreateServed<CUrlCall>},
  };
  return classes;
}

}  // namespace kernel
