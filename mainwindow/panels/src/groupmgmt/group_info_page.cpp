/*
 * Builds a form of five text fields about a group and hands the editable ones back for saving.
 * Load fills it from a group object and sets editability by the user's role; ShowRecord fills it
 * from a plain record and locks it. Both raise m_loading while they set the editable texts, so the
 * resulting change notifications are not taken for typing. Typing goes through OnCommand to
 * OnTextChanged, which compares it with the texts Load stored and tells the parent window.
 */
#include "groupmgmt/group_info_page.h"

#include "groupmgmt/group_record.h"
#include "groupmgmt/group_roles.h"
#include "groupmgmt/groupmgmt_ids.h"
#include "groupmgmt/groupmgmt_services.h"
#include "interfaces/group.h"
#include "interfaces/homedeck.h"
#include "port/ui/commctrl.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace homedeck::groupmgmt;

namespace {

// One row of the layout table. Rows and label texts are matched by index, so both must keep the
// same order.
struct EditPlace {
  CFlatEdit CDlgGroupInfo::*edit;
  int id;
  CRect rect;
  int limit;  // 0: none
};

}  // namespace

CDlgGroupInfo::CDlgGroupInfo(std::shared_ptr<GroupMgmtServices> services)
    : CSAPrefsSubDlg(kTemplateGroupInfo, nullptr), m_services(std::move(services)) {
  m_templateSize = {402, 364};
}

CDlgGroupInfo::~CDlgGroupInfo() {
  // The window goes while the edit and label members still exist; the base destructor runs after
  // they are gone.
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgGroupInfo::OnInitDialog() {
  CSAPrefsSubDlg::OnInitDialog();
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
  const EditPlace places[] = {
      {&CDlgGroupInfo::m_number, kIdGroupNumber, CRect(80, 15, 260, 37), 0},
      {&CDlgGroupInfo::m_owner, kIdOwner, CRect(80, 47, 260, 69), 0},
      {&CDlgGroupInfo::m_name, kIdName, CRect(80, 79, 380, 101), 24},
      {&CDlgGroupInfo::m_notice, kIdNotice, CRect(80, 111, 380, 201), 150},
      {&CDlgGroupInfo::m_introduction, kIdIntroduction, CRect(80, 211, 380, 301), 150},
  };
  const QString labels[] = {u"群号码:"_s, u"群主:"_s, u"群名称:"_s, u"群公告:"_s, u"群简介:"_s};
  // Each label is placed from its edit's top: the name edit at 79 gets a label from 82 to 100.
  for (std::size_t i = 0; i < std::size(places); ++i) {
    CFlatEdit& edit = this->*places[i].edit;
    (void)edit.Create(child, places[i].rect, this, UINT(places[i].id));
    if (places[i].limit) edit.SetLimitText(UINT(places[i].limit));
    (void)m_labels[i].Create(u"Static"_s, labels[i], WS_CHILD | WS_VISIBLE,
                             CRect(10, places[i].rect.top + 3, 78, places[i].rect.top + 21), this, 0);
  }
  // These two stay read-only for good, as SetEditable does not touch them.
  m_number.SetReadOnly(TRUE);
  m_owner.SetReadOnly(TRUE);
  SetEditable(false);
  return TRUE;
}

void CDlgGroupInfo::SetEditable(bool editable) {
  for (CFlatEdit* edit : {&m_name, &m_notice, &m_introduction}) edit->SetReadOnly(editable ? FALSE : TRUE);
}

void CDlgGroupInfo::Load(IGroup* group, DWORD groupNumber) {
  m_number.SetWindowText(QString::number(groupNumber));
  DWORD owner = 0;
  if (group) (void)group->GetOwnerUin(&owner);
  m_owner.SetWindowText(m_services->ContactName(owner));
  ComPtr<IBaseData> info;
  if (group) (void)group->GetInfo(info.Put());
  // Cleared first, so that a failed fetch shows empty fields and not the texts of an earlier load.
  m_loadedName.clear();
  m_loadedNotice.clear();
  m_loadedIntroduction.clear();
  if (info) {
    (void)BaseData::GetStr(info.get(), u"strGroupName", m_loadedName);
    (void)BaseData::GetStr(info.get(), u"strGroupGonggao", m_loadedNotice);
    (void)BaseData::GetStr(info.get(), u"strGroupJianjie", m_loadedIntroduction);
  }
  m_loading = true;
  m_name.SetWindowText(m_loadedName);
  m_notice.SetWindowText(m_loadedNotice);
  m_introduction.SetWindowText(m_loadedIntroduction);
  m_loading = false;
  SetEditable(MayManage(RoleOf(group, m_services->SelfUin())));
}

void CDlgGroupInfo::ShowRecord(const GroupRecord& record) {
  m_loading = true;
  m_number.SetWindowText(QString::number(record.group));
  // The owner appears as a bare number here, whereas Load asks for the contact name.
  m_owner.SetWindowText(QString::number(record.owner));
  m_name.SetWindowText(record.name);
  m_introduction.SetWindowText(record.introduction);
  m_loading = false;
  SetEditable(false);
}

bool CDlgGroupInfo::Collect(IBaseData* data) {
  const QString name = m_name.GetWindowText();
  if (name.isEmpty()) {
    (void)m_services->MessageBox(u"群名称不能为空!"_s, homedeck::kBoxOk, this);
    return false;
  }
  // Without a data object this only checks the name.
  if (!data) return true;
  (void)data->SetStr(u"strGroupName", BaseData::Wide(name));
  (void)data->SetStr(u"strGroupGonggao", BaseData::Wide(m_notice.GetWindowText()));
  (void)data->SetStr(u"strGroupJianjie", BaseData::Wide(m_introduction.GetWindowText()));
  return true;
}

void CDlgGroupInfo::OnTextChanged(int id) {
  if (m_loading) return;
  const QString* loaded = id == kIdName ? &m_loadedName : id == kIdNotice ? &m_loadedNotice : &m_loadedIntroduction;
  const CFlatEdit& edit = id == kIdName ? m_name : id == kIdNotice ? m_notice : m_introduction;
  // Changing "abc" to "abcd" tells the parent; going back to "abc" sends nothing, and does not
  // withdraw the earlier message.
  if (edit.GetWindowText() != *loaded && GetParent()) GetParent()->SendMessage(UM_GROUP_PAGE_CHANGED);
}

BOOL CDlgGroupInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == EN_CHANGE && (id == kIdName || id == kIdNotice || id == kIdIntroduction)) {
    OnTextChanged(id);
    return TRUE;
  }
  return CSAPrefsSubDlg::OnCommand(wParam, lParam);
}
