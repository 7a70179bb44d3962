// The component classes of the message pictures.
#include "group_pic_center.h"
#include "group_pic_msg_queues.h"
#include "kernel_classes.h"

namespace kernel {

std::span<const ServedClass> MessagesPicturesClasses() {
  // The array is static because the returned span only points at it; an ordinary local array would
  // be gone by the time the caller read the entries.
  static const ServedClass classes[] = {
      {&CLSID_CGroupPicTransferCenter, u"CGroupPicTransferCenter", CreateServed<grouppic::CGroupPicTransferCenter>},
      {&CLSID_CGroupPicMsgRecvMgr, u"CGroupPicMsgRecvMgr", CreateServed<grouppic::CGroupPicMsgRecvMgr>},
      {&CLSID_CGroupPicMsgSendMgr, u"CGroupPicMsgSendMgr", CreateServed<grouppic::CGroupPicMsgSendMgr>},
  };
  return classes;
}

}  // namespace kernel
