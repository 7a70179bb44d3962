// The one-to-one picture transfer component: sessions hand it the pictures of sent and
// received messages; it keeps one PeerTasks per peer, answers peers' connection requests
// and forgets everything when the user goes offline.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "c2cpic/c2c_tasks.h"
#include "interfaces/contact_status.h"
#include "interfaces/long_connection.h"
#include "interfaces/platform_core.h"
#include "interfaces/sessions.h"
#include "port/visibility.h"

namespace c2cpic {

inline constexpr CLSID CLSID_CC2CImageTransferMgr = "{676F0076-C32E-4411-A6A7-C8AD8BFB6B94}"_guid;

class ZV_TEST_API CC2CImageTransferMgr final
    : public ComObject<CC2CImageTransferMgr, SingleThreadCount, IC2CImageTransferMgr, ILongCnnRequestHandler,
                       DispatchStub<IIMComponent>> {
 public:
  CC2CImageTransferMgr();

  // Where new peers' transfers reach connections, files and status sinks.
  void SetEnvironment(std::shared_ptr<C2CEnvironment> environment) { m_environment = std::move(environment); }

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT ReceiveImages(DWORD peer, IIMMsgPack* pack, DWORD time, IBaseArray* guids, BOOL* allPictures,
                        BOOL* refused) override;
  HRESULT SendImages(DWORD peer, IIMMsgPack* pack) override;

  HRESULT OnLongCnnRequest(const GUID* app, DWORD session, DWORD initiator, IBaseData* request) override;

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // Own status changes: offline drops everything, invisible forgets the addressed peers.
  HRESULT OnOwnStatus(LONG event, DWORD uin, IBaseData* record);

 private:
  ~CC2CImageTransferMgr() override;

  PeerTasks* TasksFor(DWORD peer);

  std::shared_ptr<C2CEnvironment> m_environment;
  std::map<DWORD, std::unique_ptr<PeerTasks>> m_peers;
  std::set<DWORD> m_addressed;
  ComPtr<IContactIMStatusEvt> m_statusSink;
};

}  // namespace c2cpic
