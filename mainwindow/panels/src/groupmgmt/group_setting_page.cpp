/*
 * Shows two sets of three radio buttons, fills them from the group's info or from a request
 * record, and writes the checked choices back when collected. The code sets and clears the checks
 * itself, and a button's index ties together its control id, its stored value and the remembered
 * choice. Load, ShowRecord and Collect update the remembered choices; a click is compared with
 * them, and only a differing one is reported to the parent window.
 */
#include "groupmgmt/group_setting_page.h"

#include "groupmgmt/group_record.h"
#include "groupmgmt/group_roles.h"
#include "groupmgmt/groupmgmt_ids.h"
#include "groupmgmt/groupmgmt_services.h"
#include "interfaces/group.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace homedeck::groupmgmt;

namespace {

// "cReceiveMsgType" of the receive-mode radios, by index.
constexpr BYTE kReceiveTypes[3] = {0, 4, 3};
// Same order as kReceiveTypes, because both are read with one index: the button at index 1 stores
// type 4.
constexpr int kReceiveIds[3] = {kIdReceivePrompt, kIdReceiveQuiet, kIdReceiveRefuse};
constexpr int kJoinIds[3] = {kIdJoinOption1, kIdJoinOption2, kIdJoinOption3};

}  // namespace

CDlgGroupSetting::CDlgGroupSetting(std::shared_ptr<GroupMgmtServices> services)
    : CSAPrefsSubDlg(kTemplateGroupSetting, nullptr), m_services(std::move(services)) {
  m_templateSize = {402, 364};
}

CDlgGroupSetting::~CDlgGroupSetting() {
  // The button and label members are destroyed only after this body, so they still exist while the
  // window goes down.
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgGroupSetting::OnInitDialog() {
  CSAPrefsSubDlg::OnInitDialog();
  const DWORD radio = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_RADIOBUTTON;
  (void)m_receiveLabel.Create(u"Static"_s, u"群消息设置:"_s, WS_CHILD | WS_VISIBLE, CRect(10, 15, 200, 33), this,
                              UINT(kIdReceiveLabel));
  const QString receiveTexts[3] = {u"接收并提示消息"_s, u"接收但不提示消息"_s, u"阻止此群的消息"_s};
  for (int i = 0; i < 3; ++i)
    (void)m_receive[i].Create(receiveTexts[i], radio, CRect(30, 40 + 26 * i, 300, 60 + 26 * i), this,
                              UINT(kReceiveIds[i]));
  (void)m_joinLabel.Create(u"Static"_s, u"身份验证:"_s, WS_CHILD | WS_VISIBLE, CRect(10, 130, 200, 148), this, 0);
  const QString joinTexts[3] = {u"允许任何人加入"_s, u"需要身份验证"_s, u"不允许任何人加入"_s};
  for (int i = 0; i < 3; ++i)
    (void)m_join[i].Create(joinTexts[i], radio, CRect(30, 155 + 26 * i, 300, 175 + 26 * i), this, UINT(kJoinIds[i]));
  // The join radios start disabled; Load enables them once the user's role is known, and
  // ShowRecord leaves them as they are.
  for (CButton& button : m_join) button.EnableWindow(FALSE);
  return TRUE;
}

void CDlgGroupSetting::CheckReceive(int index) {
  for (int i = 0; i < 3; ++i) m_receive[i].SetCheck(i == index ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgGroupSetting::CheckJoin(DWORD option) {
  // Join options count from 1 and buttons from 0, so option 2 checks index 1; option 0 clears all
  // three.
  for (int i = 0; i < 3; ++i) m_join[i].SetCheck(DWORD(i + 1) == option ? BST_CHECKED : BST_UNCHECKED);
}

int CDlgGroupSetting::CheckedReceive() {
  for (int i = 0; i < 3; ++i)
    if (m_receive[i].GetCheck() == BST_CHECKED) return i;
  return -1;
}

DWORD CDlgGroupSetting::CheckedJoin() {
  for (int i = 0; i < 3; ++i)
    if (m_join[i].GetCheck() == BST_CHECKED) return DWORD(i + 1);
  return 0;
}

void CDlgGroupSetting::Load(DWORD groupNumber, IGroup* group) {
  m_group = groupNumber;
  ComPtr<IBaseData> info;
  if (group) (void)group->GetInfo(info.Put());
  if (info) {
    BYTE type = 0xFF;
    if (SUCCEEDED(info->GetByte(u"cReceiveMsgType", &type))) {
      // Type 4 is found at index 1; a type outside the table leaves both the checks and the
      // remembered index unchanged.
      for (int i = 0; i < 3; ++i)
        if (kReceiveTypes[i] == type) {
          CheckReceive(i);
          m_receiveIndex = i;
        }
    }
    DWORD option = 0;
    if (SUCCEEDED(info->GetDword(u"dwGroupOption", &option)) && option >= 1 && option <= 3) {
      CheckJoin(option);
      m_joinOption = option;
    }
  }
  if (MayManage(RoleOf(group, m_services->SelfUin())))
    for (CButton& button : m_join) button.EnableWindow(TRUE);
}

void CDlgGroupSetting::ShowRecord(const GroupRecord& record) {
  if (record.option >= 1 && record.option <= 3) {
    CheckJoin(record.option);
    m_joinOption = record.option;
  }
  for (CButton& button : m_receive) button.ShowWindow(SW_HIDE);
  m_receiveLabel.ShowWindow(SW_HIDE);
  m_group = record.group;
}

// With no radio checked in a set, its value is not written and its remembered choice stays. A null
// `data` skips only the writes into it; the receive type still goes to the group. The remembered
// choices move on here, before any server reply, so later clicks are compared with what was
// collected.
bool CDlgGroupSetting::Collect(IBaseData* data, bool withJoinOption) {
  const int receive = CheckedReceive();
  if (receive >= 0) {
    if (data) (void)data->SetByte(u"cReceiveMsgType", kReceiveTypes[receive]);
    m_receiveIndex = receive;
    if (const ComPtr<IGroup> group = m_services->Group(m_group)) (void)group->SetRecvMsgType(kReceiveTypes[receive]);
  }
  if (withJoinOption) {
    const DWORD option = CheckedJoin();
    if (option != 0) {
      if (data) (void)data->SetDword(u"dwGroupOption", option);
      m_joinOption = option;
    }
  }
  return true;
}

BOOL CDlgGroupSetting::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CSAPrefsSubDlg::OnCommand(wParam, lParam);
  const int id = LOWORD(wParam);
  for (int i = 0; i < 3; ++i) {
    if (id == kReceiveIds[i]) {
      CheckReceive(i);
      // With index 0 remembered, a click on 2 is reported, while a click back on 0 only moves the
      // check.
      if (m_receiveIndex != i && GetParent()) GetParent()->SendMessage(UM_GROUP_PAGE_CHANGED);
      return TRUE;
    }
    if (id == kJoinIds[i]) {
      CheckJoin(DWORD(i + 1));
      if (m_joinOption != DWORD(i + 1) && GetParent()) GetParent()->SendMessage(UM_GROUP_PAGE_CHANGED);
      return TRUE;
    }
  }
  return CSAPrefsSubDlg::OnCommand(wParam, lParam);
}
