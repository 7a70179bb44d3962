// Temporary sessions: one-to-one chats with users reached through a shared group or
// discussion (the root), sent with command 10; the manager keeps them per user, re-roots or
// drops them when the user leaves a group or discussion, and takes the pushes.
#pragma once

#include <vector>

#include "interfaces/cs_processor.h"
#include "interfaces/platform_core.h"
#include "interfaces/sessions.h"
#include "kernel/receiver_sink_adapter.h"
#include "peer_conversation.h"
#include "peer_lookups.h"
#include "services/service_source.h"
#include "sign_in_watch.h"

struct IIMInfoAspect;

namespace sessions {

class CTempSessionMgr;

struct TempSessionInfo {
  DWORD peer = 0;
  DWORD root = 0;
  BYTE type = TempSessionType::kNone;
};

class CTempSession final
    : public ComObject<CTempSession, SingleThreadCount, DispatchStub<IIMComponent>, ICSReplySink, ITempSession> {
 public:
  CTempSession(ServiceSource services, CTempSessionMgr* manager);

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request) override;
  HRESULT OnTimeOut(IBaseData* request) override;

  HRESULT GetSessionInfo(IBaseData** info) override;
  HRESULT Reserved2() override { return E_NOTIMPL; }
  HRESULT GetSessionState(LONG* state) override;
  HRESULT SendMsg(IIMMsgPack* pack, DWORD reserved, ISendResultSink* sink) override;
  HRESULT RemoveSendSink(ISendResultSink* sink) override;
  HRESULT Reserved6() override { return E_NOTIMPL; }

  const TempSessionInfo& Info() const { return m_info; }
  // Takes the keys of the information that it holds with their types and validates;
  // the validity.
  bool TakeInfo(IBaseData* info);
  // Checks the root against the groups and discussions shared with the peer, re-roots or
  // invalidates the session; the validity.
  bool Validate();
  HRESULT HandlePush(IBaseData* push);
  HRESULT OnImageStatus(DWORD peer, IBaseArray* entries);
  void DetachManager() { m_manager = nullptr; }
  // After a sign-in: the messages whose reply did not come go again.
  void ResendUnanswered() { m_conversation.ResendUnanswered(static_cast<ICSReplySink*>(this)); }

 private:
  ~CTempSession() override;

  void TellChanged();
  void Store();

  ServiceSource m_services;  // where the contacts, groups, discussions and the history are found
  CTempSessionMgr* m_manager;
  TempSessionInfo m_info;
  PeerConversation m_conversation;
};

class CTempSessionMgr;

// The group and discussion event sinks of the manager.
class CTempGroupEvents final
    : public ComObject<CTempGroupEvents, SingleThreadCount, IGroupEventSink, IDiscussEventSink> {
 public:
  explicit CTempGroupEvents(CTempSessionMgr* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t extra) override;
  HRESULT OnGroupSysMsgEvent(LONG, DWORD, IBaseData*) override { return S_OK; }
  HRESULT OnGroupMessages(DWORD, IBaseArray*) override { return S_OK; }
  HRESULT OnDiscussEvent(LONG event, DWORD discussion, IUnknown* data) override;
  HRESULT OnDiscussOther(LONG, DWORD, IUnknown*) override { return S_OK; }
  HRESULT OnDiscussMessages(DWORD, IBaseArray*) override { return S_OK; }

 private:
  CTempSessionMgr* m_owner;
  ~CTempGroupEvents() = default;
};

class CTempSessionMgr final
    : public ComObject<CTempSessionMgr, SingleThreadCount, DispatchStub<IIMComponent>, ITempSessionMgr> {
 public:
  explicit CTempSessionMgr(ServiceSource services = kernel::PlatformService);

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  HRESULT GetSession(IBaseData* info, ITempSession** session) override;
  HRESULT SetRefuseMsg(DWORD refuse) override;
  HRESULT GetRefuseMsg(DWORD* refuse) override;

  HRESULT OnServerPush(DWORD subCommand, IBaseData* header, IBuffer* body);
  // Validates again every session of the type rooted at the number.
  void Revalidate(BYTE type, DWORD root);

  // The session store (one record per peer).
  ComPtr<IBaseData> StoredInfo(DWORD peer);
  void StoreInfo(const TempSessionInfo& info);
  void RemoveInfo(DWORD peer);

 private:
  ~CTempSessionMgr() override;

  // The session for the information (made when valid), or null.
  ComPtr<CTempSession> SessionFor(IBaseData* info);
  bool OpenStore();

  std::vector<ComPtr<CTempSession>> m_sessions;
  DWORD m_refuse = 0;
  ComPtr<IIMInfoAspect> m_store;
  ServiceSource m_services;
  ComPtr<CCSReceiverSinkAdapter<CTempSessionMgr>> m_pushSink;
  ComPtr<CTempGroupEvents> m_events;
  SignInWatch m_signIns;
};

}  // namespace sessions
