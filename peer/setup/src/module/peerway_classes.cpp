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
// Clients and registry entries find the class by this value, so changing it would cut off those
// that already hold the old one. It is private to this source file, while the identifiers of the
// file, channel and stream classes come from the interface headers. At namespace scope it lives as
// long as the module, so a table entry may refer to it at any time.
constexpr CLSID CLSID_CLongCnnReception = "{20E552F1-8D06-4F81-9826-8221634BE249}"_guid;

}  // namespace

// The span looks into a static array that is built on the first call and lasts until the module
// goes, so callers may keep it and have nothing to free. Each creatable class is tied to the same
// g_moduleLock. The channel base and the long connection have null creators. The shortened ProgIDs
// lose letters before the version suffix, which stays whole:
// CLongCnnChannelBase.CLongCnnChannelBase.1 would have 41 characters, so two go from the second
// name to make 39. Spelling one out in full would register a different name from the one clients
// look up.
std::span<const ComModule::ServedClass> PeerwayClasses() {
  // Three ProgIDs were cut to 39 characters when the classes were first registered; they
  // stay as registered.
  static const ComModule::ServedClass classes[] = {
      ComModule::AggregableClass<CFileSender, g_moduleLock>(CLSID_CFileSender, u"CFileSender"),
      ComModule::AggregableClass<CFileReceiver, g_moduleLock>(CLSID_CFileReceiver, u"CFileReceiver"),
      ComModule::AggregableClass<CLongCnnChannelMgr, g_moduleLock>(CLSID_CLongCnnChannelMgr, u"CLongCnnChannelMgr"),
      ComModule::AggregableClass<CSmartChannel, g_moduleLock>(CLSID_CSmartChannel, u"CSmartChannel"),
      {&CLSID_CLongCnnChannelBase, u"CLongCnnChannelBase", nullptr, nullptr,
       u"CLongCnnChannelBase.CLongCnnChannelBa.1"},
      ComModule::AggregableClass<CSmartHandShaker, g_moduleLock>(CLSID_CSmartHandShaker, u"CSmartHandShaker"),
      ComModule::AggregableClass<CHandShakeMgr, g_moduleLock>(CLSID_CHandShakeMgr, u"CHandShakeMgr"),
      ComModule::AggregableClass<CLongCnnAppPassiveStartupExtensionObjectMatch, g_moduleLock>(
          CLSID_CLongCnnAppPassiveStartupExtensionObjectMatch, u"CLongCnnAppPassiveStartupExtensionObjectMatch",
          u"CLongCnnAppPassiveStartupExtensionObj.1"),
      ComModule::AggregableClass<CLongCnnReception, g_moduleLock>(CLSID_CLongCnnReception, u"CLongCnnReception"),
      {&CLSID_CLongConnection, u"CLongConnection", nullptr},
      ComModule::AggregableClass<CLongConnectionConfig, g_moduleLock>(
          CLSID_CLongConnectionConfig, u"CLongConnectionConfig", u"CLongConnectionConfig.CLongConnection.1"),
      ComModule::AggregableClass<CLongConnectionMgr, g_moduleLock>(CLSID_CLongConnectionMgr, u"CLongConnectionMgr"),
      ComModule::AggregableClass<CStreamSender, g_moduleLock>(CLSID_CStreamSender, u"CStreamSender"),
      ComModule::AggregableClass<CStreamReceiver, g_moduleLock>(CLSID_CStreamReceiver, u"CStreamReceiver"),
  };
  return classes;
}

}  // namespace peerway
