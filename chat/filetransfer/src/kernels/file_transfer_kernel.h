// All transfers between the local user and one peer: the send and receive kernels by cookie,
// the spacing of request and acceptance bursts, and a one-second tick that removes ended
// transfers, lets waiting manual connections start while fewer than five are active and
// times out connection attempts after 60 seconds.
#pragma once

#include <map>
#include <memory>

#include <QString>

#include "kernels/transfer_environment.h"
#include "kernels/transfer_sinks.h"
#include "port/bstr.h"

struct IBaseData;

namespace talkpane {

class CFileReceiverKernel;
class CFileSenderKernel;

// The delay of the next request in a burst: 0 for the first of a second, then 10 ms more for
// each one, counting the seconds already used up ahead at `msPerSecondAhead`.
class ZV_TEST_API BurstDelay {
 public:
  BurstDelay(DWORD msPerSecondAhead, DWORD cap) : m_msPerSecond(msPerSecondAhead), m_cap(cap) {}
  DWORD Next(INT64 now);

 private:
  const DWORD m_msPerSecond;
  const DWORD m_cap;  // 0: none
  INT64 m_second = 0;
  DWORD m_step = 0;
};

class ZV_TEST_API CFileTransferKernel {
 public:
  CFileTransferKernel(const TransferEnvironment& environment, DWORD uin);
  ~CFileTransferKernel();
  CFileTransferKernel(const CFileTransferKernel&) = delete;
  CFileTransferKernel& operator=(const CFileTransferKernel&) = delete;

  HRESULT StartSend(DWORD cookie, const QString& path, const GUID& app, int* result);
  HRESULT StartReceive(DWORD cookie, IBaseData* request, ILongConnection* connection);
  HRESULT Accept(DWORD cookie, const QString& folder, const QString& fullPath, int* result, BSTR* savedPath);
  HRESULT Cancel(DWORD cookie);
  HRESULT SetPause(DWORD cookie, int mode);
  void ReportAll();
  CFileSenderKernel* FindSender(DWORD cookie) const;
  CFileReceiverKernel* FindReceiver(DWORD cookie) const;

 private:
  void OnTick();
  void OnConnectTimeOut();
  bool AnyConnected() const;
  bool AnyConnecting() const;
  int ActiveCount() const;
  void DisarmTimeOut(const char16_t* line);
  template <typename... Args>
  void Log(const char16_t* format, Args... args) const;

  const TransferEnvironment& m_env;
  const DWORD m_uin;
  std::map<DWORD, std::unique_ptr<CFileSenderKernel>> m_senders;
  std::map<DWORD, std::unique_ptr<CFileReceiverKernel>> m_receivers;
  ComPtr<TimerForwarder> m_timer = TimerForwarder::Make();
  bool m_timeOutArmed = false;
  BurstDelay m_sendDelay{1000, 10000};
  BurstDelay m_acceptDelay{60, 0};
};

}  // namespace talkpane
