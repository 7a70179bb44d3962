#include "common/timer.h"
#include "im_center_impl.h"
#include "interfaces/auto_upgrade.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_status.h"
#include "interfaces/homedeck_setting.h"
#include "network/net_helper.h"
#include "port/answer_as.h"
#include "port/messages.h"
#include "port/top_level_windows.h"
#include "session_log.h"
#include "session_timings.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace {

LRESULT EventWindowProc(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_UPGRADE_QUIT) {
    ComPtr<IIMCenter> center;
    if (CsCmd::GetService(center.put()) && center) (void)center->Logout(ImLogoutReason::kUpgradeQuit);
    Timings().postQuit();
  }
  return 0;
}

BSTR Copy(const QString& text) { return toBSTR(text); }

}  // namespace

// Stands in for a caller when a status change has to sign in again.
class CIMCenter::StatusChangeSink final
    : public ComObject<CIMCenter::StatusChangeSink, SingleThreadCount, ISinkHelper> {
 public:
  HRESULT OnResult(LONG, IBaseData*) override { return S_OK; }

 private:
  ~StatusChangeSink() = default;
};

// Brings a failure held during a Login or Relogin call back from the message queue.
class CIMCenter::PostSink final : public ComObject<CIMCenter::PostSink, SingleThreadCount, ITimerSink> {
 public:
  explicit PostSink(CIMCenter* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnTimer(UINT id) override {
    if (m_owner) m_owner->OnPosted(id);
    return S_OK;
  }

 private:
  CIMCenter* m_owner;
  ~PostSink() = default;
};

CIMCenter::CIMCenter()
    : m_replyAdapter(CSReplyAdapter<CIMCenter>::create(this, &CIMCenter::OnReply, &CIMCenter::OnTimeOut)),
      m_statusChangeSink(StatusChangeSink::create()),
      m_keepAlive(std::make_unique<CKeepAlive>(this)),
      m_pushSink(CCSReceiverSinkAdapter<CIMCenter>::create(this, &CIMCenter::OnPush)),
      m_postSink(PostSink::create(this)) {}

ITimerSink* CIMCenter::PostTarget() const { return m_postSink.get(); }

CIMCenter::~CIMCenter() {
  m_replyAdapter->Detach();
  m_pushSink->Unbind();
  (void)Timer::CancelPostCall(m_postSink.get(), kHeldFailureCall);
  (void)Timer::CancelPostCall(m_postSink.get(), kSessionClosedCall);
  m_postSink->Detach();
  m_detector.Cancel();
  m_keepAlive.reset();
  if (m_eventWindow) DestroyWindow(m_eventWindow);
}

HRESULT CIMCenter::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CIMCenter::OnStart() {
  if (!FindMessageWindow(kImEventWindowClass)) {
    m_eventWindow = CreateMessageWindow(kImEventWindowClass, EventWindowProc);
    // The upgrade program reaches it from its own process through the instance socket.
    port::PublishTopLevelWindow(m_eventWindow);
  }
  // The upgrade starter learns the window the upgrade program posts its quit order to.
  ComPtr<IAutoUpGrade> upgrade;
  ComPtr<IAutoUpGradeStart> starter;
  if (!CsCmd::GetService(upgrade.put()) || !upgrade || FAILED(upgrade.as(starter)) || !starter) return E_FAIL;
  (void)starter->SetEventWindow(DWORD(reinterpret_cast<std::uintptr_t>(m_eventWindow)));
  return S_OK;
}

HRESULT CIMCenter::OnStop() { return S_OK; }

HRESULT CIMCenter::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return ProvidePushSink(pointId, m_pushSink.get(), provider, E_INVALIDARG);
}

// ---- facts ----

HRESULT CIMCenter::IsLogining(BOOL* logining) {
  if (!logining) return E_POINTER;
  *logining = SigningIn() ? 1 : 0;
  return S_OK;
}

HRESULT CIMCenter::GetUin(DWORD* uin) {
  if (!uin) return E_POINTER;
  *uin = m_dwUin;
  return S_OK;
}

HRESULT CIMCenter::GetNetType(BYTE* netType) {
  if (!netType) return E_POINTER;
  *netType = m_cNetType;
  return S_OK;
}

HRESULT CIMCenter::GetAccount(BSTR* account) {
  if (!account) return E_POINTER;
  *account = Copy(m_bsAccount_Login.isNull() ? u""_s : m_bsAccount_Login);
  return S_OK;
}

HRESULT CIMCenter::GetSessionServerIp(IBaseData** data) {
  if (!data) return E_INVALIDARG;
  *data = nullptr;
  ComPtr<IBaseData> result;
  if (!BaseData::CreateData(result.put())) return E_OUTOFMEMORY;
  result->SetDword(u"@dwSessionServerIp", UtilNetWorkHelper::StringToIP(LastRecord().sessionServer.address));
  *data = result.detach();
  return S_OK;
}

HRESULT CIMCenter::GetLoginData(IBuffer** data) {
  if (!data) return E_INVALIDARG;
  *data = m_spLoginData.GetBuffer();
  if (!*data) return E_OUTOFMEMORY;
  (*data)->AddRef();
  return S_OK;
}

HRESULT CIMCenter::GetStatus(WORD* status) {
  if (!status) return E_POINTER;
  *status = m_wStatus_Login;
  return S_OK;
}

HRESULT CIMCenter::GetTicket(BSTR* ticket) {
  if (!ticket) return E_POINTER;
  const QString last = LastRecord().ticket;
  *ticket = last.isEmpty() ? nullptr : Copy(last);
  return S_OK;
}

HRESULT CIMCenter::GetBalanceServer(BSTR* address, WORD* port) {
  QString text;
  WORD number = 0;
  if (!m_balanceServers.GetBalanceServer(text, number)) return E_NOTFOUND;
  if (address) *address = Copy(text);
  if (port) *port = number;
  return S_OK;
}

HRESULT CIMCenter::GetLoginSuccTimes(LONG* times) {
  if (!times) return E_POINTER;
  *times = m_nLoginSuccTimes;
  return S_OK;
}

WORD CIMCenter::OwnStatus() const {
  WORD status = 255;
  ComPtr<IContactStatusMgr> statuses;
  if (CsCmd::GetService(statuses.put()) && statuses) (void)statuses->GetStatus(m_dwUin, &status);
  return status;
}

bool CIMCenter::IsOnline() const {
  const WORD status = OwnStatus();
  return status != 0 && status != 255;
}

void CIMCenter::SetSelfStatus(WORD status) const {
  ComPtr<IContactStatusMgr> statuses;
  ComPtr<IContactSelfStatus> self;
  if (CsCmd::GetService(statuses.put()) && statuses && SUCCEEDED(statuses.as(self)) && self)
    (void)self->ChangeSelfStatus(status);
}

HRESULT CIMCenter::IsOffline() { return IsOnline() ? S_OK : S_FALSE; }

HRESULT CIMCenter::DumpState(BSTR* text) {
  if (!text) return E_POINTER;
  const SignInRecord record = LastRecord();
  QString state =
      u"m_bsAccount_Login:\t%1\r\nm_dwUin:\t\t%2\r\nm_wStatus_Login:\t%3\r\nm_wSubStatus_Login:\t%4\r\n"
      u"m_bOfflineUse:\t\t%5\r\nm_strBalanceSvrIP:\t%6:%7\r\nm_strSessionSvrIP:\t%8:%9\r\n"_s.arg(
          m_bsAccount_Login, QString::number(m_dwUin), QString::number(m_wStatus_Login),
          QString::number(m_wSubStatus_Login), QString::number(m_bOfflineUse ? 1 : 0), record.balanceServer.address,
          QString::number(record.balanceServer.port), record.sessionServer.address,
          QString::number(record.sessionServer.port));
  state += u"m_strClientIp_Net:\t%1:%2\r\nm_nLoginSuccTimes:\t%3\r\nm_dwServerTime:\t\t%4\r\n"_s.arg(
      m_strClientIp_Net, QString::number(m_wClientPort_Net), QString::number(m_nLoginSuccTimes),
      QString::number(m_dwServerTime));
  state += u"m_listSessionSvrIPDump:\t"_s;
  for (const SessionServerRecord& r : record.orderedServers) state += u"%1:%2 "_s.arg(r.address).arg(r.port);
  state += u"\r\n"_s;
  *text = Copy(state);
  return S_OK;
}
