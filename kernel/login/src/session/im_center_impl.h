// The IM centre: the login state machine over commands 1 (balance server), 2 (pre-login) and
// 3 (login), the facts of the session, logout and the session events.
#pragma once

#include <list>
#include <memory>
#include <optional>

#include <QString>

#include "interfaces/cs_processor.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/im_center.h"
#include "interfaces/platform_core.h"
#include "keep_alive.h"
#include "kernel/cs_request.h"
#include "kernel/receiver_sink_adapter.h"
#include "kernel/sink_lists.h"
#include "net_detector.h"
#include "port/visibility.h"
#include "server_address_lists.h"
#include "session_connection.h"
#include "shared/buffer.h"

class ZV_TEST_API CIMCenter final
    : public ComObject<CIMCenter, SingleThreadCount, DispatchStub<IIMCenter>, DispatchStub<IIMComponent>,
                       IIMPowerEventSink, ISessionConnectionSink>,
      public INetStateSink {
 public:
  CIMCenter();

  // IIMObject is answered by the IIMComponent table, as the component manager expects.
  HRESULT QueryInterface(REFIID riid, void** object) override;

  // IIMCenter
  HRESULT Login(BSTR account, const BYTE* digest, WORD status, WORD subStatus, BOOL offline,
                ISinkHelper* sink) override;
  HRESULT Relogin(ISinkHelper* sink) override;
  HRESULT IsLogining(BOOL* logining) override;
  HRESULT CancelLogin() override;
  HRESULT Logout(WORD reason) override;
  HRESULT ChangeStatus(WORD status) override;
  HRESULT GetUin(DWORD* uin) override;
  HRESULT GetNetType(BYTE* netType) override;
  HRESULT GetAccount(BSTR* account) override;
  HRESULT GetSessionServerIp(IBaseData** data) override;
  HRESULT GetLoginData(IBuffer** data) override;
  HRESULT Reserved1(void*) override { return E_NOTIMPL; }
  HRESULT GetStatus(WORD* status) override;
  HRESULT Reserved2(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved3(void*, void*) override { return E_NOTIMPL; }
  HRESULT Reserved4(void*) override { return E_NOTIMPL; }
  HRESULT DumpState(BSTR* text) override;
  HRESULT GetTicket(BSTR* ticket) override;
  HRESULT GetBalanceServer(BSTR* address, WORD* port) override;
  HRESULT GetLoginSuccTimes(LONG* times) override;
  HRESULT IsOffline() override;

  // IIMComponent
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // IIMPowerEventSink
  HRESULT OnPowerEvent(LONG resume) override;

  // ISessionConnectionSink: a keep-alive at once, which the closed connection cannot carry.
  HRESULT OnSessionClosed() override;

  // The kick-off push (sub-command 0xFF03).
  HRESULT OnPush(DWORD subCommand, IBaseData* data, IBuffer* body);
  CKeepAlive& KeepAlive() { return *m_keepAlive; }
  HWND EventWindow() const { return m_eventWindow; }

 private:
  class StatusChangeSink;
  class PostSink;
  // A failure found while Login or Relogin is still running; it reaches the sinks after the
  // call has returned (the call's own sink joins the list only then).
  struct HeldFailure {
    DWORD code = 0;
    QString text;
    DWORD serverCode = 0xFFFFFF;
  };
  // Counts the Login and Relogin calls running, and posts a failure held by them once the
  // outermost one returns.
  class CallScope;

  ~CIMCenter() override;

  // INetStateSink
  void OnKickedOrNetLost(bool netLost, bool kicked, const QString& text) override;
  void OnNetRestored() override;

  // Sign-in steps.
  HRESULT Start(bool force);
  HRESULT SendSelectServer();
  void OnSelectServerFailed(const QString& text);
  void OnSelectServerReply(IBaseData* reply);
  void ContinueAfterDetection(const std::vector<SessionServerRecord>& records, const NetDetectResult& best);
  void SendPreLogin();
  void OnPreLoginFailed();
  void OnPreLoginReply(IBaseData* reply);
  void SendLogin();
  void OnLoginReply(IBaseData* reply);
  void Succeed();
  void Fail(DWORD code, const QString& text, DWORD serverCode = 0xFFFFFF);
  void ReportFailure(const HeldFailure& failure);
  // Calls posted to the centre itself, by id.
  static constexpr UINT kHeldFailureCall = 1;
  static constexpr UINT kSessionClosedCall = 2;
  void OnPosted(UINT id);
  // The sink the calls above are posted to.
  ITimerSink* PostTarget() const;
  void OnHeldFailurePosted();
  void CheckClosedSession();
  // Stops what the sign-in has in flight: detection, request and processor.
  void DropSignInWork();
  // "go on" (false) or "quit" (true).
  bool UpgradeAnswer(BYTE flag, const QString& url);
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  bool IsCurrent(IBaseData* request) const;
  // A fresh processor for the next command; false when NetWork cannot make one.
  bool NewProcessor();
  HRESULT SendOnProcessor(IBaseData* request, IProtocolParseBase* codec);
  template <typename Codec>
  HRESULT Send(IBaseData* request);
  void ApplyRetryTimings(IBaseData* request) const;
  BYTE StoredNetType() const;

  // Per-user stores, bound anew for every account.
  void BindUserStores();
  void PrepareUserFolders();

  bool IsOnline() const;
  WORD OwnStatus() const;
  void SetSelfStatus(WORD status) const;

  HWND m_eventWindow = nullptr;
  LONG m_nLoginSuccTimes = 0;
  bool m_bLogining = false;
  bool m_bOfflineUse = false;
  CBuffer m_spLoginData;
  QString m_bsAccount_Login;
  WORD m_wStatus_Login = 1;
  WORD m_wSubStatus_Login = 0;
  QString m_strBalanceSvrIP;
  WORD m_wBalanceSvrPort = 0;
  QString m_strSessionSvrIP;
  WORD m_wSessionSvrPort = 0;
  ComPtr<CSReplyAdapter<CIMCenter>> m_replyAdapter;
  ComPtr<IIMCSProcessorForLogin> m_spLoginProcessor;
  ComPtr<IBaseData> m_pendingRequest;
  CBuffer m_bufDynamicCode;
  std::vector<SessionServerRecord> m_listSessionSvrIP;
  std::vector<SessionServerRecord> m_listSessionSvrIPDump;
  CSessionSvrIPMgr m_sessionServers;
  QString m_bsTicket;
  DWORD m_dwUin = 0;
  BYTE m_cNetType = 0;
  DWORD m_dwServerTime = 0;
  DWORD m_dwLoginFlag = 0;
  CBuffer m_spEncSig;
  QString m_strClientIp_Net;
  WORD m_wClientPort_Net = 0;
  ComPtr<ISinkHelper> m_statusChangeSink;
  CCallbackSinkList m_loginSinks;
  std::unique_ptr<CKeepAlive> m_keepAlive;
  ComPtr<CCSReceiverSinkAdapter<CIMCenter>> m_pushSink;
  CNetDetector m_detector;
  DWORD m_boundUin = 0;
  int m_callDepth = 0;
  std::optional<HeldFailure> m_heldFailure;
  ComPtr<PostSink> m_postSink;
};
