// The IM centre: the login state machine over commands 1 (balance server), 2 (pre-login) and
// 3 (login), the facts of the session, logout and the session events.
#pragma once

#include <list>
#include <memory>

#include <QString>

#include "balance_servers.h"
#include "interfaces/cs_processor.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/im_center.h"
#include "interfaces/platform_core.h"
#include "keep_alive.h"
#include "kernel/cs_request.h"
#include "kernel/receiver_sink_adapter.h"
#include "net_detector.h"
#include "port/visibility.h"
#include "server_address_lists.h"
#include "session_connection.h"
#include "shared/buffer.h"
#include "shared/owner_sinks.h"
#include "sign_in_attempt.h"
#include "user_stores.h"

class ZV_TEST_API CIMCenter final
    : public ComObject<CIMCenter, SingleThreadCount, DispatchStub<IIMCenter>, DispatchStub<IIMComponent>,
                       IIMPowerEventSink, ISessionConnectionSink, IBalanceServerList>,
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
  // IBalanceServerList
  CBalanceSvrIPMgr& BalanceServers() override { return m_balanceServers; }

  // The kick-off push (sub-command 0xFF03).
  HRESULT OnPush(DWORD subCommand, IBaseData* data, IBuffer* body);
  CKeepAlive& KeepAlive() { return *m_keepAlive; }
  HWND EventWindow() const { return m_eventWindow; }

 private:
  class StatusChangeSink;
  // Counts the Login and Relogin calls running, and posts a failure held by them once the
  // outermost one returns.
  class CallScope;
  using Attempt = std::shared_ptr<SignInAttempt>;

  ~CIMCenter() override;

  // INetStateSink
  void OnKickedOrNetLost(bool netLost, bool kicked, const QString& text) override;
  void OnNetRestored() override;

  // A sign-in runs: the latest attempt has not ended.
  bool SigningIn() const { return m_attempt && m_attempt->IsRunning(); }
  // What the sign-ins so far found out.
  SignInRecord LastRecord() const { return m_attempt ? m_attempt->record : SignInRecord{}; }

  // Sign-in steps, each handed the attempt it works for.
  HRESULT Start(bool force, ISinkHelper* sink);
  HRESULT SendSelectServer(SignInAttempt& attempt);
  void OnSelectServerFailed(SignInAttempt& attempt, const QString& text);
  void OnSelectServerReply(SignInAttempt& attempt, IBaseData* reply);
  void ContinueAfterDetection(SignInAttempt& attempt, const std::vector<SessionServerRecord>& records,
                              const NetDetectResult& best);
  void SendPreLogin(SignInAttempt& attempt);
  void OnPreLoginFailed(SignInAttempt& attempt);
  void OnPreLoginReply(SignInAttempt& attempt, IBaseData* reply);
  void SendLogin(SignInAttempt& attempt);
  void OnLoginReply(SignInAttempt& attempt, IBaseData* reply);
  // The ends of an attempt; each tells it only when the attempt is still running.
  void Succeed(SignInAttempt& attempt);
  void Fail(SignInAttempt& attempt, const SignInFailure& failure);
  void ReportFailure(SignInAttempt& attempt, const SignInFailure& failure);
  // Ends the attempt and stops its detection: false when it had ended already.
  bool EndAttempt(SignInAttempt& attempt);
  // Calls posted to the centre itself, by id.
  static constexpr UINT kHeldFailureCall = 1;
  static constexpr UINT kSessionClosedCall = 2;
  void OnPosted(UINT id);
  // The sink the calls above are posted to.
  ITimerSink* PostTarget() const;
  void OnHeldFailurePosted();
  void CheckClosedSession();
  // "go on" (false) or "quit" (true).
  bool UpgradeAnswer(BYTE flag, const QString& url);
  // Acts on the upgrade order of a balance or pre-login reply: false when the attempt stops here,
  // failing with `quitText` when the client quits for the upgrade.
  bool GoesOnAfterUpgradeOrder(SignInAttempt& attempt, IBaseData* reply, const QString& quitText);
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  // A fresh processor for the attempt's next command; false when NetWork cannot make one.
  bool NewProcessor(SignInAttempt& attempt);
  template <typename Codec>
  HRESULT Send(SignInAttempt& attempt, IBaseData* request);
  void ApplyRetryTimings(IBaseData* request) const;
  BYTE StoredNetType() const;

  bool IsOnline() const;
  WORD OwnStatus() const;
  void SetSelfStatus(WORD status) const;

  HWND m_eventWindow = nullptr;
  LONG m_nLoginSuccTimes = 0;
  bool m_bOfflineUse = false;
  // The account and digest of the last Login; a Relogin signs in with them again.
  CBuffer m_spLoginData;
  QString m_bsAccount_Login;
  WORD m_wStatus_Login = 1;
  WORD m_wSubStatus_Login = 0;
  // The latest sign-in, running or ended.
  Attempt m_attempt;
  ComPtr<CSReplyAdapter<CIMCenter>> m_replyAdapter;
  CBalanceSvrIPMgr m_balanceServers;
  CSessionSvrIPMgr m_sessionServers;
  DWORD m_dwUin = 0;
  BYTE m_cNetType = 0;
  DWORD m_dwServerTime = 0;
  DWORD m_dwLoginFlag = 0;
  CBuffer m_spEncSig;
  QString m_strClientIp_Net;
  WORD m_wClientPort_Net = 0;
  ComPtr<ISinkHelper> m_statusChangeSink;
  std::unique_ptr<CKeepAlive> m_keepAlive;
  ComPtr<CCSReceiverSinkAdapter<CIMCenter>> m_pushSink;
  CNetDetector m_detector;
  UserStores m_userStores;
  int m_callDepth = 0;
  // Brings a failure held during a Login or Relogin call back from the message queue.
  ComPtr<OwnerTimerSink<CIMCenter>> m_postSink;
};
