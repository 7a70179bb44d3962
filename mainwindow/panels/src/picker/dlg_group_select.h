// The contact picker "选择联系人": the user's buddies by folder (and, except when picking for a
// group, the members of the user's groups) on the left, the chosen people on the right. OK
// creates a discussion, adds members to one, or hands the chosen Uins to the window that asked.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "lookkit/base_dlg.h"
#include "lookkit/button_ex.h"
#include "picker/group_select_list.h"
#include "picker/picked_contacts.h"
#include "port/com.h"
#include "port/visibility.h"

struct IBaseArray;
struct IBaseData;

namespace homedeck::picker {
class PickerServices;

// Modes of the picker.
inline constexpr LONG kCreateDiscuss = 0;
inline constexpr LONG kSelectForGroup = 1;
inline constexpr LONG kAddToDiscuss = 2;

// Runs the picker modally and answers the dialog's result. Mode 0 creates a discussion from
// `preset` members; mode 1 sends the chosen Uins of group `number` to `parent`; mode 2 adds
// people to discussion `number`, starting from `preset`. Records of `preset` carry "dwUin"
// and "dwGroupID".
INT_PTR RunContactPicker(LONG mode, LONG number, IBaseArray* preset, CWnd* parent,
                         std::shared_ptr<PickerServices> services);
INT_PTR RunContactPicker(LONG mode, LONG number, IBaseArray* preset, CWnd* parent);

}  // namespace homedeck::picker

class ZV_TEST_API CDlgGroupSelect : public CBaseDlg {
 public:
  static constexpr UINT kTemplateId = 6191;
  static constexpr UINT kLeftListId = 10018;
  static constexpr UINT kRightListId = 10019;
  static constexpr UINT kLeftPlaceholderId = 6086;
  static constexpr UINT kRightPlaceholderId = 6045;
  static constexpr UINT kAddId = 6002;
  static constexpr UINT kRemoveId = 6003;
  static constexpr DWORD kHiddenFolder = 0x0FFFFFFF;
  static constexpr WORD kDefaultMemberLimit = 100;

  // `initial` may be null; `opener` receives the result in mode 1.
  CDlgGroupSelect(LONG mode, DWORD target, IBaseArray* initial, CWnd* opener,
                  std::shared_ptr<homedeck::picker::PickerServices> services);
  ~CDlgGroupSelect() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void OnAdd();
  void OnRemove();

  // (Uin, source id) in the right list's order.
  const std::vector<std::pair<DWORD, DWORD>>& Chosen() const { return m_chosen; }
  bool OkEnabled() const { return m_okState != 0; }
  // The result the dialog ended with; 0 while it runs.
  int Result() const { return m_result; }
  IBaseData* Request() const { return m_request.get(); }
  CGroupSelectList& LeftList() { return m_left; }
  CGroupSelectList& RightList() { return m_right; }

 private:
  bool IsInitial(DWORD uin) const;
  bool IsChosen(DWORD uin) const;
  std::vector<DWORD> TargetGroupMembers();
  void FillBuddies();
  void FillGroups();
  void UpdateOk();
  void OnLeftSelection(const std::vector<DWORD>& uins);
  ComPtr<IBaseData> MemberRecord(DWORD uin, DWORD source);
  void SendToDiscussion();
  void Finish(int result);

  const LONG m_mode;
  const DWORD m_target;
  CWnd* m_opener;
  std::shared_ptr<homedeck::picker::PickerServices> m_services;
  std::vector<std::pair<DWORD, DWORD>> m_chosen;
  std::vector<DWORD> m_initial;
  int m_okState = 0;
  int m_result = 0;
  ComPtr<IBaseData> m_request;
  CWnd m_leftPlace;
  CWnd m_rightPlace;
  CGroupSelectList m_left;
  CGroupSelectList m_right;
  CButtonEx m_ok;
  CButtonEx m_cancel;
  CButtonEx m_add;
  CButtonEx m_remove;
};
