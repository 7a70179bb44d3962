// One member of a lecture room in tests: its video client, push manager and video service,
// and the services they find, served by the test over a test core.
#pragma once

#include <QString>

#include "client/video_center.h"
#include "interfaces/cs_processor.h"
#include "interfaces/fauxcam.h"
#include "interfaces/im_center.h"
#include "port/bstr.h"
#include "push/video_push_data_mgr.h"
#include "testing/core/network_components.h"
#include "testing/media/fake_media_server.h"
#include "testing/stubs/fake_im_center.h"

namespace fauxcam_testing {

inline constexpr DWORD kRoom = 7;
inline constexpr DWORD kSubRoom = 9;

// `Fauxcam` is made with the member's services when it takes them.
template <typename Fauxcam>
struct RoomMember {
  // Keeps a reference to the core, which must outlive the member. Uin 5001 gets "ticket-5001",
  // which the fake server has to be told before a login.
  RoomMember(const testing_core::TestCore& core, DWORD uin) : core(core), uin(uin) {
    imCenter->ticket = QStringLiteral("ticket-%1").arg(uin);
  }
  // Disconnects while all members still exist, since the client looks up its services through this
  // object.
  ~RoomMember() { (void)center->DisConnect(); }

  ServiceSource Services() {
    // The source captures `this`, so the member has to stay at its address as long as its
    // components live.
    return [this](REFIID riid, void** out) { return Serve(riid, out); };
  }
  HRESULT Serve(REFIID riid, void** out) {
    if (riid == uuidof<IIMConnectionMgr>()) {
      // Read at each lookup, so a test can withdraw the network in mid-run; interfaces handed out
      // earlier stay valid.
      if (!networkServed) return E_NOINTERFACE;
      const ComPtr<IIMConnectionMgr> connections = core.service<IIMConnectionMgr>();
      return connections ? connections->QueryInterface(riid, out) : E_NOINTERFACE;
    }
    if (riid == uuidof<IIMCenter>()) return imCenter->QueryInterface(riid, out);
    if (riid == uuidof<fauxcam::IVideoPushDataMgr>()) return pushes->QueryInterface(riid, out);
    if (riid == uuidof<IVideoCenter>()) return center->QueryInterface(riid, out);
    if (riid == uuidof<IFauxcamMgr>()) return fauxcam->QueryInterface(riid, out);
    if (extra) return extra(riid, out);
    return E_NOINTERFACE;
  }
  HRESULT Connect(const testing_media::FakeMediaServer& server) {
    (void)center->SetSrvInfo(BStr(u"127.0.0.1").get(), server.port(), kRoom, kSubRoom, uin);
    return center->ConnectToSrv(BStr(u"127.0.0.1").get(), server.port(), kRoom, kSubRoom, kConnectTcp);
  }
  HRESULT Push(const QByteArray& image) {
    return center->PushImage(reinterpret_cast<const BYTE*>(image.constData()), DWORD(image.size()));
  }

  const testing_core::TestCore& core;
  DWORD uin;
  bool networkServed = true;
  // Further services of the member, asked last.
  ServiceSource extra;
  ComPtr<testing_stubs::FakeImCenter> imCenter = testing_stubs::FakeImCenter::Make();
  // Components are made in the order declared here, so a constructor must not ask for a service
  // that is declared further down. A `Fauxcam` that cannot be built from a ServiceSource is made
  // without one.
  ComPtr<Fauxcam> fauxcam = [&] {
    if constexpr (requires(ServiceSource source) { new Fauxcam(source); })
      return Fauxcam::Make(Services());
    else
      return Fauxcam::Make();
  }();
  ComPtr<fauxcam::CVideoPushDataMgr> pushes = fauxcam::CVideoPushDataMgr::Make(Services());
  ComPtr<fauxcam::CVideoCenter> center = fauxcam::CVideoCenter::Make(Services());
};

}  // namespace fauxcam_testing
