// Discussion chat: the session of one discussion (sends with command 19 sub-command 5, stores
// and delivers what arrives, waits for pictures) and the manager that keeps one session per
// discussion and takes the discussion message pushes from the group message router.
#pragma once

#include <map>
#include <utility>

#include "core/session_support.h"
#include "interfaces/group_pictures.h"
#include "interfaces/platform_core.h"
#include "interfaces/sessions.h"
#include "kernel/cs_request.h"
#include "kernel/messages/session_access.h"
#include "services/service_source.h"

namespace discuss {

inline constexpr CLSID CLSID_CDiscussSessionMgr = "{9EA1A323-8635-4BE4-BF29-F3C8058DA1FB}"_guid;
inline constexpr CLSID CLSID_CDiscussSession = "{A5150F7F-7538-48E6-8DB4-281CD507E63D}"_guid;
inline constexpr IID IID_IDiscussSession = "{6F183EA9-4FD1-46BF-A799-08D9DBC5FA29}"_guid;

class CDiscussSession final : public ComObject<CDiscussSession, SingleThreadCount, ISession, DispatchStub<IIMObject>> {
 public:
  explicit CDiscussSession(ServiceSource services = kernel::PlatformService);

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT SendMsg(IIMMsgPack* pack, ISendResultSink* sink) override;
  HRESULT RemoveSendSink(ISendResultSink*) override { return E_NOTIMPL; }
  HRESULT SetId(DWORD id) override;
  HRESULT OnRecvMsg(IBaseData* push, DWORD subCommand) override;
  HRESULT OnPicturesReady(IBaseData* message) override;
  // Called by the picture send queue: a failure is told to the record's sink.
  HRESULT SendPrepared(IBaseData* record) override;

  HRESULT OnStart() override { return S_OK; }
  // The session is dropped: sends still waiting hear "not sent".
  HRESULT OnStop() override;

  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);

 private:
  ~CDiscussSession() override;

  HRESULT SendRecord(IBaseData* record);
  void Finish(DWORD sequence, LONG result, IBaseData* data);
  void StoreAndDeliver(IBaseData* message, IIMMsgPack* pack);

  struct Pending {
    ComPtr<IIMMsgPack> pack;
    ComPtr<ISendResultSink> sink;
    sessions::StoredMessage stored;
  };

  DWORD m_id = 0;
  DWORD m_sequence = 0;
  ComPtr<IGroupPicMsgSendMgr> m_sendQueue;
  ComPtr<IGroupPicMsgRecvMgr> m_recvQueue;
  std::map<DWORD, Pending> m_pending;
  std::map<IBaseData*, std::pair<ComPtr<IBaseData>, ComPtr<IIMMsgPack>>> m_waiting;
  ServiceSource m_services;  // where the discussion manager is found
  ComPtr<CSReplyAdapter<CDiscussSession>> m_adapter;
};

class CDiscussSessionMgr final : public ComObject<CDiscussSessionMgr, SingleThreadCount, IDiscussSessionMgr,
                                                  sessionaccess::IDiscussMsgReceiver, DispatchStub<IIMObject>> {
 public:
  explicit CDiscussSessionMgr(ServiceSource services = kernel::PlatformService) : m_services(std::move(services)) {}

  HRESULT GetSession(DWORD discussion, ISession** session) override;
  HRESULT OnDiscussMsg(WORD subCommand, IBaseData* push) override;
  HRESULT GetOrCreateSession(DWORD discussion, BOOL* created, ISession** session) override;
  HRESULT RemoveSession(DWORD discussion) override;

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;

 private:
  ~CDiscussSessionMgr() override = default;

  ServiceSource m_services;  // where the discussion manager is found; the sessions find theirs through it
  std::map<DWORD, ComPtr<CDiscussSession>> m_sessions;
};

}  // namespace discuss
