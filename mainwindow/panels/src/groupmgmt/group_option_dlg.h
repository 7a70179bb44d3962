// The modeless dialog "群组管理-" plus the group's name: the information, member and
// settings pages beside a page list, apply, OK and cancel, and the head-edit link. Saving
// sends the information change and exactly the member additions and deletions still
// pending on the member page; a save started by OK or the save question closes the dialog
// once every reply has succeeded. One dialog per group, opened by the main-window manager,
// which it tells when it closes; it deletes itself then.
#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QString>

#include "groupmgmt/group_info_page.h"
#include "groupmgmt/group_member_page.h"
#include "groupmgmt/group_record.h"
#include "groupmgmt/group_setting_page.h"
#include "groupmgmt/reply_sink.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/folder_list.h"
#include "lookkit/statics.h"
#include "manager/shell_hosts.h"
#include "port/visibility.h"

namespace homedeck::groupmgmt {
class GroupMgmtServices;
}

class ZV_TEST_API CDlgGroupOption : public CCommonDlg, public homedeck::GroupOptionDialog {
 public:
  static constexpr UINT_PTR kCloseTimer = 1005;
  static constexpr UINT kCloseDelayMs = 100;
  static constexpr DWORD kInvalidInfoCode = 0x10025;

  explicit CDlgGroupOption(std::shared_ptr<homedeck::groupmgmt::GroupMgmtServices> services);
  ~CDlgGroupOption() override;

  // Creates the window (desktop parent), not shown. False on failure.
  bool CreateDialog();

  void ShowForGroup(DWORD group, LONG page);
  void ShowFromRecord(const homedeck::groupmgmt::GroupRecord& record);
  void ShowPage(int index);
  void Save();

  // homedeck::GroupOptionDialog
  CWnd* Window() override { return this; }
  void SelectPage(LONG page) override;
  void OpenOnPage(LONG page) override;
  void InitFromRequest(LONG page, DWORD group, DWORD owner, const QString& name, const QString& introduction,
                       DWORD option) override;

  void SetGroupNumber(DWORD group) { m_group = group; }
  DWORD GroupNumber() const { return m_group; }
  int CurrentPage() const { return m_current; }
  bool Modified() const { return m_modified; }
  // Whether no member request is outstanding and none failed.
  bool MembersDone() const { return m_membersOutstanding == 0 && !m_membersFailed; }
  bool InfoSaved() const { return m_infoSaved; }
  CDlgGroupInfo& InfoPage() { return m_info; }
  CDlgGroupMember& MemberPage() { return m_member; }
  CDlgGroupSetting& SettingPage() { return m_setting; }
  CFolderList& PageList() { return m_pageList; }
  int PageCount() const { return int(m_pages.size()); }
  // Gone when the dialog has been deleted.
  QObject* LifeGuard() const { return m_guard.get(); }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void CloseDialog() override { OnCancel(); }

 private:
  struct PageDescriptor {
    CSAPrefsSubDlg* page;
    UINT templateId;
  };

  void BuildPageList(bool withMembers);
  void OnApply();
  void OnPageChanged();
  void OnInfoReply(LONG code, IBaseData* data);
  void OnDeleteReply(LONG code, IBaseData* data);
  void OnAddReply(LONG code, IBaseData* data);
  void OnRecordReply(LONG code, IBaseData* data);
  void OnMemberReply(bool succeeded, const QString& failure);
  // Sends one member change (`send` with the Uins and the request's sink) unless `uins` is
  // empty; a request that cannot go out fails as a reply would.
  void SendMemberChange(const std::vector<DWORD>& uins, HRESULT (IGroup::*send)(IBaseArray*, IGroupRequestCallback*),
                        IGroup* group, homedeck::groupmgmt::ReplySink<CDlgGroupOption>& sink, const QString& failure);
  void CloseWhenDone();
  void OnCloseTimer();
  void SetGroupCaption(const QString& name);
  void PaintHead(CDC* dc);
  void close();

  using Sink = homedeck::groupmgmt::ReplySink<CDlgGroupOption>;
  std::shared_ptr<homedeck::groupmgmt::GroupMgmtServices> m_services;
  CDlgGroupInfo m_info;
  CDlgGroupMember m_member;
  CDlgGroupSetting m_setting;
  CFolderList m_pageList;
  std::vector<PageDescriptor> m_pages;
  int m_current = -1;
  CButtonEx m_apply;
  CButtonEx m_ok;
  CButtonEx m_cancel;
  CWnd m_linkWindow;
  CHyperLink m_headLink;
  DWORD m_group = 0;
  bool m_modified = false;
  bool m_closing = false;
  bool m_applying = false;
  bool m_infoSaved = true;
  int m_membersOutstanding = 0;
  bool m_membersFailed = false;
  std::vector<DWORD> m_sentAdded;
  std::vector<DWORD> m_sentDeleted;
  ComPtr<Sink> m_infoSink;
  ComPtr<Sink> m_deleteSink;
  ComPtr<Sink> m_addSink;
  ComPtr<Sink> m_recordSink;
  // Deleting the dialog waits until its destruction has unwound; the guard goes with it.
  std::unique_ptr<QObject> m_guard;
};

namespace homedeck::groupmgmt {
// A new management dialog of `group` with its window made (desktop parent), not shown; null
// on failure. It deletes itself when it closes, after telling the manager.
ZV_TEST_API homedeck::GroupOptionDialog* NewGroupOptionDialog(DWORD group, std::shared_ptr<GroupMgmtServices> services);
ZV_TEST_API homedeck::GroupOptionDialog* NewGroupOptionDialog(DWORD group);
}  // namespace homedeck::groupmgmt
