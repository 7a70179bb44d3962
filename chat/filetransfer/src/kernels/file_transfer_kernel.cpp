/*
 * Keeps the sends and receives with one peer in two maps keyed by cookie and passes each call to
 * the kernel found there. Starting a send or accepting a file first takes a delay from a burst
 * counter and hands it to the kernel. The tick reads the kernels' run states to drop ended
 * entries, to connect a waiting send and to arm or disarm one connection timer shared by all
 * transfers with the peer. Cancelling only tells the kernel to stop, so its entry stays in the map
 * until a tick finds it ended.
 */
#include "kernels/file_transfer_kernel.h"

#include <algorithm>

#include "common/timer.h"
#include "interfaces/peer_file_transfer.h"
#include "kernels/file_receiver_kernel.h"
#include "kernels/file_sender_kernel.h"
#include "shared/module_log.h"

namespace talkpane {

namespace {

constexpr UINT kTickTimer = 1;
constexpr UINT kTimeOutTimer = 2;
constexpr UINT kTickMs = 1000;
constexpr UINT kTimeOutMs = 60000;
constexpr size_t kActiveLimit = 5;
constexpr DWORD kDelayStepMs = 10;
constexpr DWORD kStepsPerSecond = 1000;

// A paused transfer still counts as connected, so pausing frees no slot and does not bring the
// connection time-out back.
bool Connected(int state) { return state == TransferRunState::kTransfer || state == TransferRunState::kPause; }

}  // namespace

// m_second is the second being filled and may run ahead of the clock. With 1000 ms per second
// ahead, calls in one second give 0, 10, 20 and so on up to 1000; that last one moves m_second on
// by one, and the next call gives 10 + 1000 * 1 = 1010.
DWORD BurstDelay::Next(INT64 now) {
  if (now > m_second) {
    m_second = now;
    m_step = 0;
    return 0;
  }
  m_step += kDelayStepMs;
  // The branch above returns whenever now is past m_second, so this difference is never negative
  // and the cast to an unsigned type holds.
  DWORD delay = m_step + m_msPerSecond * DWORD(m_second - now);
  if (m_step >= kStepsPerSecond) {
    ++m_second;
    m_step = 0;
  }
  if (m_cap != 0) delay = std::min(delay, m_cap);
  return delay;
}

CFileTransferKernel::CFileTransferKernel(const TransferEnvironment& environment, DWORD uin)
    : m_env(environment), m_uin(uin) {
  m_timer->onTimer = [this](UINT id) {
    if (id == kTickTimer) OnTick();
    if (id == kTimeOutTimer) OnConnectTimeOut();
  };
  (void)Timer::SetTimer(kTickMs, m_timer.get(), kTickTimer);
}

CFileTransferKernel::~CFileTransferKernel() {
  (void)Timer::KillTimer(m_timer.get(), 0);
  // The callback holds a bare this, and the forwarder is reference-counted and may outlive the
  // kernel, so the callback has to go first.
  m_timer->onTimer = nullptr;
  m_receivers.clear();
  m_senders.clear();
}

template <typename... Args>
void CFileTransferKernel::Log(const char16_t* format, Args... args) const {
  ModuleLog::Write(u"-", 0, u"--", 2, u"CFileTransferKernel", format, args...);
}

HRESULT CFileTransferKernel::StartSend(DWORD cookie, const QString& path, const GUID& app, int* result) {
  const QString lower = path.toLower();
  // Paths are compared without regard to case. Ended senders are skipped because they stay in the
  // map until the next tick, and the same file may be offered again before that.
  for (const auto& [key, sender] : m_senders) {
    if (!sender->Ended() && sender->Path().toLower() == lower) {
      if (result) *result = TransferResultCode::kSameFile;
      return E_FAIL;
    }
  }
  // Counts map entries whatever their state, before the new one is added: with five present, the
  // sixth send is a manual one and waits for OnTick to connect it.
  const bool manualConnect = m_senders.size() + m_receivers.size() >= kActiveLimit;
  auto sender = std::make_unique<CFileSenderKernel>(m_env, m_uin, cookie);
  // Without a clock the time is 0, which never passes the counter's starting second, so even the
  // first delay is then 10 ms.
  const DWORD delay = m_sendDelay.Next(m_env.nowSeconds ? m_env.nowSeconds() : 0);
  if (!sender->Start(path, result, manualConnect, delay, app)) return E_FAIL;
  // The sender enters the map only once Start has succeeded, so FindSender does not find it while
  // Start runs.
  m_senders[cookie] = std::move(sender);
  return S_OK;
}

HRESULT CFileTransferKernel::StartReceive(DWORD cookie, IBaseData* request, ILongConnection* connection) {
  if (!connection || !request || m_receivers.contains(cookie)) return E_INVALIDARG;
  // Unlike a sender, the receiver is in the map before it handles the request, so FindReceiver
  // already finds it during OnRequest. A refused request takes it out again.
  auto& receiver = m_receivers[cookie] = std::make_unique<CFileReceiverKernel>(m_env, cookie);
  if (receiver->OnRequest(connection, request)) return S_OK;
  m_receivers.erase(cookie);
  return E_FAIL;
}

HRESULT CFileTransferKernel::Accept(DWORD cookie, const QString& folder, const QString& fullPath, int* result,
                                    BSTR* savedPath) {
  CFileReceiverKernel* receiver = FindReceiver(cookie);
  if (!receiver) return E_INVALIDARG;
  const DWORD delay = m_acceptDelay.Next(m_env.nowSeconds ? m_env.nowSeconds() : 0);
  return receiver->Accept(folder, fullPath, result, delay, savedPath) ? S_OK : E_FAIL;
}

HRESULT CFileTransferKernel::Cancel(DWORD cookie) {
  if (CFileSenderKernel* sender = FindSender(cookie)) {
    sender->Cancel();
    return S_OK;
  }
  if (CFileReceiverKernel* receiver = FindReceiver(cookie)) {
    receiver->Cancel();
    return S_OK;
  }
  Log(u"Cancel dwFileCookie[%u],not find Sender and Receiver", cookie);
  return E_INVALIDARG;
}

// Mode 0 pauses and 1 resumes; another value changes nothing. The result is S_OK for a known
// cookie, even while there is no object moving the bytes yet.
HRESULT CFileTransferKernel::SetPause(DWORD cookie, int mode) {
  if (CFileSenderKernel* sender = FindSender(cookie)) {
    if (IFileSender* mover = sender->Sender()) {
      if (mode == 0) (void)mover->Pause();
      if (mode == 1) (void)mover->Resume();
    }
    return S_OK;
  }
  if (CFileReceiverKernel* receiver = FindReceiver(cookie)) {
    if (IFileReceiver* mover = receiver->Receiver()) {
      // The run state follows only a call that succeeded, so a failed pause leaves the transfer
      // counted as it was.
      if (mode == 0 && SUCCEEDED(mover->Pause())) receiver->SetRunState(TransferRunState::kPause);
      if (mode == 1 && SUCCEEDED(mover->Resume())) receiver->SetRunState(TransferRunState::kTransfer);
    }
    return S_OK;
  }
  return E_INVALIDARG;
}

void CFileTransferKernel::ReportAll() {
  for (const auto& [cookie, receiver] : m_receivers) receiver->Report();
  for (const auto& [cookie, sender] : m_senders) sender->Report();
}

CFileSenderKernel* CFileTransferKernel::FindSender(DWORD cookie) const {
  const auto found = m_senders.find(cookie);
  return found == m_senders.end() ? nullptr : found->second.get();
}

CFileReceiverKernel* CFileTransferKernel::FindReceiver(DWORD cookie) const {
  const auto found = m_receivers.find(cookie);
  return found == m_receivers.end() ? nullptr : found->second.get();
}

bool CFileTransferKernel::AnyConnected() const {
  return std::ranges::any_of(m_receivers, [](const auto& entry) { return Connected(entry.second->RunState()); }) ||
         std::ranges::any_of(m_senders, [](const auto& entry) { return Connected(entry.second->RunState()); });
}

bool CFileTransferKernel::AnyConnecting() const {
  const auto connecting = [](const auto& entry) { return entry.second->RunState() == TransferRunState::kConnecting; };
  return std::ranges::any_of(m_receivers, connecting) || std::ranges::any_of(m_senders, connecting);
}

int CFileTransferKernel::ActiveCount() const {
  const auto count =
      std::ranges::count_if(m_receivers, [](const auto& entry) { return Connected(entry.second->RunState()); }) +
      std::ranges::count_if(m_senders, [](const auto& entry) {
        // Connecting senders take a slot as well; otherwise a tick could start more waiting sends
        // while earlier ones are still connecting. Receivers count only once connected.
        return Connected(entry.second->RunState()) || entry.second->RunState() == TransferRunState::kConnecting;
      });
  return int(count);
}

void CFileTransferKernel::DisarmTimeOut(const char16_t* line) {
  Log(u"%s", line);
  (void)Timer::KillTimer(m_timer.get(), kTimeOutTimer);
  m_timeOutArmed = false;
}

void CFileTransferKernel::OnTick() {
  // Removal comes first so that the counts and state checks below see only live transfers.
  std::erase_if(m_receivers, [](const auto& entry) { return entry.second->Ended(); });
  std::erase_if(m_senders, [](const auto& entry) { return entry.second->Ended(); });

  if (ActiveCount() < int(kActiveLimit)) {
    // At most one waiting send starts per tick, the one with the lowest cookie, as the map is
    // ordered. With three active and two waiting, the second waits for a later tick.
    const auto waiting = std::ranges::find_if(
        m_senders, [](const auto& entry) { return entry.second->RunState() == TransferRunState::kBeAccepted; });
    if (waiting != m_senders.end()) waiting->second->Connect();
  }

  if (AnyConnected()) {
    if (m_timeOutArmed) DisarmTimeOut(u"有连接成功通道,关闭连接超时定时器");
  } else if (AnyConnecting()) {
    // The flag keeps the running timer from being set again on each tick, which would push its end
    // back every second so that it never fired.
    if (!m_timeOutArmed) {
      Log(u"启动连接超时定时器,TimeOut[%u]", kTimeOutMs);
      (void)Timer::SetOnceTimer(kTimeOutMs, m_timer.get(), kTimeOutTimer);
      m_timeOutArmed = true;
    }
  } else if (m_timeOutArmed) {
    DisarmTimeOut(u"没有任何连接,关闭连接超时定时器");
  }
}

void CFileTransferKernel::OnConnectTimeOut() {
  // States may have changed since the last tick, so they are checked again before anything is
  // timed out.
  if (AnyConnected()) {
    DisarmTimeOut(u"连接超时定时到,有连接成功通道,关闭连接超时定时器");
    return;
  }
  if (!AnyConnecting()) {
    DisarmTimeOut(u"连接超时定时到,没有任何连接,关闭连接超时定时器");
    return;
  }
  // Disarming first clears the flag, so a later tick can arm the timer for new attempts. Only
  // connecting transfers are timed out below; sends still waiting for a slot are left alone.
  DisarmTimeOut(u"连接超时定时到,有连接但没有成功,超时所有收发业务");
  for (const auto& [cookie, receiver] : m_receivers)
    if (receiver->RunState() == TransferRunState::kConnecting) receiver->ConnectionTimedOut();
  for (const auto& [cookie, sender] : m_senders)
    if (sender->RunState() == TransferRunState::kConnecting) sender->ConnectionTimedOut();
}

}  // namespace talkpane
