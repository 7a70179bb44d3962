/*
 * Hands out long connections, numbering new ones itself and starting adopted ones from a request
 * parked earlier under its session id. AddPendingRequest fills the pending table;
 * CreateLongConnection and RemovePendingRequest take entries out. Table lookups and inserts run
 * KeepToAccount first, so they never meet an entry left by the previous account.
 */
#include "connection/long_connection_mgr.h"

#include <QRandomGenerator>

#include "connection/long_connection.h"
#include "interfaces/peer_handshake.h"
#include "shared/base_data.h"

namespace {

constexpr DWORD kFirstIdRange = 32768;

WORD NonZero(WORD id) { return id == 0 ? 1 : id; }

}  // namespace

CLongConnectionMgr::CLongConnectionMgr()
    : CLongConnectionMgr({}, WORD(QRandomGenerator::system()->bounded(kFirstIdRange))) {}

CLongConnectionMgr::CLongConnectionMgr(peerway::ConnectionEnvironment environment, WORD firstSessionId)
    : m_environment(std::move(environment)), m_nextSessionId(NonZero(firstSessionId)) {}

CLongConnectionMgr::~CLongConnectionMgr() = default;

HRESULT CLongConnectionMgr::CreateLongConnection(DWORD mode, ILongConnection** connection, DWORD, DWORD sessionId) {
  if (!connection) return E_INVALIDARG;
  *connection = nullptr;
  if (mode > 1) return E_INVALIDARG;
  ComPtr<CLongConnection> made;
  if (FAILED(CLongConnection::Create(m_environment, this, mode, made))) return E_FAIL;
  if (sessionId == 0) {
    (void)made->SetSessionId(NextSessionId());
  } else {
    KeepToAccount();
    const auto found = m_pending.find(sessionId);
    if (found == m_pending.end()) return E_INVALIDARG;
    // Moved out before the erase, so the local reference keeps the handshaker and its data alive
    // through PassiveSetUp, while a second call with this id finds nothing unless it is parked
    // again.
    const PendingRequest parked = std::move(found->second);
    m_pending.erase(found);
    (void)made->PassiveSetUp(parked.handShaker.get(), parked.request.get(), parked.extension.get());
  }
  return made->QueryInterface(uuidof<ILongConnection>(), reinterpret_cast<void**>(connection));
}

DWORD CLongConnectionMgr::NextSessionId() {
  const WORD id = m_nextSessionId;
  // The cast wraps within 16 bits: after 65535 the sum becomes 0, which NonZero turns into 1.
  m_nextSessionId = NonZero(WORD(m_nextSessionId + 1));
  return id;
}

void CLongConnectionMgr::KeepToAccount() {
  const DWORD uin = peerway::OwnUin(m_environment.services);
  if (uin == m_accountUin) return;
  // Recorded along with the clearing, so later calls under the same Uin return early and keep what
  // was added since.
  m_accountUin = uin;
  (void)OnStop();
}

HRESULT CLongConnectionMgr::AddPendingRequest(DWORD sessionId, ISmartHandShaker* handShaker, IBaseData* request,
                                              IBaseData* extension) {
  if (!handShaker || !request) return E_INVALIDARG;
  KeepToAccount();
  // A duplicate is refused, not replaced: the handshaker parked first stays.
  if (m_pending.contains(sessionId)) return E_FAIL;
  m_pending.emplace(sessionId, PendingRequest{handShaker, request, extension});
  return S_OK;
}

HRESULT CLongConnectionMgr::RemovePendingRequest(DWORD sessionId) {
  KeepToAccount();
  return m_pending.erase(sessionId) > 0 ? S_OK : S_FALSE;
}

HRESULT CLongConnectionMgr::SetQuickServerRelay(DWORD targetUin, DWORD value) {
  KeepToAccount();
  const DWORD now = m_environment.now ? m_environment.now() : peerway::SecondsSince1970();
  m_quickRelay[targetUin] = RelayStamp{value, now};
  return S_OK;
}

HRESULT CLongConnectionMgr::GetQuickServerRelay(DWORD targetUin, DWORD* value, DWORD* stamp) {
  if (!value || !stamp) return E_INVALIDARG;
  KeepToAccount();
  const auto found = m_quickRelay.find(targetUin);
  if (found == m_quickRelay.end()) {
    *value = 0;
    *stamp = 0;
    return E_FAIL;
  }
  *value = found->second.value;
  *stamp = found->second.stamp;
  return S_OK;
}

HRESULT CLongConnectionMgr::OnStart() { return S_OK; }

// KeepToAccount also relies on this to empty both tables. The session counter is left alone, so
// ids continue across an account change.
HRESULT CLongConnectionMgr::OnStop() {
  m_pending.clear();
  m_quickRelay.clear();
  return S_OK;
}
