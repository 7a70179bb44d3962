// The actions that need more than one module: create a discussion and open its chat window,
// open a group's chat window or offer to join the group, and ask to join a group. Replies of
// the discussion and group services come back through two one-entry call-back objects that
// are cut off from this object before it goes.
#pragma once

#include <functional>

#include <QString>

#include "frame/event_sink_adapter.h"
#include "frame/module_services.h"
#include "frame/sundrix_object.h"
#include "interfaces/sundrix.h"
#include "port/visibility.h"

namespace sundrix {

inline constexpr CLSID CLSID_CDORIMiscApp = "{0A2CE55F-344D-4F98-AC9E-B6ED415EF854}"_guid;

// What the join-group request shows: the group and its owner.
struct JoinGroupRequest {
  DWORD groupId = 0;
  QString ownerName;
  DWORD ownerUin = 0;
  QString groupName;
};

// What the actions reach outside themselves; tests replace the parts.
struct MiscAppEnvironment {
  ServiceSource lookUp = LookUpService;
  std::function<bool(DWORD groupId)> isGroupMember;  // the own account is a member
  std::function<QString(DWORD uin)> contactName;     // a contact's display name
  std::function<DWORD()> nextRequestKey;             // a fresh 15-bit request key
  // Offers the join-group request for a group; unset, nothing is shown.
  std::function<void(const JoinGroupRequest&)> showJoinDialog;

  // Kernel's group and contact helpers and the join-group dialog.
  static MiscAppEnvironment Platform();
};

template <typename Owner>
class GroupInfoCallback;

class ZV_TEST_API CDORIMiscApp : public SundrixObject<CDORIMiscApp, IMiscApp, IdleIMObject> {
 public:
  CDORIMiscApp();

  HRESULT CreateDiscussion(IBaseData* request) override;
  HRESULT ShowAddGroupDlg(DWORD groupId, BSTR groupName) override;
  HRESULT OpenGroupChatSession(DWORD groupId, HWND parent) override;

  // The service replies.
  HRESULT OnCreateDiscussionResult(LONG code, IBaseData* result);
  HRESULT OnGroupInfoResult(LONG code, DWORD key, IBaseData* result);

  void SetEnvironment(MiscAppEnvironment environment) { m_env = std::move(environment); }
  HWND ParentWindow() const { return m_parent; }

 protected:
  ~CDORIMiscApp() override;
  template <typename, typename, typename...>
  friend class ::ComObject;

 private:
  void ShowJoinDialog(DWORD groupId, DWORD ownerUin, const QString& groupName) const;

  ComPtr<CEventSinkAdapter<CDORIMiscApp, ISinkHelper>> m_discussionCallback;
  ComPtr<GroupInfoCallback<CDORIMiscApp>> m_groupInfoCallback;
  HWND m_parent = nullptr;
  MiscAppEnvironment m_env = MiscAppEnvironment::Platform();
};

}  // namespace sundrix
