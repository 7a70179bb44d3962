// The page "群成员" of the group management dialog: the group's members with role, gender
// and last login, sortable by column. The owner sets and removes administrators at once;
// the owner and administrators mark members for deletion and pick contacts to add, which
// stay pending on the page until the dialog saves them. The page loads 800 ms after it is
// first shown and reloads, keeping pending changes, when Kernel reports its group changed.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QString>

#include "groupmgmt/member_edits.h"
#include "groupmgmt/member_records.h"
#include "groupmgmt/reply_sink.h"
#include "lookkit/button_ex.h"
#include "lookkit/list_ctrl_ex.h"
#include "lookkit/prefs_page.h"
#include "port/ui/image_list.h"
#include "port/visibility.h"

struct IBaseData;
struct IGroup;

namespace homedeck::groupmgmt {
class GroupMgmtServices;
class MemberPageEvents;
}  // namespace homedeck::groupmgmt

// The member list: its column widths cannot be dragged.
class CGroupMemberList : public CListCtrlEx {
 public:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class ZV_TEST_API CDlgGroupMember : public CSAPrefsSubDlg {
 public:
  static constexpr UINT_PTR kLoadTimer = 100;
  static constexpr UINT kLoadDelayMs = 800;
  static constexpr DWORD kAdminLimitCode = 0x1000C;

  explicit CDlgGroupMember(std::shared_ptr<homedeck::groupmgmt::GroupMgmtServices> services);
  ~CDlgGroupMember() override;

  void SetGroupNumber(DWORD group) { m_group = group; }
  DWORD GroupNumber() const { return m_group; }

  // Reads the group's members again; pending additions and deletions stay applied.
  void LoadMembers(DWORD group, IGroup* object);
  // Refills the list from the records.
  void Render();
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t data);

  void OnSetAdmin();
  void OnDeleteMembers();
  void OnAddMembers();
  HRESULT OnMembersChosen(const std::vector<DWORD>& uins);
  void OnMemberDblClick();
  void OnColumnClick(int column);
  void UpdateButtons();

  // What the dialog's save sends, and its confirmations.
  const homedeck::groupmgmt::PendingMemberEdits& Edits() const { return m_edits; }
  void ConfirmAdded(const std::vector<DWORD>& sent) { m_edits.ForgetAdded(sent); }
  void ConfirmDeleted(const std::vector<DWORD>& sent) { m_edits.ForgetDeleted(sent); }

  const std::vector<homedeck::groupmgmt::MemberRecord>& Records() const { return m_records; }
  CGroupMemberList& List() { return m_list; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnAdminReply(LONG code, IBaseData* data);
  void OnLastLoginReply(LONG code, IBaseData* data);
  void OnAdminChanged();
  void OnLoadTimer();
  void OnFirstShow();
  int HeadImage(DWORD uin);
  int OwnRole();
  void SetAdminLook(bool removing);
  std::vector<int> SelectedRows();
  DWORD RowUin(int row);
  void NotifyChanged();

  using Sink = homedeck::groupmgmt::ReplySink<CDlgGroupMember>;
  std::shared_ptr<homedeck::groupmgmt::GroupMgmtServices> m_services;
  CGroupMemberList m_list;
  CButtonEx m_setAdmin;
  CButtonEx m_delete;
  CButtonEx m_add;
  std::vector<homedeck::groupmgmt::MemberRecord> m_records;
  std::vector<DWORD> m_loadedMembers;
  homedeck::groupmgmt::PendingMemberEdits m_edits;
  CImageList m_images;
  int m_ownerIcon = -1;
  int m_adminIcon = -1;
  std::map<QString, int> m_headCache;
  DWORD m_group = 0;
  DWORD m_pendingUin = 0;
  bool m_firstShow = true;
  // The list's sort column and direction; column 0 descending after initialisation.
  int m_sortColumn = 0;
  bool m_sortAscending = false;
  ComPtr<Sink> m_adminSink;
  ComPtr<Sink> m_lastLoginSink;
  ComPtr<homedeck::groupmgmt::MemberPageEvents> m_events;
};
