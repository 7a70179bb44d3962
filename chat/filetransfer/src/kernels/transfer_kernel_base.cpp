/*
 * Runs what surrounds a single transfer: its connection and sink, its one-shot timers, its events,
 * and two of the ways it can end. Both endings log first and then call the virtual Complete,
 * through which the derived kernel settles the result.
 */
#include "kernels/transfer_kernel_base.h"

#include "common/timer.h"
#include "interfaces/long_connection_config.h"
#include "shared/base_data.h"

namespace talkpane {

// Environment and tag are not copied, so both must outlive the kernel.
TransferKernelBase::TransferKernelBase(const TransferEnvironment& environment, const char16_t* tag, DWORD uin,
                                       DWORD cookie)
    : m_env(environment), m_tag(tag), m_uin(uin), m_cookie(cookie) {}

TransferKernelBase::~TransferKernelBase() {
  CloseConnection();
  (void)Timer::KillTimer(m_timer.get(), 0);
  // Others may still hold references to the two sinks. Once emptied, they can no longer call into
  // a destroyed kernel.
  m_timer->onTimer = nullptr;
  m_connectionSink->Clear();
}

void TransferKernelBase::EndCancelledByPeer(IBaseData* cancel, const char16_t* cancelledLog) {
  WORD type = 0;
  if (cancel) (void)cancel->GetWord(LongCnnKey::kCancelType, &type);
  if (type == LongCnnCancelType::kConnectorsTimedOut) {
    Log(u"文件传送被取消(连接超时): TargetUin[%u] SID[%u]", m_uin, m_sessionId);
    Complete(TransferResultCode::kConnectionFailed, nullptr);
  } else {
    Log(cancelledLog, m_uin, m_sessionId);
    Complete(TransferResultCode::kCancelledByPeer, nullptr);
  }
}

void TransferKernelBase::ConnectionTimedOut() {
  Log(u"连接超时: OnCnnTimeOut TargetUin[%u] SID[%u]", m_uin, m_sessionId);
  Complete(TransferResultCode::kConnectionFailed, nullptr);
}

// The connection must not be null. An earlier one has to be closed first, because the assignment
// does not detach the sink from it.
void TransferKernelBase::KeepConnection(ComPtr<ILongConnection> connection) {
  m_connection = std::move(connection);
  (void)m_connection->Advise(m_connectionSink.get());
}

void TransferKernelBase::CloseConnection() {
  if (!m_connection) return;
  // Moved out before the calls, so a nested CloseConnection finds nothing and returns.
  const ComPtr<ILongConnection> connection = std::move(m_connection);
  (void)connection->Unadvise(m_connectionSink.get());
  (void)connection->Close();
}

// Stopping the id first restarts its countdown, so an earlier start cannot fire as well.
void TransferKernelBase::StartTimer(UINT id, UINT ms) {
  (void)Timer::KillTimer(m_timer.get(), id);
  (void)Timer::SetOnceTimer(ms, m_timer.get(), id);
}

void TransferKernelBase::KillTimer(UINT id) { (void)Timer::KillTimer(m_timer.get(), id); }

void TransferKernelBase::Raise(const std::function<void(IFileTransferEvent*, const GUID*)>& call) const {
  // A local copy keeps the pointer given to listeners valid even if one of them causes this kernel
  // to be destroyed.
  const GUID app = m_app;
  m_env.RaiseTransfer([&](IFileTransferEvent* listener) { call(listener, &app); });
}

ComPtr<IBaseData> DataWithText(const char16_t* key, const QString& text) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return {};
  (void)data->SetStr(key, BaseData::Wide(text));
  return data;
}

}  // namespace talkpane
