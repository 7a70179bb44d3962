/*
 * Decides which group pushes reach a session and owns the sessions. OnGroupMsg admits a push at
 * once if the group is in the list, or parks it in m_held while the group is being fetched;
 * CheckHeld, run by the timer and by each new push, later admits or drops what was parked.
 * Sessions are made on first use by SessionFor and stay in m_sessions until RemoveSession or
 * OnStop.
 */
#include "groupsession/group_session_mgr.h"

#include <utility>

#include "common/timer.h"
#include "core/msg_log.h"
#include "core/peer_lookups.h"
#include "discuss/callback_objects.h"
#include "discuss/data_util.h"
#include "groupsession/group_access.h"

using namespace Qt::StringLiterals;

namespace groupsession {

// The directory is built from m_services, so m_services must stay declared before m_groups. The
// timer callback holds a bare pointer to this manager, and the destructor detaches it.
CGroupSessionMgr::CGroupSessionMgr(ServiceSource services)
    : m_services(std::move(services)),
      m_groups(PlatformGroupDirectory(m_services)),
      m_timer(discuss::TimerCallback::Make([this](UINT) { CheckHeld(); })) {}

CGroupSessionMgr::~CGroupSessionMgr() {
  static_cast<discuss::TimerCallback*>(m_timer.get())->Detach();
  (void)Timer::KillTimer(m_timer.get(), 0);
  (void)OnStop();
}

HRESULT CGroupSessionMgr::OnStart() {
  (void)Timer::KillTimer(m_timer.get(), 0);
  (void)Timer::SetTimer(kHeldCheckMs, m_timer.get(), 0);
  return S_OK;
}

HRESULT CGroupSessionMgr::OnStop() {
  (void)Timer::KillTimer(m_timer.get(), 0);
  // The sessions leave the map before they are stopped, because Stop calls send sinks that may
  // come back to this manager.
  std::map<DWORD, ComPtr<CGroupSession>> sessions = std::move(m_sessions);
  m_sessions.clear();
  m_held.clear();
  for (auto& [group, session] : sessions) session->Stop();
  return S_OK;
}

// Does not check the group itself; callers do so first, or an unknown group would get a session.
ComPtr<CGroupSession> CGroupSessionMgr::SessionFor(DWORD group) {
  ComPtr<CGroupSession>& held = m_sessions[group];
  if (!held) {
    held = CGroupSession::Make(m_groups, m_services);
    (void)held->SetId(group);
  }
  return held;
}

HRESULT CGroupSessionMgr::GetSession(DWORD group, ISession** session) {
  if (!session) return E_POINTER;
  *session = nullptr;
  if (group == 0 || !m_groups->InList(group)) return E_INVALIDARG;
  *session = ComPtr<ISession>(SessionFor(group)).Detach();
  return S_OK;
}

HRESULT CGroupSessionMgr::GetGroupSession(DWORD group, IGroupSession** session) {
  if (!session || group == 0) return E_INVALIDARG;
  ComPtr<ISession> found;
  if (FAILED(GetSession(group, found.Put())) || !found) return E_FAIL;
  return found->QueryInterface(session);
}

HRESULT CGroupSessionMgr::RemoveSession(DWORD group) {
  const auto it = m_sessions.find(group);
  if (it == m_sessions.end()) return E_FAIL;
  // This reference keeps the session alive after the erase, so that Stop can still run on it.
  const ComPtr<CGroupSession> session = it->second;
  m_sessions.erase(it);
  session->Stop();
  return S_OK;
}

HRESULT CGroupSessionMgr::OnGroupMsg(WORD subCommand, IBaseData* push) {
  if (!push) return E_INVALIDARG;
  const ComPtr<CGroupSessionMgr> self(this);
  const DWORD group = discuss::ReadDword(push, u"dwGroupId");
  const DWORD state = m_groups->Prepare(group, nullptr);
  // Parked pushes go first, so that a new push does not overtake older ones of the same group. A
  // push whose group is neither listed nor being fetched is dropped with S_OK.
  CheckHeld();
  if (state == GroupFetchStatus::kInList) return Admit({subCommand, group, push});
  if (state == GroupFetchStatus::kFetching) m_held[group].push_back({subCommand, group, push});
  return S_OK;
}

void CGroupSessionMgr::CheckHeld() {
  const ComPtr<CGroupSessionMgr> self(this);
  // Pushes are collected first and admitted after the loop, since Admit reaches event sinks that
  // could change m_held during the walk.
  std::vector<Held> taken;
  for (auto it = m_held.begin(); it != m_held.end();) {
    const DWORD state = m_groups->Prepare(it->first, nullptr);
    if (state == GroupFetchStatus::kFetching) {
      ++it;
      continue;
    }
    if (state == GroupFetchStatus::kInList) taken.insert(taken.end(), it->second.begin(), it->second.end());
    it = m_held.erase(it);
  }
  for (const Held& held : taken) (void)Admit(held);
}

HRESULT CGroupSessionMgr::Admit(const Held& held) {
  const ReceiveSetting setting = m_groups->Setting(held.group);
  if (!setting.known) return E_FAIL;
  if (setting.Refuses()) return S_OK;
  const DWORD userRoom = m_groups->UserRoom(held.group);
  const DWORD messageRoom = discuss::ReadDword(held.push.get(), u"dwRoomId");
  // A push passes only if both room ids are equal: with the user in room 0, one for room 5 is
  // dropped.
  if (userRoom != messageRoom) {
    msglog::Write(
        2, u"ROOMLog",
        u"这条消息不属于我这个子群的，为什么要发给我!(我当前在子群[0x%1], 消息所属子群[0x%2])"_s.arg(userRoom, 0, 16)
            .arg(messageRoom, 0, 16));
    return E_FAIL;
  }
  const ComPtr<CGroupSession> session = SessionFor(held.group);
  (void)session->OnRecvMsg(held.push.get(), held.subCommand);
  return S_OK;
}

}  // namespace groupsession
