// What the group sessions ask of the group manager: whether a group is the user's and ready,
// its receive setting, the user's room, members' names, and dropping a group that is gone.
// The sessions reach it through GroupDirectory so that it can be handed in.
#pragma once

#include <memory>

#include <QString>

#include "interfaces/group_mgr.h"
#include "shared/service_source.h"

struct IGroupRequestCallback;

namespace groupsession {

// The group's receive setting ("cPriorRevMsgType", "cReceiveMsgType") and what it asks for.
struct ReceiveSetting {
  bool known = false;  // false when the group object cannot be had
  BYTE prior = 5;
  BYTE receive = 0;

  // A message the user does not want at all.
  bool Refuses() const { return prior == 9 || (prior == 5 && receive == 3); }
  bool Shows() const;
  bool UpdatesRecent() const;
};

class GroupDirectory {
 public:
  virtual ~GroupDirectory() = default;
  // A GroupFetchStatus value, 0 when the group manager cannot be had. The callback (may be
  // null) hears when information being fetched is in.
  virtual DWORD Prepare(DWORD group, IGroupRequestCallback* callback) = 0;
  virtual bool InList(DWORD group) = 0;
  virtual ReceiveSetting Setting(DWORD group) = 0;
  // The user's room in the group (0 when in none).
  virtual DWORD UserRoom(DWORD group) = 0;
  // The member's name in the group, else the number itself.
  virtual QString MemberName(DWORD group, DWORD uin) = 0;
  // The server says the group is gone.
  virtual void RemoveGroup(DWORD group) = 0;
};

// The group manager found through `services`.
std::shared_ptr<GroupDirectory> PlatformGroupDirectory(ServiceSource services);

// The group manager's Kernel-internal interface; null when it cannot be had.
ComPtr<IGroupMgrInternal> GroupManager(const ServiceSource& services);

}  // namespace groupsession
