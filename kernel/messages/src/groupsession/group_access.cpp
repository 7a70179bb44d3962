/*
 * Answers the sessions' questions about a group by looking the group manager up through the
 * service source on each call, so no manager or group pointer is held between calls. When the
 * manager or the group cannot be had, the answers fall back to 0, false, default settings or the
 * plain number. ReceiveSetting then turns the two stored bytes into decisions about showing a
 * message and updating the recent list.
 */
#include "groupsession/group_access.h"

#include <utility>

#include "core/peer_lookups.h"
#include "discuss/data_util.h"
#include "kernel/groups/group.h"
#include "port/bstr.h"

namespace groupsession {

namespace {

bool PriorOutsideRange(BYTE prior) { return prior < 5 || prior > 9; }

ComPtr<IGroup> FindGroup(const ServiceSource& services, DWORD group) {
  const auto manager = FindService<IGroupMgr>(services);
  ComPtr<IGroup> object;
  if (!manager || FAILED(manager->GetGroup(group, object.Put()))) return {};
  return object;
}

class PlatformDirectory final : public GroupDirectory {
 public:
  explicit PlatformDirectory(ServiceSource services) : m_services(std::move(services)) {}
  DWORD Prepare(DWORD group, IGroupRequestCallback* callback) override {
    DWORD state = 0;
    const ComPtr<IGroupMgrInternal> manager = GroupManager(m_services);
    if (!manager) return 0;
    // A group of the user's own list answers "in the list" with a failure: there is nothing
    // to fetch, its messages go out at once.
    if (FAILED(manager->FetchGroupInfo(group, &state, callback)) && state != GroupFetchStatus::kInList) return 0;
    return state;
  }
  bool InList(DWORD group) override {
    const ComPtr<IGroupMgrInternal> manager = GroupManager(m_services);
    return manager && manager->IsGroupInList(group) == S_OK;
  }
  ReceiveSetting Setting(DWORD group) override {
    ReceiveSetting setting;
    ComPtr<IBaseData> info;
    const ComPtr<IGroup> object = FindGroup(m_services, group);
    if (!object) return setting;
    // Set before the info is read: a group whose info fails still counts as known and keeps prior
    // 5 and receive 0, which shows messages and updates the recent list.
    setting.known = true;
    if (FAILED(object->GetInfo(info.Put()))) return setting;
    setting.prior = discuss::ReadByte(info.get(), u"cPriorRevMsgType", 5);
    setting.receive = discuss::ReadByte(info.get(), u"cReceiveMsgType", 0);
    return setting;
  }
  DWORD UserRoom(DWORD group) override {
    ComPtr<IBaseData> member;
    const ComPtr<IGroup> object = FindGroup(m_services, group);
    if (!object || FAILED(object->GetMember(peer_lookups::SelfUin(m_services), member.Put()))) return 0;
    return discuss::ReadDword(member.get(), u"dwGroupMemRoomId");
  }
  QString MemberName(DWORD group, DWORD uin) override {
    BStr name;
    if (const ComPtr<IGroup> object = FindGroup(m_services, group);
        object && SUCCEEDED(object->GetMemberName(uin, name.Put())) && !name.ToQString().isEmpty())
      return name.ToQString();
    // Reached for an empty name as well as for a failed lookup, so member 12345 is then called
    // "12345".
    return QString::number(uin);
  }
  void RemoveGroup(DWORD group) override {
    if (const ComPtr<IGroupMgrInternal> manager = GroupManager(m_services)) (void)manager->RemoveGroup(group, TRUE);
  }

 private:
  ServiceSource m_services;
};

}  // namespace

bool ReceiveSetting::Shows() const {
  if (prior == 9) return false;
  // With prior 5, or a value outside 5 to 9, the receive byte decides: prior 5 with receive 3
  // hides the message, while prior 6 with receive 3 shows it.
  if (PriorOutsideRange(prior) || prior == 5) return receive != 3;
  return true;
}

bool ReceiveSetting::UpdatesRecent() const {
  if (prior == 6 || prior == 7) return true;
  // Prior 8 is the case that Shows() accepts but that leaves the recent list alone; receive 2 does
  // the same when prior is 5.
  if (prior == 8 || prior == 9) return false;
  return receive != 2 && receive != 3;
}

std::shared_ptr<GroupDirectory> PlatformGroupDirectory(ServiceSource services) {
  return std::make_shared<PlatformDirectory>(std::move(services));
}

ComPtr<IGroupMgrInternal> GroupManager(const ServiceSource& services) {
  const auto manager = FindService<IGroupMgr>(services);
  ComPtr<IGroupMgrInternal> internal;
  if (!manager || FAILED(manager.As(internal))) return {};
  return internal;
}

}  // namespace groupsession
