// The fourteen classes of Peerway, in registration order. A class still to be built has no
// creator: it is registered, and DllGetClassObject does not know it yet.
#include "module/peerway_classes.h"

#include "connection/long_connection_mgr.h"
#include "endpoint/stream_receiver.h"
#include "endpoint/stream_sender.h"
#include "handshake/hand_shake_mgr.h"
#include "handshake/smart_hand_shaker.h"
#include "interfaces/long_connection.h"
#include "interfaces/long_connection_config.h"
#include "interfaces/peer_channel.h"
#include "interfaces/peer_file_transfer.h"
#include "interfaces/peer_handshake.h"
#include "interfaces/peer_stream.h"
#include "long_connection_config.h"
#include "manager/long_cnn_channel_mgr.h"
#include "receiver/file_receiver.h"
#include "reception/app_match.h"
#include "reception/long_cnn_reception.h"
#include "sender/file_sender.h"
#include "smart/smart_channel_object.h"

namespace peerway {

namespace {

// The reception's classes, which the core makes as components.
constexpr CLSID CLSID_CLongCnnAppPassiveStartupExtensionObjectMatch = "{B4848065-AA5E-47A0-AA35-CEDF4F3B48A6}"_guid;
constexpr CLSID CLSID_CLongCnnReception = "{20E552F1-8D06-4F81-9826-8221634BE249}"_guid;

}  // namespace

std::span<const ServedClass> PeerwayClasses() {
  // Three ProgIDs were cut to 39 characters when the classes were first registered; they
  // stay as registered.
  static const ServedClass classes[] = {
      Served<CFileSender>(CLSID_CFileSender, u"CFileSender"),
      Served<CFileReceiver>(CLSID_CFileReceiver, u"CFileReceiver"),
      Served<CLongCnnChannelMgr>(CLSID_CLongCnnChannelMgr, u"CLongCnnChannelMgr"),
      Served<CSmartChannel>(CLSID_CSmartChannel, u"CSmartChannel"),
      {&CLSID_CLongCnnChannelBase, u"CLongCnnChannelBase", nullptr, nullptr,
       u"CLongCnnChannelBase.CLongCnnChannelBa.1"},
      Served<CSmartHandShaker>(CLSID_CSmartHandShaker, u"CSmartHandShaker"),
      Served<CHandShakeMgr>(CLSID_CHandShakeMgr, u"CHandShakeMgr"),
      Served<CLongCnnAppPassiveStartupExtensionObjectMatch>(CLSID_CLongCnnAppPassiveStartupExtensionObjectMatch,
                                                            u"CLongCnnAppPassiveStartupExtensionObjectMatch",
                                                            u"CLongCnnAppPassiveStartupExtensionObj.1"),
      Served<CLongCnnReception>(CLSID_CLongCnnReception, u"CLongCnnReception"),
      {&CLSID_CLongConnection, u"CLongConnection", nullptr},
      Served<CLongConnectionConfig>(CLSID_CLongConnectionConfig, u"CLongConnectionConfig",
                                    u"CLongConnectionConfig.CLongConnection.1"),
      Served<CLongConnectionMgr>(CLSID_CLongConnectionMgr, u"CLongConnectionMgr"),
      Served<CStreamSender>(CLSID_CStreamSender, u"CStreamSender"),
      Served<CStreamReceiver>(CLSID_CStreamReceiver, u"CStreamReceiver"),
  };
  return classes;
}

}  // namespace peerway
