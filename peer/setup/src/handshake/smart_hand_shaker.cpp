/*
 * Starts a handshake on several roads at once and narrows them down in two steps. First the direct
 * results of a call drop the roads that refused it, in RunOnAll. Then the roads' later reports
 * come in through OwnerSink to OnHandShakerReport, which sets the state, drops the losing roads
 * and tells the sinks. m_fresh gates the order of calls: roads are added and a request is made or
 * taken while it is true, and the peer's details can be read once it is false.
 */
#include "handshake/smart_hand_shaker.h"

#include <algorithm>

#include "helpers/bound_method.h"
#include "interfaces/long_connection_config.h"
#include "shared/base_data.h"

namespace peerway {

// The handshakers' owner: forwards their reports until the smart handshaker goes.
class CSmartHandShaker::OwnerSink final : public ComObject<OwnerSink, SingleThreadCount, ILongCnnHandShakerSink>,
                                          public BoundMethods<CSmartHandShaker> {
 public:
  explicit OwnerSink(CSmartHandShaker* owner) : BoundMethods<CSmartHandShaker>(owner) {}

  // After Detach the owner is no longer called and the road gets 0 as its answer.
  HRESULT OnHandShakerReport(CLongCnnHandShaker* source, DWORD event, IBaseData* data) override {
    return Forward(&CSmartHandShaker::OnHandShakerReport, source, event, data);
  }

 private:
  ~OwnerSink() override = default;
};

CSmartHandShaker::CSmartHandShaker() : m_ownerSink(OwnerSink::Make(this)) {}

// Roads are held by shared_ptr and the sink is reference-counted, so either can outlive this
// object; without the detach a late report would call into a destroyed owner.
CSmartHandShaker::~CSmartHandShaker() { m_ownerSink->Detach(); }

HRESULT CSmartHandShaker::AddHandShaker(std::shared_ptr<CLongCnnHandShaker> handShaker) {
  if (!handShaker) return E_INVALIDARG;
  if (!m_fresh) return E_ACCESSDENIED;
  // The owner is set before the road is stored, so a road that refuses it never enters m_roads.
  if (const HRESULT hr = handShaker->SetOwner(m_ownerSink.get()); FAILED(hr)) return hr;
  m_roads.push_back({std::move(handShaker)});
  return S_OK;
}

// ---- sinks ----

HRESULT CSmartHandShaker::AddSink(ISmartHandShakerSink* sink) {
  if (!sink) return E_INVALIDARG;
  // A sink that is already listed is not added again, so it hears each event once; the answer is
  // S_OK all the same.
  if (std::find(m_sinks.begin(), m_sinks.end(), ComPtr<ISmartHandShakerSink>(sink)) == m_sinks.end())
    m_sinks.emplace_back(sink);
  return S_OK;
}

HRESULT CSmartHandShaker::RemoveSink(ISmartHandShakerSink* sink) {
  if (!sink) return E_INVALIDARG;
  // Removing a sink that was never added also answers S_OK.
  std::erase(m_sinks, ComPtr<ISmartHandShakerSink>(sink));
  return S_OK;
}

void CSmartHandShaker::Forward(DWORD event, IBaseData* data) {
  // A sink may add or remove sinks while it is being called, which would invalidate an iteration
  // over m_sinks. The copy also holds a reference to each sink, so one removed during the round
  // still gets this event.
  const std::vector<ComPtr<ISmartHandShakerSink>> sinks = m_sinks;
  for (const auto& sink : sinks) (void)sink->OnHandShakerEvent(event, m_sessionId, data);
}

// ---- operations ----

template <typename Operation>
HRESULT CSmartHandShaker::RunOnAll(Operation operation, HRESULT whenEveryFailureIs) {
  // Every road is run before any is dropped, so results[i] belongs to m_roads[i]. Only S_OK counts
  // as success. Example: S_OK, E_FAIL, S_OK keeps the first and third road and returns S_OK.
  std::vector<HRESULT> results;
  for (const Road& road : m_roads) results.push_back(operation(*road.handShaker));
  // Without a success all roads stay, so the caller can try again. The caller learns the shared
  // error only when every road gave `whenEveryFailureIs`; any other mixture becomes E_FAIL.
  if (std::none_of(results.begin(), results.end(), [](HRESULT hr) { return hr == S_OK; })) {
    const bool alike =
        std::all_of(results.begin(), results.end(), [&](HRESULT hr) { return hr == whenEveryFailureIs; });
    return alike ? whenEveryFailureIs : E_FAIL;
  }
  std::vector<Road> kept;
  for (std::size_t i = 0; i < m_roads.size(); ++i)
    if (results[i] == S_OK) kept.push_back(std::move(m_roads[i]));
  m_roads = std::move(kept);
  return S_OK;
}

// Null for no road as well as for several: the operations that answer an incoming request are
// refused unless exactly one road is there.
CLongCnnHandShaker* CSmartHandShaker::OnlyRoad() const {
  return m_roads.size() == 1 ? m_roads.front().handShaker.get() : nullptr;
}

HRESULT CSmartHandShaker::Request(IBaseData* config, IBaseData* extensions) {
  if (!m_fresh || m_roads.empty()) return E_ACCESSDENIED;
  if (!config) return E_INVALIDARG;
  DWORD sessionId = 0;
  // The session id is required and is read before any road is started.
  if (FAILED(config->GetDword(LongCnnKey::kSessionId, &sessionId))) return E_ACCESSDENIED;
  // Set before the roads run, because Forward passes it to the sinks with each event.
  m_sessionId = sessionId;
  // Marks left at -1 by an earlier failed attempt would be counted again: with two such roads, the
  // first new failure would already look like the failure of both.
  for (Road& road : m_roads) road.requestMark = 0;
  const HRESULT hr = RunOnAll([&](CLongCnnHandShaker& road) { return road.Request(config, extensions); }, E_INVALIDARG);
  // The roads' common E_INVALIDARG reaches the caller as E_ACCESSDENIED; E_FAIL from mixed
  // failures passes unchanged.
  if (hr == E_INVALIDARG) return E_ACCESSDENIED;
  if (FAILED(hr)) return hr;
  // Cleared only when at least one road took the request, so a failed call can be repeated.
  m_fresh = false;
  m_state = SmartHandShakerState::kRequesting;
  return S_OK;
}

HRESULT CSmartHandShaker::AcceptIncoming(IBuffer* body, IBaseData* pushHeader, IBaseData** request,
                                         IBaseData** context) {
  CLongCnnHandShaker* road = OnlyRoad();
  if (!road || !m_fresh || !context) return E_ACCESSDENIED;
  // A failure here leaves the object fresh and in its former state. The session id can only be
  // read from the road after it has accepted the request.
  if (const HRESULT hr = road->AcceptIncoming(body, pushHeader, request, context); FAILED(hr)) return hr;
  m_sessionId = road->SessionId();
  m_fresh = false;
  m_state = SmartHandShakerState::kIncomingTaken;
  return S_OK;
}

// m_state is not checked here: the road's own result decides whether a reply is possible, and the
// state moves on only when it agrees. Refuse and Ignore work the same way.
HRESULT CSmartHandShaker::Reply(IBaseData* config, IBaseData* extensions) {
  CLongCnnHandShaker* road = OnlyRoad();
  if (!road) return E_ACCESSDENIED;
  if (const HRESULT hr = road->Reply(config, extensions); FAILED(hr)) return hr;
  m_state = SmartHandShakerState::kReplying;
  return S_OK;
}

HRESULT CSmartHandShaker::Refuse(IBaseData* reason) {
  CLongCnnHandShaker* road = OnlyRoad();
  if (!road) return E_ACCESSDENIED;
  if (const HRESULT hr = road->Refuse(reason); FAILED(hr)) return hr;
  m_state = SmartHandShakerState::kRefusing;
  return S_OK;
}

HRESULT CSmartHandShaker::Ignore(IBaseData* unused) {
  CLongCnnHandShaker* road = OnlyRoad();
  if (!road) return E_ACCESSDENIED;
  if (const HRESULT hr = road->Ignore(unused); FAILED(hr)) return hr;
  m_state = SmartHandShakerState::kIgnored;
  return S_OK;
}

HRESULT CSmartHandShaker::Cancel(IBaseData* reason) {
  if (m_roads.empty()) return E_ACCESSDENIED;
  // As in Request, marks of an earlier cancel must not count towards this one.
  for (Road& road : m_roads) road.cancelMark = 0;
  const HRESULT hr = RunOnAll([&](CLongCnnHandShaker& road) { return road.Cancel(reason); }, E_ACCESSDENIED);
  if (FAILED(hr)) return hr;
  // Saved before m_state is overwritten, so that a cancel that fails on every road can go back to
  // it, for example from kCancelling to kRequesting.
  m_previousState = m_state;
  m_state = SmartHandShakerState::kCancelling;
  return S_OK;
}

HRESULT CSmartHandShaker::GetInfo(GUID* application, DWORD* sessionId, DWORD* peerUin, DWORD reserved) {
  if (m_fresh || m_roads.empty()) return E_ACCESSDENIED;
  // The roads are asked in the order they were added, and the first that can answer ends the
  // search.
  for (const Road& road : m_roads)
    if (SUCCEEDED(road.handShaker->GetInfo(application, sessionId, peerUin, reserved))) return S_OK;
  return E_FAIL;
}

HRESULT CSmartHandShaker::GetPeerUin(DWORD* peerUin) {
  if (m_fresh || m_roads.empty()) return E_ACCESSDENIED;
  for (const Road& road : m_roads)
    if (SUCCEEDED(road.handShaker->GetPeerUin(peerUin))) return S_OK;
  return E_FAIL;
}

HRESULT CSmartHandShaker::GetState(DWORD* state) {
  if (!state) return E_INVALIDARG;
  *state = m_state;
  return S_OK;
}

// ---- the roads' reports ----

HRESULT CSmartHandShaker::OnHandShakerReport(CLongCnnHandShaker* source, DWORD event, IBaseData* data) {
  const auto road =
      std::find_if(m_roads.begin(), m_roads.end(), [source](const Road& r) { return r.handShaker.get() == source; });
  // A road dropped by RunOnAll, Prune or KeepOnly may still report; it is no longer listed, so its
  // report changes nothing.
  if (road == m_roads.end()) return E_ACCESSDENIED;
  // A sink may release the last outside reference while it is being told, yet OnMarked still calls
  // Prune afterwards; this reference keeps the object alive until the report is done.
  const ComPtr<CSmartHandShaker> keep(this);
  switch (event) {
    case HandShakerEvent::kRequestDelivered:
    case HandShakerEvent::kRequestFailed: {
      const bool delivered = event == HandShakerEvent::kRequestDelivered;
      // The mark must be set first, because OnMarked counts this report among the others.
      road->requestMark = delivered ? 1 : -1;
      OnMarked(&Road::requestMark, delivered, event,
               delivered ? SmartHandShakerState::kRequestDelivered : SmartHandShakerState::kIdle, data);
      return S_OK;
    }
    case HandShakerEvent::kCancelDelivered:
    case HandShakerEvent::kCancelFailed: {
      const bool delivered = event == HandShakerEvent::kCancelDelivered;
      road->cancelMark = delivered ? 1 : -1;
      // When all roads fail to cancel, the state returns to the one Cancel saved.
      OnMarked(&Road::cancelMark, delivered, event,
               delivered ? SmartHandShakerState::kCancelDelivered : m_previousState, data);
      return S_OK;
    }
    case HandShakerEvent::kReplyDelivered:
      m_state = SmartHandShakerState::kReplyDelivered;
      break;
    case HandShakerEvent::kReplyFailed:
    case HandShakerEvent::kRefusalFailed:
      // Back to the state AcceptIncoming left, as the peer has received no answer.
      m_state = SmartHandShakerState::kIncomingTaken;
      break;
    case HandShakerEvent::kPeerAccepted:
      // The peer has settled on this road, so the others are released and their later reports are
      // refused.
      KeepOnly(source);
      m_state = SmartHandShakerState::kAcceptedByPeer;
      break;
    case HandShakerEvent::kRefusalDelivered:
      m_state = SmartHandShakerState::kRefusalDelivered;
      break;
    case HandShakerEvent::kPeerRefused:
      KeepOnly(source);
      m_state = SmartHandShakerState::kRefusedByPeer;
      break;
    case HandShakerEvent::kCancelledByPeer:
      m_state = SmartHandShakerState::kCancelledByPeer;
      break;
    default:
      // Unknown events are not passed on to the sinks.
      return E_ACCESSDENIED;
  }
  // Request and cancel results have returned above, since OnMarked forwards them itself. The state
  // is set before this call, so a sink that asks GetState sees the new one.
  Forward(event, data);
  return S_OK;
}

void CSmartHandShaker::OnMarked(Mark mark, bool acknowledged, DWORD event, DWORD stateWhenDecided, IBaseData* data) {
  // Success counts at the first acknowledged road, failure once every road failed.
  const auto count =
      std::count_if(m_roads.begin(), m_roads.end(), [&](const Road& r) { return r.*mark == (acknowledged ? 1 : -1); });
  // Example with three roads: marks 1, -1, 0 after a success give a count of 1 and the event goes
  // out; a second success makes it 2 and stays silent. Failures -1, -1, 0 give 2 of 3 and wait for
  // the last road.
  const bool decided = acknowledged ? count == 1 : std::size_t(count) == m_roads.size();
  if (decided) {
    m_state = stateWhenDecided;
    // Set before Forward, so a sink may call Request again from its call-back. The marks are then
    // 0 again and Prune below leaves the roads alone.
    if (!acknowledged && mark == &Road::requestMark) m_fresh = true;
    Forward(event, data);
  }
  Prune(mark);
}

void CSmartHandShaker::Prune(Mark mark) {
  const bool waiting = std::any_of(m_roads.begin(), m_roads.end(), [&](const Road& r) { return r.*mark == 0; });
  const bool allFailed = std::all_of(m_roads.begin(), m_roads.end(), [&](const Road& r) { return r.*mark == -1; });
  // Marks 1, -1, 0 still wait; 1, -1, 1 lose the middle road; -1, -1 keep both, so that a retry
  // has roads to run on.
  if (waiting || allFailed) return;
  std::erase_if(m_roads, [&](const Road& r) { return r.*mark == -1; });
}

void CSmartHandShaker::KeepOnly(CLongCnnHandShaker* survivor) {
  // The survivor is in the list, as OnHandShakerReport has just found it there, so one road
  // remains.
  std::erase_if(m_roads, [&](const Road& r) { return r.handShaker.get() != survivor; });
}

}  // namespace peerway
