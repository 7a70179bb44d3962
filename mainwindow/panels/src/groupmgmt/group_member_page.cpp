/*
 * Shows a group's members in a report list and gathers edits to it until the dialog sends them.
 * The first show starts a timer whose handler calls LoadMembers, which rebuilds m_records from the
 * group object and applies the pending edits in m_edits. LoadMembers does not draw; the rows
 * change when Render runs next, for instance on the last login reply. Each row carries its
 * member's uin, and the handlers find members by that uin, not by row index. Administrator changes
 * are sent at once, while additions and deletions only go into m_edits and notify the parent.
 */
#include "groupmgmt/group_member_page.h"

#include <algorithm>

#include <QImage>

#include "groupmgmt/group_roles.h"
#include "groupmgmt/groupmgmt_ids.h"
#include "groupmgmt/groupmgmt_services.h"
#include "interfaces/group.h"
#include "interfaces/group_events.h"
#include "interfaces/homedeck.h"
#include "port/ui/commctrl.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace homedeck::groupmgmt;

namespace homedeck::groupmgmt {

// The page's group event sink, registered while the page exists.
class MemberPageEvents final : public ComObject<MemberPageEvents, SingleThreadCount, IGroupEventSink> {
 public:
  // The page is held by a bare pointer, not owned. Detach clears it, so an event that still
  // arrives while someone holds a reference to the sink returns S_OK without touching the
  // destroyed page.
  explicit MemberPageEvents(CDlgGroupMember* page) : m_page(page) {}
  void Detach() { m_page = nullptr; }
  HRESULT OnGroupEvent(LONG event, DWORD group, std::uintptr_t extra) override {
    return m_page ? m_page->OnGroupEvent(event, group, extra) : S_OK;
  }
  HRESULT OnGroupSysMsgEvent(LONG, DWORD, IBaseData*) override { return S_OK; }
  HRESULT OnGroupMessages(DWORD, IBaseArray*) override { return S_OK; }

 private:
  CDlgGroupMember* m_page;
  ~MemberPageEvents() = default;
};

}  // namespace homedeck::groupmgmt

namespace {

// kIconMask goes with the role icons and kHeadMask with the head pictures when they enter the
// image list; pixels of exactly that colour become transparent.
constexpr COLORREF kIconMask = RGB(255, 0, 228);
constexpr COLORREF kHeadMask = RGB(255, 0, 255);
constexpr COLORREF kBottomBand = RGB(240, 250, 252);

// The stem is a skin path without state suffix and extension, which SetLook adds.
struct ButtonLook {
  const char16_t* stem;
  const char16_t* tip;
};
constexpr ButtonLook kSetAdminLook{u"group\\setadmin", u"设置管理员"};
constexpr ButtonLook kRemoveAdminLook{u"group\\deladmin", u"删除管理员"};

// Derives one bitmap per button state from the stem: group\setadmin gives group\setadmin-n.bmp,
// then -h, -d and -s. The fourth bitmap argument stays empty.
void SetLook(CButtonEx& button, GroupMgmtServices& services, const ButtonLook& look) {
  const QString stem = QString::fromUtf16(look.stem);
  (void)button.SetBitmaps(services.SkinFile(stem + u"-n.bmp"_s), services.SkinFile(stem + u"-h.bmp"_s),
                          services.SkinFile(stem + u"-d.bmp"_s), QString(), services.SkinFile(stem + u"-s.bmp"_s));
  button.SetToolTip(QString::fromUtf16(look.tip));
}

}  // namespace

// The two reply sinks and the event sink are reference-counted objects that call back into this
// page and may outlive it, which is why the destructor detaches all three.
CDlgGroupMember::CDlgGroupMember(std::shared_ptr<GroupMgmtServices> services)
    : CSAPrefsSubDlg(kTemplateGroupMember, nullptr),
      m_services(std::move(services)),
      m_adminSink(Sink::Make(this, &CDlgGroupMember::OnAdminReply)),
      m_lastLoginSink(Sink::Make(this, &CDlgGroupMember::OnLastLoginReply)),
      m_events(MemberPageEvents::Make(this)) {
  m_templateSize = {402, 364};
}

CDlgGroupMember::~CDlgGroupMember() {
  // Everything that can call back is cut off before the window goes, so that a late reply or event
  // cannot reach a half-destroyed page. The window is destroyed in the body because the list and
  // button members still exist here.
  m_adminSink->Detach();
  m_lastLoginSink->Detach();
  m_services->UnregisterGroupSink(static_cast<IGroupEventSink*>(m_events.get()));
  m_events->Detach();
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgGroupMember::OnInitDialog() {
  CSAPrefsSubDlg::OnInitDialog();
  (void)m_services->RegisterGroupSink(static_cast<IGroupEventSink*>(m_events.get()));
  CRect client;
  GetClientRect(&client);
  (void)m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 10, 10), this,
                      UINT(kIdMemberList));
  m_list.InsertColumn(0, QString(), LVCFMT_LEFT, 30);
  m_list.InsertColumn(1, u"姓名"_s, LVCFMT_LEFT, 150);
  m_list.InsertColumn(2, u"性别"_s, LVCFMT_CENTER, 40);
  // The other three columns take 30 + 150 + 40 = 220 pixels, so this width leaves 18 pixels of the
  // client area free.
  m_list.InsertColumn(3, u"最后登陆时间"_s, LVCFMT_LEFT, client.Width() - 238);
  // The list leaves the bottom band (26 pixels) for the buttons.
  m_list.MoveWindow(0, 0, client.Width(), client.Height() - 26);
  (void)m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);

  const DWORD child = WS_CHILD | WS_TABSTOP;
  // The buttons are 22 pixels high and start 24 above the bottom, which leaves 2 pixels of the 26
  // pixel band above and below them.
  const int y = client.Height() - 24;
  (void)m_setAdmin.Create(QString(), child, CRect(5, y, 27, y + 22), this, UINT(kIdSetAdmin));
  (void)m_delete.Create(QString(), child, CRect(32, y, 54, y + 22), this, UINT(kIdDeleteMembers));
  (void)m_add.Create(QString(), child, CRect(59, y, 81, y + 22), this, UINT(kIdAddMembers));
  m_setAdmin.EnableWindow(FALSE);
  m_delete.EnableWindow(FALSE);

  (void)m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
  // Gives the image list index, or -1 when the file cannot be read; Render passes that on for a
  // row without an icon. By default scaled() does not blend pixels, so the mask colour stays
  // exact. Smooth scaling would leave a coloured fringe.
  const auto icon = [&](const QString& file) {
    const QImage image(m_services->SkinFile(file));
    return image.isNull() ? -1 : m_images.Add(image.scaled(16, 16), kIconMask);
  };
  m_ownerIcon = icon(u"Main\\creater.bmp"_s);
  m_adminIcon = icon(u"Main\\admin.bmp"_s);
  (void)m_list.SetImageList(&m_images, LVSIL_SMALL);
  m_list.EnableSortIcon(true, 0);

  SetLook(m_setAdmin, *m_services, kSetAdminLook);
  SetLook(m_delete, *m_services, {u"group\\delmember", u"删除成员"});
  SetLook(m_add, *m_services, {u"group\\addmember", u"添加成员"});
  // Loading shows the buttons the user's role allows.
  for (CButtonEx* button : {&m_setAdmin, &m_delete, &m_add}) button->ShowWindow(SW_HIDE);
  return TRUE;
}

int CDlgGroupMember::OwnRole() { return RoleOf(m_services->Group(m_group).get(), m_services->SelfUin()); }

// Called whenever the page window is shown; m_firstShow lets the timer start only once. The group
// number must be set by the time the timer fires, as the load reads m_group. Only the owner and
// administrators get the info tip style.
void CDlgGroupMember::OnFirstShow() {
  if (!m_firstShow) return;
  if (MayManage(OwnRole())) (void)m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_INFOTIP);
  m_firstShow = false;
  SetTimer(kLoadTimer, kLoadDelayMs);
}

void CDlgGroupMember::OnLoadTimer() {
  // A window timer repeats until it is killed, so without this the members would load again every
  // 800 ms.
  KillTimer(kLoadTimer);
  const ComPtr<IGroup> group = m_services->Group(m_group);
  LoadMembers(m_group, group.get());
  // The answer comes to OnLastLoginReply, which fills in the times and draws the rows.
  if (group) (void)group->FetchLastLoginTimes(m_lastLoginSink->Group());
}

// Returns the image list index of a member's head picture, scaled to 16 by 16, or -1 without
// contact information or a readable picture. Indexes are cached by file name, so members with the
// same picture share one image. Failures are not cached, so the next load tries the file again.
int CDlgGroupMember::HeadImage(DWORD uin) {
  if (!m_services->HasContactInfo()) return -1;
  WORD headIndex = 0;
  // Without contact data the index stays 0, and the file is looked up with that.
  if (const ComPtr<IBaseData> info = m_services->ContactInfo(uin, 1)) (void)info->GetWord(u"wHeadIndex", &headIndex);
  const QString file = m_services->HeadFile(uin, headIndex);
  if (const auto cached = m_headCache.find(file); cached != m_headCache.end()) return cached->second;
  const QImage picture(file);
  if (picture.isNull()) return -1;
  const int index = m_images.Add(picture.scaled(16, 16), kHeadMask);
  if (index >= 0) m_headCache[file] = index;
  return index;
}

// Rebuilds m_records in steps: save the rows of pending additions, read the group, drop the
// pending deletions, put the additions back, sort. With A, B and C in the group, C marked for
// deletion and D added, the result is A, B and D as long as both edits are still pending. A null
// group object gives no members but still keeps the additions that remain pending.
void CDlgGroupMember::LoadMembers(DWORD group, IGroup* object) {
  if (!m_list.GetSafeHwnd()) return;
  // Contacts added on the page and not saved yet keep their rows.
  std::vector<MemberRecord> added;
  for (const MemberRecord& record : m_records)
    if (m_edits.IsAdded(record.uin)) added.push_back(record);
  m_records.clear();
  m_loadedMembers.clear();
  m_group = group;

  ComPtr<IBaseArray> members;
  if (object) (void)object->GetMemberList(members.Put());
  UINT count = 0;
  if (members) (void)members->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> member;
    // An entry that cannot be read is skipped, so one bad entry does not stop the load.
    if (FAILED(members->GetData(i, member.Put())) || !member) continue;
    DWORD uin = 0;
    (void)member->GetDword(u"dwUin", &uin);
    // Holds every member read from the group, including those marked for deletion, because it is
    // filled before the filtering below. UpdateButtons uses it to tell real members from contacts
    // only added on the page.
    m_loadedMembers.push_back(uin);
    QString name;
    (void)BaseData::GetStr(member.get(), u"strName", name);
    BYTE gender = 0;
    (void)member->GetByte(u"cGender", &gender);
    MemberRecord record;
    record.role = RoleOf(object, uin);
    record.headImage = HeadImage(uin);
    record.name = MemberName(name, uin);
    record.genderText = GenderText(gender);
    record.uin = uin;
    m_records.push_back(record);
  }
  // Must come before the next two steps, which ask m_edits what is still pending after it has seen
  // the fresh member list.
  m_edits.Reconcile(m_loadedMembers);
  std::erase_if(m_records, [&](const MemberRecord& record) { return m_edits.IsDeleted(record.uin); });
  for (const MemberRecord& record : added)
    if (m_edits.IsAdded(record.uin)) m_records.push_back(record);
  SortRecords(m_records, 0, false);

  const int role = RoleOf(object, m_services->SelfUin());
  // Buttons are only shown here, never hidden; they start hidden in OnInitDialog. Only the owner
  // gets the administrator button.
  if (role == kRoleOwner) m_setAdmin.ShowWindow(SW_SHOW);
  if (MayManage(role)) {
    m_delete.ShowWindow(SW_SHOW);
    m_add.ShowWindow(SW_SHOW);
  }
}

// Draws all rows anew in the order of m_records. This drops the selection, so handlers must read
// the selected rows before they call it.
void CDlgGroupMember::Render() {
  (void)m_list.DeleteAllItems();
  for (const MemberRecord& record : m_records) {
    const int icon = record.role == kRoleOwner ? m_ownerIcon : record.role == kRoleAdmin ? m_adminIcon : -1;
    const int row = m_list.InsertItem(m_list.GetItemCount(), QString(), icon);
    if (row < 0) continue;
    LVITEMW name;
    name.mask = LVIF_TEXT | LVIF_IMAGE;
    name.iItem = row;
    name.iSubItem = 1;
    // The item structure wants a writable pointer, but setting an item only reads the text. The
    // pointer refers to the record's own string, so the record must not change before SetItem
    // returns.
    name.pszText = reinterpret_cast<LPWSTR>(const_cast<ushort*>(record.name.utf16()));
    name.iImage = record.headImage;
    (void)m_list.SetItem(&name);
    (void)m_list.SetItemText(row, 2, record.genderText);
    (void)m_list.SetItemText(row, 3, LastLoginText(record.lastLogin));
    (void)m_list.SetItemData(row, record.uin);
  }
}

// Starting from -1 searches from the top, so the rows come in ascending order and front() is the
// topmost selected one.
std::vector<int> CDlgGroupMember::SelectedRows() {
  std::vector<int> rows;
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  return rows;
}

DWORD CDlgGroupMember::RowUin(int row) { return DWORD(m_list.GetItemData(row)); }

void CDlgGroupMember::SetAdminLook(bool removing) {
  SetLook(m_setAdmin, *m_services, removing ? kRemoveAdminLook : kSetAdminLook);
}

// Decides by the topmost selected row, also when several are selected. The roles are read from the
// group each time, not from m_records.
void CDlgGroupMember::UpdateButtons() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) {
    SetAdminLook(false);
    m_setAdmin.EnableWindow(FALSE);
    m_delete.EnableWindow(FALSE);
    return;
  }
  const DWORD uin = RowUin(rows.front());
  const ComPtr<IGroup> group = m_services->Group(m_group);
  const int role = RoleOf(group.get(), uin);
  const int own = RoleOf(group.get(), m_services->SelfUin());
  // The group owner can be neither deleted nor made an administrator.
  if (role == kRoleOwner) {
    m_setAdmin.EnableWindow(FALSE);
    m_delete.EnableWindow(FALSE);
    m_add.EnableWindow(TRUE);
    return;
  }
  const bool loaded = std::find(m_loadedMembers.begin(), m_loadedMembers.end(), uin) != m_loadedMembers.end();
  // Needs exactly one selected row and a member the group already has; a contact only added on the
  // page cannot get a role yet.
  m_setAdmin.EnableWindow(rows.size() == 1 && loaded);
  m_add.EnableWindow(TRUE);
  if (role == kRoleAdmin) {
    // An administrator can be deleted only by the owner. If the user is an administrator too, the
    // button is disabled.
    m_delete.EnableWindow(own == kRoleOwner);
    SetAdminLook(true);
  } else {
    SetAdminLook(false);
    m_delete.EnableWindow(TRUE);
  }
}

// Asks for the opposite of the member's present role. m_pendingUin remembers whom the request is
// about until OnAdminChanged finds that member in the group.
void CDlgGroupMember::OnSetAdmin() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  m_pendingUin = RowUin(rows.front());
  const ComPtr<IGroup> group = m_services->Group(m_group);
  const bool admin = RoleOf(group.get(), m_pendingUin) == kRoleAdmin;
  if (group) (void)group->SetGroupAdmin(m_pendingUin, admin ? 0 : 1, m_adminSink->Group());
  // Both buttons stay disabled until a click or selection change runs UpdateButtons again.
  m_delete.EnableWindow(FALSE);
  m_setAdmin.EnableWindow(FALSE);
}

// Only failures are handled here; the limit code gets its own text, and any other code the general
// one.
void CDlgGroupMember::OnAdminReply(LONG code, IBaseData* data) {
  if (code == GroupResult::Success) return;  // the role arrives as group event 11
  const QString text = ReplyRetCode(data) == kAdminLimitCode ? u"管理员人数已经达到上限!"_s : u"设置管理员失败!"_s;
  (void)m_services->MessageBox(text, homedeck::kBoxOk, this);
}

// Takes the new role from the group for the member in m_pendingUin. When no request is pending the
// loop does not run and the list is only redrawn.
void CDlgGroupMember::OnAdminChanged() {
  const ComPtr<IGroup> group = m_services->Group(m_group);
  ComPtr<IBaseArray> members;
  if (group) (void)group->GetMemberList(members.Put());
  UINT count = 0;
  if (members) (void)members->GetCount(&count);
  for (UINT i = 0; i < count && m_pendingUin != 0; ++i) {
    ComPtr<IBaseData> member;
    DWORD uin = 0;
    if (FAILED(members->GetData(i, member.Put())) || !member || FAILED(member->GetDword(u"dwUin", &uin))) continue;
    if (uin != m_pendingUin) continue;
    // Clearing this also ends the loop through its condition. The code below therefore uses the
    // local uin.
    m_pendingUin = 0;
    const int role = RoleOf(group.get(), uin);
    for (MemberRecord& record : m_records)
      if (record.uin == uin) record.role = role;
  }
  Render();
}

void CDlgGroupMember::NotifyChanged() {
  if (GetParent()) GetParent()->SendMessage(UM_GROUP_PAGE_CHANGED);
}

void CDlgGroupMember::OnDeleteMembers() {
  // The row numbers are collected before anything changes. The list itself is not redrawn until
  // the loop is over, so RowUin stays right while m_records shrinks.
  for (const int row : SelectedRows()) {
    const DWORD uin = RowUin(row);
    std::erase_if(m_records, [&](const MemberRecord& record) { return record.uin == uin; });
    // Nothing is sent here; the dialog reads the pending deletions from Edits() when it saves.
    m_edits.Remove(uin);
    NotifyChanged();
  }
  Render();
  m_delete.EnableWindow(FALSE);
  m_setAdmin.EnableWindow(FALSE);
}

// The choice comes back as UM_PICKED_CONTACTS, which WindowProc hands to OnMembersChosen.
void CDlgGroupMember::OnAddMembers() { m_services->PickContacts(m_group, this); }

HRESULT CDlgGroupMember::OnMembersChosen(const std::vector<DWORD>& uins) {
  if (!m_services->HasContactInfo()) return E_FAIL;
  for (const DWORD uin : uins) {
    // Accepted contacts join m_records at once, so a number that occurs twice in the input is
    // added only once. A member deleted on the page is no longer held and can be picked again.
    const bool held =
        std::any_of(m_records.begin(), m_records.end(), [&](const MemberRecord& r) { return r.uin == uin; });
    if (held) continue;
    const ComPtr<IBaseData> info = m_services->ContactInfo(uin, 3);
    if (!info) continue;
    QString name;
    (void)BaseData::GetStr(info.get(), u"strName", name);
    BYTE gender = 0;
    (void)info->GetByte(u"cGender", &gender);
    MemberRecord record;
    record.headImage = HeadImage(uin);
    record.name = name;
    record.genderText = GenderText(gender);
    record.uin = uin;
    // New rows go to the end and stay there until the next sort.
    m_records.push_back(record);
    m_edits.Add(uin);
  }
  if (!uins.empty()) NotifyChanged();
  Render();
  return S_OK;
}

// Matches the times to the records by uin and ignores entries for unknown members. Without data
// the count stays 0 and the list is just redrawn.
void CDlgGroupMember::OnLastLoginReply(LONG code, IBaseData* data) {
  if (code != GroupResult::Success) {
    (void)m_services->MessageBox(u"拉取成员最近登录时间失败!"_s, homedeck::kBoxOk, this);
    return;
  }
  ComPtr<IBaseArray> times;
  if (data) (void)data->GetArray(u"arrMemLastLoginTimeList", times.Put());
  UINT count = 0;
  if (times) (void)times->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> entry;
    if (FAILED(times->GetData(i, entry.Put())) || !entry) continue;
    DWORD uin = 0;
    DWORD seconds = 0;
    (void)entry->GetDword(u"dwGroupMemUin", &uin);
    (void)entry->GetDword(u"dwMemLastLoginTime", &seconds);
    for (MemberRecord& record : m_records)
      if (record.uin == uin) record.lastLogin = seconds;
  }
  Render();
}

// Reloads the records for the four change events of this group. Known events of other groups are
// accepted without effect, and unknown events return E_NOTFOUND.
HRESULT CDlgGroupMember::OnGroupEvent(LONG event, DWORD group, std::uintptr_t) {
  switch (event) {
    case GroupEvent::kLeftList:
    case 12:
    case 13:
    case GroupEvent::kCustomHeadChanged:
      if (group == m_group) {
        const ComPtr<IGroup> object = m_services->Group(m_group);
        LoadMembers(m_group, object.get());
      }
      return S_OK;
    case GroupEvent::kAdminChanged:
      if (group == m_group) OnAdminChanged();
      return S_OK;
    case 9:
      return S_OK;
    default:
      return E_NOTFOUND;
  }
}

// Type 1 opens a plain chat and type 3 does nothing. Any other type, including a missing relation
// taken as 0, opens a chat with a context that names both the member and the group.
void CDlgGroupMember::OnMemberDblClick() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  const DWORD uin = RowUin(rows.front());
  const std::optional<DWORD> relation = m_services->RelationType(uin);
  const DWORD type = relation.value_or(0);
  if (type == 1) {
    m_services->OpenChat(uin, 0, nullptr);
    return;
  }
  if (type == 3) return;
  ComPtr<IBaseData> context;
  if (!BaseData::CreateData(context.Put()) || !context) return;
  (void)context->SetDword(u"dwToUin", uin);
  (void)context->SetByte(u"cSessionType", 2);
  (void)context->SetDword(u"dwRootUin", m_group);
  m_services->OpenChat(uin, 2, context.get());
}

void CDlgGroupMember::OnColumnClick(int column) {
  // Repeated clicks on one column alternate. The first click on column 1 sorts with false and sets
  // m_sortAscending to true; the second sorts with true and sets it back to false. Both lines
  // compare with the old m_sortColumn, so it must be updated after them.
  const bool second = column == m_sortColumn && m_sortAscending;
  SortRecords(m_records, column, second);
  m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
  m_sortColumn = column;
  m_list.SetSortColumn(column);
  Render();
}

BOOL CDlgGroupMember::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kIdSetAdmin:
        OnSetAdmin();
        return TRUE;
      case kIdDeleteMembers:
        OnDeleteMembers();
        return TRUE;
      case kIdAddMembers:
        OnAddMembers();
        return TRUE;
      default:
        break;
    }
  }
  return CSAPrefsSubDlg::OnCommand(wParam, lParam);
}

// The header control sends its notifications to the list, its parent, so they are caught here and
// not in the page. A TRUE result refuses the width change. Both the wide and the narrow code are
// checked, as either can arrive.
BOOL CGroupMemberList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && (header->code == HDN_ITEMCHANGINGW || header->code == HDN_ITEMCHANGINGA)) {
    if (result) *result = TRUE;
    return TRUE;
  }
  return CListCtrlEx::OnNotify(wParam, lParam, result);
}

BOOL CDlgGroupMember::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == UINT_PTR(kIdMemberList)) {
    switch (header->code) {
      case NM_CLICK:
      // Together with the click this keeps the buttons right for selections made by mouse or
      // keyboard.
      case LVN_ITEMCHANGED:
        UpdateButtons();
        return TRUE;
      case NM_DBLCLK:
        OnMemberDblClick();
        return TRUE;
      case LVN_COLUMNCLICK:
        OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
        return TRUE;
      default:
        break;
    }
  }
  return CSAPrefsSubDlg::OnNotify(wParam, lParam, result);
}

BOOL CDlgGroupMember::OnEraseBkgnd(CDC* dc) {
  const BOOL done = CSAPrefsSubDlg::OnEraseBkgnd(dc);
  CRect client;
  GetClientRect(&client);
  // Painted after the base has erased the background, or it would be covered. This is the strip
  // the list leaves free.
  dc->FillSolidRect(CRect(0, client.Height() - 26, client.Width(), client.Height()), kBottomBand);
  return done;
}

LRESULT CDlgGroupMember::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SHOWWINDOW:
      if (wParam) OnFirstShow();
      break;
    case WM_TIMER:
      if (wParam == kLoadTimer) {
        OnLoadTimer();
        return 0;
      }
      break;
    case UM_PICKED_CONTACTS: {
      // The vector belongs to the sender and is read only during this call, so it must stay alive
      // until the message returns.
      const auto* uins = reinterpret_cast<const std::vector<DWORD>*>(wParam);
      return uins ? LRESULT(OnMembersChosen(*uins)) : 0;
    }
    default:
      break;
  }
  return CSAPrefsSubDlg::WindowProc(message, wParam, lParam);
}
