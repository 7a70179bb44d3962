// The reception of a peer's long-connection requests (push 0xff11): takes the request over
// with a smart handshaker, lets through only senders this user may hear from, parks the
// request with the long-connection manager and offers it to the applications registered for
// its application GUID. A request that no application adopts while it is offered is ignored;
// nothing is sent to the requester.
#pragma once

#include <map>

#include "helpers/peer_identity.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/platform_core.h"

struct ISmartHandShaker;
struct ISmartHandShakerSink;

class ZV_TEST_API CLongCnnReception : public ComObject<CLongCnnReception, SingleThreadCount, ICSReceiverSink,
                                                       DispatchStub<IIMComponent>, ClassInfoStub> {
 public:
  // ICSReceiverSink: E_INVALIDARG for any push but 0xff11.
  HRESULT OnReceive(DWORD subCommand, IBaseData* header, IBuffer* body) override;
  // IIMComponent
  HRESULT QueryInterface(REFIID riid, void** object) override;
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  // Hands out the reception itself for ICSReceiverSink; E_FAIL for any other point.
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

 protected:
  CLongCnnReception();
  explicit CLongCnnReception(ServiceSource services);
  ~CLongCnnReception() override;

 private:
  friend class ComObject<CLongCnnReception, SingleThreadCount, ICSReceiverSink, DispatchStub<IIMComponent>,
                         ClassInfoStub>;

  struct OfferedRequest {
    DWORD requesterUin = 0;
    GUID application{};
    ComPtr<ISmartHandShaker> handShaker;
    DWORD flags = 0;
  };

  // Buddies and one-way buddies; others only through a temporary session that admits the
  // application.
  [[nodiscard]] bool MayAsk(DWORD requesterUin, const GUID& application, DWORD sessionId) const;
  [[nodiscard]] HRESULT Offer(ISmartHandShaker* handShaker, IBaseData* request, IBaseData* context,
                              const GUID& application, DWORD sessionId, DWORD requesterUin);

  ServiceSource m_services;
  ComPtr<ISmartHandShakerSink> m_handShakeSink;
  // The requests being offered; an entry lives only while its push is handled.
  std::map<DWORD, OfferedRequest> m_offered;
};
