// Kernel's IM centre as tests watch it: the facts of the signed-in session are set by the test;
// sign-in, re-login, status changes and sign-out are recorded (each with an optional hook
// that runs after it is recorded) and answer what the test sets; every other operation
// answers E_NOTIMPL. A test core can serve it as a component.
#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "interfaces/callback_sinks.h"
#include "port/bstr.h"
#include "shared/buffer.h"
#include "testing/stubs/im_center_stubs.h"
#include "testing/stubs/served_component.h"

namespace testing_stubs {

class FakeImCenter final : public ComObject<FakeImCenter, SingleThreadCount, IMCenterStub, ServedComponent> {
 public:
  struct Login {
    QString account;
    QByteArray digest;  // empty for a null digest
    WORD status = 0;
    WORD subStatus = 0;
    BOOL offline = 0;
    ComPtr<ISinkHelper> sink;
  };

  // The session's facts.
  DWORD uin = 0;
  QString account;
  QString ticket;     // the service ticket of the media servers
  QByteArray digest;  // the login data
  WORD status = 0;
  BYTE netType = 1;
  QString balanceAddress = QStringLiteral("127.0.0.1");
  WORD balancePort = 0;  // 0: GetBalanceServer fails
  LONG loginTimes = 1;
  HRESULT offlineAnswer = S_FALSE;  // IsOffline (S_OK: the own status is online)

  std::vector<Login> logins;
  HRESULT loginAnswer = S_OK;
  ComPtr<ISinkHelper> reloginSink;  // the latest
  std::vector<WORD> statusChanges;
  HRESULT changeAnswer = S_OK;
  std::vector<WORD> logouts;  // their reasons
  HRESULT logoutAnswer = S_OK;
  std::function<void()> onRelogin;
  std::function<void(WORD)> onChangeStatus;
  std::function<void(WORD)> onLogout;

  // Kernel's answer to the latest sign-in.
  HRESULT answerLastLogin(LONG code, IBaseData* data) {
    return logins.empty() ? E_FAIL : logins.back().sink->OnResult(code, data);
  }

  HRESULT Login(BSTR name, const BYTE* key, WORD state, WORD subState, BOOL offline, ISinkHelper* sink) override {
    logins.push_back({ToQString(name, true), key ? QByteArray(reinterpret_cast<const char*>(key), 16) : QByteArray(),
                      state, subState, offline, ComPtr<ISinkHelper>(sink)});
    return loginAnswer;
  }
  HRESULT Relogin(ISinkHelper* sink) override {
    reloginSink = ComPtr<ISinkHelper>(sink);
    if (onRelogin) onRelogin();
    return S_OK;
  }
  HRESULT ChangeStatus(WORD next) override {
    statusChanges.push_back(next);
    if (onChangeStatus) onChangeStatus(next);
    return changeAnswer;
  }
  HRESULT Logout(WORD reason) override {
    logouts.push_back(reason);
    if (onLogout) onLogout(reason);
    return logoutAnswer;
  }
  HRESULT GetUin(DWORD* out) override {
    if (!out) return E_POINTER;
    *out = uin;
    return S_OK;
  }
  HRESULT GetNetType(BYTE* out) override {
    if (!out) return E_POINTER;
    *out = netType;
    return S_OK;
  }
  HRESULT GetAccount(BSTR* out) override {
    *out = ToBstr(account);
    return S_OK;
  }
  HRESULT GetTicket(BSTR* out) override {
    if (!out) return E_POINTER;
    *out = ToBstr(ticket);
    return S_OK;
  }
  HRESULT GetLoginData(IBuffer** out) override {
    CBuffer holder(digest.constData(), DWORD(digest.size()));
    *out = holder.GetBuffer();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT GetStatus(WORD* out) override {
    *out = status;
    return S_OK;
  }
  HRESULT GetBalanceServer(BSTR* address, WORD* port) override {
    if (balancePort == 0) return E_FAIL;
    if (address) *address = ToBstr(balanceAddress);
    if (port) *port = balancePort;
    return S_OK;
  }
  HRESULT GetLoginSuccTimes(LONG* times) override {
    *times = loginTimes;
    return S_OK;
  }
  HRESULT IsOffline() override { return offlineAnswer; }

 private:
  ~FakeImCenter() = default;
};

}  // namespace testing_stubs
