// The group session manager: one session per group for the chat windows, and the group
// message pushes from the group message router, held while the group's information is being
// fetched and let in by the group's receive setting and the user's room.
#pragma once

#include <map>
#include <vector>

#include "groupsession/group_session.h"
#include "interfaces/platform_core.h"
#include "interfaces/sessions.h"
#include "interfaces/timer_sink.h"
#include "port/visibility.h"
#include "services/service_source.h"

namespace groupsession {

inline constexpr CLSID CLSID_CGroupSessionMgr = "{0B11272F-7F83-487F-A5E1-183BC36130C7}"_guid;

// Kernel-internal side of the group session manager.
struct ZV_INTERFACE IGroupMsgReceiver : IUnknown {
  static constexpr IID iid = "{446B2441-7600-426A-9502-AD0BB6EDD2A8}"_guid;
  virtual HRESULT OnGroupMsg(WORD subCommand, IBaseData* push) = 0;
  virtual HRESULT GetGroupSession(DWORD group, IGroupSession** session) = 0;

 protected:
  ~IGroupMsgReceiver() = default;
};

class ZV_TEST_API CGroupSessionMgr final : public ComObject<CGroupSessionMgr, SingleThreadCount, IGroupSessionMgr,
                                                            IGroupMsgReceiver, DispatchStub<IIMObject>> {
 public:
  static constexpr UINT kHeldCheckMs = 2000;

  explicit CGroupSessionMgr(ServiceSource services = kernel::PlatformService);

  // Where the sessions made from now on learn about groups.
  void SetGroupDirectory(std::shared_ptr<GroupDirectory> groups) { m_groups = std::move(groups); }

  HRESULT GetSession(DWORD group, ISession** session) override;
  HRESULT RemoveSession(DWORD group) override;
  HRESULT OnGroupMsg(WORD subCommand, IBaseData* push) override;
  HRESULT GetGroupSession(DWORD group, IGroupSession** session) override;
  HRESULT OnStart() override;
  HRESULT OnStop() override;

  // Lets in the held pushes of groups whose information is in.
  void CheckHeld();

 private:
  ~CGroupSessionMgr() override;

  struct Held {
    WORD subCommand = 0;
    DWORD group = 0;
    ComPtr<IBaseData> push;
  };

  ComPtr<CGroupSession> SessionFor(DWORD group);
  HRESULT Admit(const Held& held);

  ServiceSource m_services;  // handed to the group directory and each session
  std::shared_ptr<GroupDirectory> m_groups;
  std::map<DWORD, ComPtr<CGroupSession>> m_sessions;
  std::map<DWORD, std::vector<Held>> m_held;
  ComPtr<ITimerSink> m_timer;
};

}  // namespace groupsession
