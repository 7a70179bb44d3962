// The contact picker dialog: filling both lists, moving people between them and acting on OK
// in the dialog's mode.
#include "picker/dlg_group_select.h"

#include <algorithm>

#include "picker/picker_services.h"
#include "port/messages.h"
#include "port/ui/winuser.h"
#include "port/wformat.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using homedeck::picker::PickerServices;

namespace {

// Keeps the picked people twice: as (Uin, source) pairs in m_chosen and as rows of the right list.
// OnInitDialog seeds both from the preset, and OnAdd and OnRemove change both, so an edit to one
// needs the matching edit to the other. The lists report clicks through WindowProc and the arrow
// buttons through OnCommand, and both routes end in the same two methods. UpdateOk then compares
// m_chosen with m_initial, which steers the OK button and the question in OnCancel. OnOK sends the
// right list's rows in mode 1 and builds records from m_chosen otherwise.
constexpr CSize kDialogSize{460, 380};
// Both lists are 190 pixels wide. The 46 pixel buttons stand in the 56 pixel gap between them,
// with 5 pixels free on either side.
constexpr CRect kLeftPlace(12, 36, 202, 330);
constexpr CRect kRightPlace(258, 36, 448, 330);
constexpr CRect kAddPlace(207, 140, 253, 164);
constexpr CRect kRemovePlace(207, 180, 253, 204);
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | WS_TABSTOP;
constexpr int kPersonKind = 3;
const QString kCaption = QStringLiteral("提示");

}  // namespace

// Both lists take their services from m_services, because the parameter has been moved from by
// then. This works only while m_services is declared before m_left and m_right.
CDlgGroupSelect::CDlgGroupSelect(LONG mode, DWORD target, IBaseArray* initial, CWnd* opener,
                                 std::shared_ptr<PickerServices> services)
    : CBaseDlg(kTemplateId, opener),
      m_mode(mode),
      m_target(target),
      m_opener(opener),
      m_services(std::move(services)),
      m_left(m_services),
      m_right(m_services) {
  m_templateSize = kDialogSize;
  m_templateStyle = WS_POPUP;
  UINT count = 0;
  if (initial && SUCCEEDED(initial->GetCount(&count))) {
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> member;
      DWORD uin = 0;
      DWORD group = 0;
      // A preset record without a Uin is left out. One without a group keeps source 0, which
      // MemberRecord reads as "no group".
      if (FAILED(initial->GetData(i, member.Put())) || !member || FAILED(member->GetDword(u"dwUin", &uin))) continue;
      (void)member->GetDword(u"dwGroupID", &group);
      m_chosen.emplace_back(uin, group);
      m_initial.push_back(uin);
    }
  }
}

// The child controls are members, so the window has to go down here, while they still exist.
CDlgGroupSelect::~CDlgGroupSelect() {
  if (m_hWnd) DestroyWindow();
}

bool CDlgGroupSelect::IsInitial(DWORD uin) const {
  return std::find(m_initial.begin(), m_initial.end(), uin) != m_initial.end();
}

bool CDlgGroupSelect::IsChosen(DWORD uin) const {
  return std::any_of(m_chosen.begin(), m_chosen.end(), [uin](const auto& pair) { return pair.first == uin; });
}

BOOL CDlgGroupSelect::OnInitDialog() {
  CBaseDlg::OnInitDialog();
  SetWindowText(u"选择联系人"_s);
  SetCaption(u"选择联系人"_s, FALSE);

  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  (void)m_add.Create(u">>"_s, child, kAddPlace, this, kAddId);
  (void)m_remove.Create(u"<<"_s, child, kRemovePlace, this, kRemoveId);
  (void)m_ok.Create(u"确定"_s, child, CRect(0, 0, 70, 24), this, IDOK);
  (void)m_cancel.Create(u"取消"_s, child, CRect(0, 0, 70, 24), this, IDCANCEL);
  // Nothing is selected or changed yet. OnLeftSelection, the kChosenSelected message and UpdateOk
  // enable these buttons later.
  m_add.EnableWindow(FALSE);
  m_remove.EnableWindow(FALSE);
  m_ok.EnableWindow(FALSE);

  (void)m_leftPlace.CreateEx(0, u"Static"_s, {}, WS_CHILD, kLeftPlace, this, kLeftPlaceholderId);
  (void)m_rightPlace.CreateEx(0, u"Static"_s, {}, WS_CHILD, kRightPlace, this, kRightPlaceholderId);
  (void)m_left.Create(kListStyle, kLeftPlace, this, kLeftListId);
  // Set before the window exists, this turns the list into the chosen side: it sends the other set
  // of messages and marks newcomers. Its single folder has id 0, starts open and has no header;
  // the rows added below and in OnAdd go into it.
  m_right.m_sourceList = 0;
  (void)m_right.Create(kListStyle, kRightPlace, this, kRightListId);
  (void)m_right.AddFolder(QString(), 0, 0, 0, 0);

  // Outside group selection the user is among the people of the conversation from the start.
  if (m_mode != homedeck::picker::kSelectForGroup && m_chosen.empty()) {
    // Being in m_initial too, the user's own entry cannot be removed and does not count as a
    // change that enables OK.
    const DWORD self = m_services->SelfUin();
    m_chosen.emplace_back(self, 0);
    m_initial.push_back(self);
  }
  // The source travels as an owner value because AddItem fills sourceId with the folder id, here
  // 0. The kind kKeptEntry makes RemoveSelected leave these rows in place.
  for (const auto& [uin, source] : m_chosen)
    (void)m_right.AddItem(0, m_services->ContactName(uin), -1, CGroupSelectList::kKeptEntry, int(source), FALSE, uin);
  m_right.SetInitialUins(m_initial);
  m_right.Invalidate();

  FillBuddies();
  if (m_mode != homedeck::picker::kSelectForGroup) FillGroups();
  m_left.Invalidate();

  m_ok.SetDefaultBitmaps();
  m_cancel.SetDefaultBitmaps();
  m_add.SetInSideDefaultBitmaps();
  m_remove.SetInSideDefaultBitmaps();
  CRect client;
  GetClientRect(&client);
  // Cancel ends 7 pixels from the right edge and OK ends 4 pixels before Cancel. In a client 460
  // wide, OK covers 309 to 379 and Cancel 383 to 453.
  m_cancel.MoveWindow(client.right - 77, client.bottom - 29, 70, 24);
  m_ok.MoveWindow(client.right - 77 - 74, client.bottom - 29, 70, 24);
  return TRUE;
}

void CDlgGroupSelect::FillBuddies() {
  for (DWORD folder : m_services->FolderIds()) {
    if (folder == kHiddenFolder) continue;
    (void)m_left.AddFolder(m_services->FolderName(folder), int(folder), 1, 1, 1);
    const std::vector<DWORD> uins = m_services->FolderContacts(folder);
    for (std::size_t i = 0; i < uins.size(); ++i) {
      const auto contact = m_services->ContactInfo(uins[i]);
      if (!contact) continue;
      (void)m_left.AddItem(int(folder), contact->name, contact->gender, kPersonKind, 0, i + 1 == uins.size(), uins[i]);
    }
  }
}

// The group number serves as folder id, and AddItem copies it to sourceId, so a person picked here
// carries the group along to MemberRecord. Groups with a zero memberFlag and the user's own Uin
// are left out.
void CDlgGroupSelect::FillGroups() {
  const DWORD self = m_services->SelfUin();
  for (DWORD number : m_services->GroupNumbers()) {
    const auto group = m_services->Group(number);
    if (!group || group->memberFlag == 0) continue;
    (void)m_left.AddFolder(group->name, int(number), 1, 0, 1);
    for (DWORD uin : group->members) {
      if (uin == self) continue;
      const QString text = m_services->ContactName(uin) + u'(' + QString::number(uin) + u')';
      (void)m_left.AddItem(int(number), text, -1, 0, 0, FALSE, uin);
    }
  }
}

// Gives an empty list when the group is not found, and then nobody is held back as an existing
// member.
std::vector<DWORD> CDlgGroupSelect::TargetGroupMembers() {
  const auto group = m_services->Group(m_target);
  return group ? group->members : std::vector<DWORD>{};
}

// One addable person in the selection is enough to enable Add; OnAdd applies the same two tests
// again and drops the others.
void CDlgGroupSelect::OnLeftSelection(const std::vector<DWORD>& uins) {
  const std::vector<DWORD> members =
      m_mode == homedeck::picker::kSelectForGroup ? TargetGroupMembers() : std::vector<DWORD>{};
  const bool addable = std::any_of(uins.begin(), uins.end(), [&](DWORD uin) {
    return !IsChosen(uin) && std::find(members.begin(), members.end(), uin) == members.end();
  });
  m_add.EnableWindow(addable);
}

// GetSelectedItems has already expanded selected headers and merged repeated Uins, so only members
// of the target group and people chosen earlier remain to be filtered.
void CDlgGroupSelect::OnAdd() {
  std::vector<tagSelectItem> picked;
  m_left.GetSelectedItems(picked);
  const std::vector<DWORD> members =
      m_mode == homedeck::picker::kSelectForGroup ? TargetGroupMembers() : std::vector<DWORD>{};
  std::vector<tagSelectItem> added;
  for (const tagSelectItem& item : picked) {
    if (std::find(members.begin(), members.end(), item.uin) != members.end() || IsChosen(item.uin)) continue;
    // For a group member sourceId is the group number, for a buddy it is the buddy folder's id.
    // MemberRecord tells the two apart.
    m_chosen.emplace_back(item.uin, DWORD(item.sourceId));
    added.push_back(item);
  }
  m_right.AddItemsToFirstFolder(added);
  m_add.EnableWindow(FALSE);
  UpdateOk();
}

// m_chosen must be updated first, because RemoveSelected clears the selection that is read here.
// Initial people are skipped here by Uin and in the list by their kind.
void CDlgGroupSelect::OnRemove() {
  std::vector<tagSelectItem> selected;
  m_right.GetSelectedItems(selected);
  for (const tagSelectItem& item : selected) {
    if (IsInitial(item.uin)) continue;
    m_chosen.erase(
        std::remove_if(m_chosen.begin(), m_chosen.end(), [&](const auto& pair) { return pair.first == item.uin; }),
        m_chosen.end());
  }
  m_right.RemoveSelected();
  m_remove.EnableWindow(FALSE);
  UpdateOk();
}

// Only newcomers count: adding one person enables OK, and removing that person again disables it.
void CDlgGroupSelect::UpdateOk() {
  m_okState = std::any_of(m_chosen.begin(), m_chosen.end(), [this](const auto& pair) { return !IsInitial(pair.first); })
                  ? 1
                  : 0;
  m_ok.EnableWindow(m_okState != 0);
}

// A nonzero source alone does not prove a group, since buddies carry their folder id there; hence
// the IsBuddy test. Returns null when no record can be created, and the callers then skip that
// person.
ComPtr<IBaseData> CDlgGroupSelect::MemberRecord(DWORD uin, DWORD source) {
  ComPtr<IBaseData> record;
  if (!BaseData::CreateData(record.Put())) return {};
  (void)record->SetDword(u"dwMemUin", uin);
  // Someone met only in a group joins through that group.
  const bool throughGroup = source != 0 && !m_services->IsBuddy(uin);
  (void)record->SetByte(u"@cRelation", throughGroup ? 1 : 0);
  (void)record->SetDword(u"dwGroupId", throughGroup ? source : 0);
  return record;
}

void CDlgGroupSelect::SendToDiscussion() {
  std::vector<DWORD> present;
  const HRESULT found = m_services->DiscussMembers(m_target, present);
  if (FAILED(found)) return;
  ComPtr<IBaseArray> members;
  if (!BaseData::CreateArray(members.Put())) return;
  // S_OK means the discussion exists, so just the people not yet in it are added. Another success
  // code falls through to creating a new discussion with everyone in m_chosen.
  if (found == S_OK) {
    for (const auto& [uin, source] : m_chosen) {
      if (std::find(present.begin(), present.end(), uin) != present.end()) continue;
      if (const auto record = MemberRecord(uin, source)) (void)members->AddData(record.get());
    }
    m_services->AddDiscussMembers(m_target, members.get());
    return;
  }
  for (const auto& [uin, source] : m_chosen)
    if (const auto record = MemberRecord(uin, source)) (void)members->AddData(record.get());
  // The request is held in a member so that Request() can still return it after this call.
  m_request.reset();
  if (!BaseData::CreateData(m_request.Put())) return;
  (void)m_request->SetStr(u"strDiscussName", u"");
  (void)m_request->SetArray(u"arCreateDiscMemList", members.get());
  (void)m_services->CreateDiscuss(m_request.get());
}

void CDlgGroupSelect::OnOK() {
  if (m_mode == homedeck::picker::kAddToDiscuss) {
    // Without a configured value the limit is 100: 100 people pass and 101 get the message. People
    // present from the start count too, and the dialog stays open so that some can be removed.
    const WORD limit = m_services->ConfigWord(u"SCOPE_DISCUSS_MEMBER_MAXNUM"_s).value_or(kDefaultMemberLimit);
    if (m_chosen.size() > limit) {
      const QString text = port::FormatWideV(u"选择的人数超过%d人上限！", int(limit));
      (void)m_services->MessageBox(kCaption, text, 1, this);
      return;
    }
  }
  if (m_mode == homedeck::picker::kSelectForGroup) {
    std::vector<DWORD> uins;
    if (!m_right.m_folders.empty())
      for (const tagSelectItem& item : m_right.m_folders.front().items) uins.push_back(item.uin);
    // The receiver gets a pointer to a local vector. SendMessage returns after the message is
    // handled, so the pointer is valid during that call only and the receiver must copy what it
    // keeps.
    if (!uins.empty() && m_opener && m_opener->GetSafeHwnd())
      (void)::SendMessage(m_opener->GetSafeHwnd(), UM_PICKED_CONTACTS, reinterpret_cast<WPARAM>(&uins), 0);
  } else {
    SendToDiscussion();
  }
  Finish(IDOK);
}

// Asks only when UpdateOk has seen a newcomer. Agreeing runs OnOK, which may still keep the dialog
// open because of the member limit.
void CDlgGroupSelect::OnCancel() {
  if (m_okState == 1) {
    if (m_services->MessageBox(kCaption, u"资料内容有修改，是否保存?"_s, 2, this) == S_OK) {
      OnOK();
      return;
    }
  }
  Finish(IDCANCEL);
}

void CDlgGroupSelect::Finish(int result) {
  m_result = result;
  EndDialog(result);
}

// Handles just the two arrow buttons; OK and Cancel go on to the base class.
BOOL CDlgGroupSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(DWORD(wParam)) == BN_CLICKED) {
    switch (LOWORD(DWORD(wParam))) {
      case kAddId:
        OnAdd();
        return TRUE;
      case kRemoveId:
        OnRemove();
        return TRUE;
      default:
        break;
    }
  }
  return CBaseDlg::OnCommand(wParam, lParam);
}

// Up, Down and Enter are swallowed wherever the focus is, so the base class does not see them.
// They reach a list only when that list has the focus.
BOOL CDlgGroupSelect::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN &&
      (msg->wParam == VK_UP || msg->wParam == VK_DOWN || msg->wParam == VK_RETURN)) {
    CWnd* focus = CWnd::GetFocus();
    if (focus == &m_left || focus == &m_right) focus->SendMessage(CGroupSelectList::kForwardedKey, msg->wParam, 0);
    return TRUE;
  }
  return CBaseDlg::PreTranslateMessage(msg);
}

LRESULT CDlgGroupSelect::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CGroupSelectList::kSourceActivated:
      OnAdd();
      return 0;
    case CGroupSelectList::kSourceSelected:
      // The vector belongs to the sending list and lives only until this message returns.
      if (const auto* uins = reinterpret_cast<const std::vector<DWORD>*>(wParam)) OnLeftSelection(*uins);
      return 0;
    case CGroupSelectList::kChosenActivated:
      OnRemove();
      return 0;
    case CGroupSelectList::kChosenSelected:
      m_remove.EnableWindow(wParam > 0);
      return 0;
    default:
      return CBaseDlg::WindowProc(message, wParam, lParam);
  }
}

namespace homedeck::picker {

INT_PTR RunContactPicker(LONG mode, LONG number, IBaseArray* preset, CWnd* parent,
                         std::shared_ptr<PickerServices> services) {
  CDlgGroupSelect dialog(mode, DWORD(number), preset, parent, std::move(services));
  return *dialog.DoModal();
}

// Same picker, with the services that NewCorePickerServices supplies.
INT_PTR RunContactPicker(LONG mode, LONG number, IBaseArray* preset, CWnd* parent) {
  return RunContactPicker(mode, number, preset, parent, NewCorePickerServices());
}

}  // namespace homedeck::picker
