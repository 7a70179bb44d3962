/*
 * Reads the body of a relay server's packet through the codec and notes in the result whether the
 * channel has to close or has received data. It sets fields and clears none, so the caller should
 * pass a fresh Result. An unreadable body or a sub-command not handled here leaves the result as
 * it was.
 */
#include "kinds/relay_processor.h"

#include "codec/relay_room_codec.h"
#include "codec/room_bodies.h"
#include "shared/module_log.h"

using peerway::RoomCmd::kContent;
using peerway::RoomCmd::kContentDelivered;
using peerway::RoomCmd::kRoomClosed;
using peerway::RoomCmd::kServerFault;
using peerway::RoomCmd::kServerPush;

void CLongCnnSvrRelayProcessor::Process(peerway::CRelayRoomCodec& codec, WORD subCmd, Result& result) const {
  const DWORD targetUin = codec.RoomData().targetUin;
  if (subCmd == kServerPush) {
    WORD contentType = 0;
    DWORD roomId = 0;
    if (!codec.ReadNotice(contentType, roomId)) return;
    if (contentType == kRoomClosed) {
      ModuleLog::Write(u"-", 0, u"--", 2, u"CLongCnnSvrRelayProcessor",
                       u"收到服务器关闭连接的通知,关闭通道,,TargetUin[%u] dwRoomNo[%u]", targetUin, roomId);
      result.close = true;
    } else if (contentType == kServerFault) {
      ModuleLog::Write(u"-", 0, u"--", 2, u"CLongCnnSvrRelayProcessor",
                       u"收到服务器系统故障通知,关闭通道,,TargetUin[%u] dwRoomNo[%u]", targetUin, roomId);
      result.close = true;
    }
  } else if (subCmd == kContent) {
    DWORD retCode = 0;
    DWORD roomId = 0;
    // A code of 0 or an unreadable answer does not ask for a close.
    if (codec.ReadContentAnswer(retCode, roomId) && retCode != 0) {
      ModuleLog::Write(u"-", 0, u"--", 2, u"LONGCONNDEBUG", u"Server说Relay Data出错了！");
      result.close = true;
    }
  } else if (subCmd == kContentDelivered) {
    CBuffer data;
    if (!codec.ReadContent(data)) return;
    result.hasData = true;
    // QByteArray copies the bytes, because the local CBuffer ends with this block.
    result.data = QByteArray(reinterpret_cast<const char*>(data.GetData()), int(data.GetSize()));
  }
}
