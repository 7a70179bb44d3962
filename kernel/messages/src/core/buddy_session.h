// One-to-one chat: the session of one peer (sends with command 9, stores and delivers what
// arrives) and the manager that keeps one session per peer and takes the message pushes.
#pragma once

#include <map>

#include "interfaces/cs_processor.h"
#include "interfaces/platform_core.h"
#include "interfaces/sessions.h"
#include "kernel/receiver_sink_adapter.h"
#include "peer_conversation.h"
#include "services/service_source.h"
#include "sign_in_watch.h"

namespace sessions {

class CBuddySession final
    : public ComObject<CBuddySession, SingleThreadCount, ISession, ICSReplySink, DispatchStub<IIMComponent>> {
 public:
  explicit CBuddySession(ServiceSource services = kernel::PlatformService);

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT SendMsg(IIMMsgPack* pack, ISendResultSink* sink) override;
  HRESULT RemoveSendSink(ISendResultSink* sink) override;
  HRESULT SetId(DWORD) override { return E_NOTIMPL; }
  HRESULT OnRecvMsg(IBaseData*, DWORD) override { return E_NOTIMPL; }
  HRESULT OnPicturesReady(IBaseData*) override { return E_NOTIMPL; }
  HRESULT SendPrepared(IBaseData*) override { return E_NOTIMPL; }

  HRESULT OnReply(IBaseData* reply, IBaseData* request) override;
  HRESULT OnTimeOut(IBaseData* request) override;

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  void SetPeer(DWORD uin) { m_peer = uin; }
  // A decoded message push from the peer.
  HRESULT HandlePush(IBaseData* push);
  // After a sign-in: the messages whose reply did not come go again.
  void ResendUnanswered() { m_conversation.ResendUnanswered(static_cast<ICSReplySink*>(this)); }
  HRESULT OnImageStatus(DWORD peer, IBaseArray* entries);

 private:
  ~CBuddySession() override;

  void Deliver(IIMMsgPack* pack, DWORD time);

  DWORD m_peer = 0;
  ServiceSource m_services;  // where the contacts, the history and the recent contacts are found
  PeerConversation m_conversation;
};

class CBuddySessionMgr final
    : public ComObject<CBuddySessionMgr, SingleThreadCount, IBuddySessionMgr, DispatchStub<IIMComponent>> {
 public:
  explicit CBuddySessionMgr(ServiceSource services = kernel::PlatformService);

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT GetSession(DWORD uin, ISession** session) override;

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  HRESULT OnServerPush(DWORD subCommand, IBaseData* header, IBuffer* body);

 private:
  ~CBuddySessionMgr() override;

  ComPtr<CBuddySession> SessionOf(DWORD uin);

  ServiceSource m_services;  // handed to each session
  std::map<DWORD, ComPtr<CBuddySession>> m_sessions;
  ComPtr<CCSReceiverSinkAdapter<CBuddySessionMgr>> m_pushSink;
  SignInWatch m_signIns;
};

}  // namespace sessions
