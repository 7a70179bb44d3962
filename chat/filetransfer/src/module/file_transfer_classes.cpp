// The component classes of the file transfer; ProgIDs are cut to 39 characters.
#include "frame/file_transfer_frame_mgr.h"
#include "interfaces/file_transfer.h"
#include "manager/file_transfer_mgr.h"
#include "manager/notify_ext_obj_match.h"
#include "module/talkpane_classes.h"
#include "security/file_transfers_setting.h"
#include "security/security_center.h"

namespace talkpane {

using ComModule::AggregableClass;

// Lists the classes with their CLSIDs and names for the module to serve. Where a third text is
// given, it is the shortened ProgID: the class name stays whole, the part after the dot is cut and
// the ".1" is kept. For example, "CFileTransferFrameMgr.CFileTransferFr.1" has 21 + 1 + 15 + 2 =
// 39 characters, the longest that COM allows.
std::span<const ServedClass> FileTransferClasses() {
  // Static because the returned span only points at the array; a local one would be gone on
  // return. It is set up once, on the first call.
  static const ServedClass classes[] = {
      AggregableClass<CFileTransferMgr, g_moduleLock>(CLSID_CFileTransferMgr, u"CFileTransferMgr"),
      AggregableClass<CFileTransferFrameMgr, g_moduleLock>(CLSID_CFileTransferFrameMgr, u"CFileTransferFrameMgr",
                                                           u"CFileTransferFrameMgr.CFileTransferFr.1"),
      AggregableClass<CTXFileTransferNotifyExtObjMatch, g_moduleLock>(CLSID_CTXFileTransferNotifyExtObjMatch,
                                                                      u"CTXFileTransferNotifyExtObjMatch",
                                                                      u"CTXFileTransferNotifyExtObjMatch.CTXF.1"),
      AggregableClass<CTXFileTransferSecurityCenter, g_moduleLock>(CLSID_CTXFileTransferSecurityCenter,
                                                                   u"CTXFileTransferSecurityCenter",
                                                                   u"CTXFileTransferSecurityCenter.CTXFile.1"),
      AggregableClass<CFileTransfersSetting, g_moduleLock>(CLSID_CFileTransfersSetting, u"CFileTransfersSetting",
                                                           u"CFileTransfersSetting.CFileTransfersS.1"),
  };
  return classes;
}

}  // namespace talkpane
