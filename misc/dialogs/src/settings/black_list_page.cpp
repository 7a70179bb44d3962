/*
 * Shows two lists of blocked users side by side and lets the user delete rows; the services hear
 * of it only in Save. Each row carries its Uin as item data, which is what incoming contact
 * information is matched against and what Save collects. Users whose name is not at hand are
 * requested in one batch when the page opens, and their rows are filled in later through
 * OnContactInfo.
 */
#include "settings/black_list_page.h"

#include "addbuddy/reply_sink.h"
#include "interfaces/black_list.h"
#include "interfaces/contact_finder.h"
#include "interfaces/contact_info.h"
#include "interfaces/talkpane_setting.h"
#include "shared/base_data.h"
#include "shared/contact_info_event_sink.h"
#include "shared/cs_cmd.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
// The position in these arrays is the list number used throughout the page: 0 is the black list, 1
// the temporary one. m_lists, m_removeButtons and m_edited follow the same order.
constexpr int kListIds[] = {kIdBlackList, kIdTempBlackList};
constexpr int kRemoveIds[] = {kIdRemoveBlocked, kIdRemoveTempBlocked};
constexpr LONG kInfoArrived = 1;
}  // namespace

// The information sink calls back into this object, so the destructor has to unhook it. The fetch
// sink has no handler of its own: the names it asks for are picked up from the contact information
// event instead.
CInterruptConfigDlg::CInterruptConfigDlg(const SettingsEnvironment& environment)
    : CConfigPage(kBlackListTemplate, environment),
      m_infoSink(ContactInfoEventSink::Make([this](LONG event, DWORD uin) { OnContactInfo(event, uin); })),
      m_fetchSink(ReplySink::Make(nullptr)) {
  (void)CsCmd::RegisterExtension(uuidof<IContactIMInfoEvt>(), nullptr, m_infoSink.get());
}

// Detaching after unregistering keeps a sink that is still referenced elsewhere from calling into
// a destroyed page. The pending request is cancelled with the same keyed sink that started it.
CInterruptConfigDlg::~CInterruptConfigDlg() {
  (void)CsCmd::UnregisterExtension(uuidof<IContactIMInfoEvt>(), m_infoSink.get());
  m_infoSink->Detach();
  if (const auto finder = Service<IContactFingerMgr>()) (void)finder->CancelGetStrangersInfo(m_fetchSink->Keyed());
}

BOOL CInterruptConfigDlg::OnInitDialog() {
  CConfigPage::OnInitDialog();
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  const QString firstColumns[] = {u"查询ID"_s, u"ID"_s};
  static_assert(std::size(kListIds) == std::tuple_size_v<decltype(m_lists)> &&
                    std::size(kRemoveIds) == std::tuple_size_v<decltype(m_removeButtons)>,
                "a list and a remove button per id");
  for (size_t i = 0; i < std::size(kListIds); ++i) {
    // List 0 spans x 10 to 200 and list 1 spans 210 to 400; each remove button sits under the
    // right end of its list.
    const int left = 10 + int(i) * 200;
    (void)m_lists[i].Create(child | LVS_REPORT | LVS_SINGLESEL, CRect(left, 10, left + 190, 300), this,
                            UINT(kListIds[i]));
    (void)m_lists[i].SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    (void)m_lists[i].InsertColumn(0, firstColumns[i], LVCFMT_LEFT, 70);
    (void)m_lists[i].InsertColumn(1, u"姓名"_s, LVCFMT_LEFT, 80);
    (void)m_lists[i].InsertColumn(2, u"性别"_s, LVCFMT_LEFT, 50);
    (void)m_removeButtons[i].Create(u"删除"_s, child, CRect(left + 120, 310, left + 190, 334), this,
                                    UINT(kRemoveIds[i]));
    (void)m_removeButtons[i].EnableWindow(FALSE);
    m_removeButtons[i].SetDefaultBitmaps();
  }

  // Collects from both lists, so that a single request at the end covers them.
  std::vector<DWORD> unknown;
  if (const auto rights = Service<IRightInfoMgr>()) {
    ComPtr<IBaseArray> blocked;
    if (SUCCEEDED(rights->GetBlackList(blocked.Put())))
      for (const DWORD uin : BaseData::DwordsOf(blocked.get()))
        if (!AddRow(m_lists[0], uin)) unknown.push_back(uin);
  }
  if (const auto chat = Service<ITalkpaneSetting>()) {
    ComPtr<IBaseArray> temp;
    if (SUCCEEDED(chat->GetTempBlackList(SelfUin(), temp.Put())) && temp) {
      UINT count = 0;
      (void)temp->GetCount(&count);
      for (UINT i = 0; i < count; ++i) {
        ComPtr<IBaseData> entry;
        // An entry that cannot be read is skipped and gets no row.
        if (FAILED(temp->GetData(i, entry.Put()))) continue;
        const DWORD uin = BaseData::ReadDword(entry.get(), u"dwTempID");
        if (!AddRow(m_lists[1], uin)) unknown.push_back(uin);
      }
    }
  }
  if (!unknown.empty())
    if (const auto finder = Service<IContactFingerMgr>())
      (void)finder->GetStrangersInfo(BaseData::DwordArray(unknown).get(), m_fetchSink->Keyed());
  return TRUE;
}

// Appends the row even when nothing but the number is known; the result only tells the caller
// whether to request the person's information.
bool CInterruptConfigDlg::AddRow(CListCtrl& list, DWORD uin) {
  const int row = list.InsertItem(list.GetItemCount(), QString::number(uin));
  (void)list.SetItemData(row, uin);
  return ShowPerson(list, row, uin);
}

// Fills the name and gender cells from the contact service. On a false result both cells stay as
// they were.
bool CInterruptConfigDlg::ShowPerson(CListCtrl& list, int row, DWORD uin) {
  const auto contacts = Service<IContactInfoCore>();
  ComPtr<IBaseData> person;
  if (!contacts || FAILED(contacts->GetContactInfo(uin, 3, person.Put())) || !person) return false;
  const QString name = BaseData::ReadStr(person.get(), u"strName");
  // A record without a name counts as unknown, so OnInitDialog requests that user too.
  if (name.isEmpty()) return false;
  (void)list.SetItemText(row, 1, name);
  const BYTE gender = BaseData::ReadByte(person.get(), u"cGender");
  // Only 1 (male) and 2 (female) have a text; any other value leaves the cell alone.
  if (gender == 1 || gender == 2) (void)list.SetItemText(row, 2, gender == 1 ? u"男"_s : u"女"_s);
  return true;
}

void CInterruptConfigDlg::OnContactInfo(LONG event, DWORD uin) {
  // The sink is registered in the constructor, so an event can arrive before the window and its
  // lists exist.
  if (event != kInfoArrived || !GetSafeHwnd()) return;
  // The same Uin may stand in both lists, so the scan does not stop at the first match.
  for (CListCtrl& list : m_lists)
    for (int row = 0; row < list.GetItemCount(); ++row)
      if (DWORD(list.GetItemData(row)) == uin) (void)ShowPerson(list, row, uin);
}

// A click on a row enables that list's remove button; a click on the empty area reports item -1
// and disables it again.
LRESULT CInterruptConfigDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    for (size_t i = 0; header && i < std::size(kListIds); ++i) {
      if (header->idFrom != UINT_PTR(kListIds[i]) || header->code != NM_CLICK) continue;
      const auto* click = reinterpret_cast<const NMLISTVIEW*>(lParam);
      (void)m_removeButtons[i].EnableWindow(click->iItem >= 0);
      return 0;
    }
  }
  return CConfigPage::WindowProc(message, wParam, lParam);
}

BOOL CInterruptConfigDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED)
    for (int i = 0; i < 2; ++i)
      if (LOWORD(wParam) == kRemoveIds[i]) {
        Remove(i);
        return TRUE;
      }
  return CConfigPage::OnCommand(wParam, lParam);
}

// Deletes from the window only and marks the list as edited, which is what makes Save send it. The
// button goes grey until another row is clicked.
void CInterruptConfigDlg::Remove(int which) {
  CListCtrl& list = m_lists[size_t(which)];
  (void)m_removeButtons[size_t(which)].EnableWindow(FALSE);
  m_changed = true;
  m_edited[size_t(which)] = true;
  // Starting from -1 searches from the first row. The lists are single-selection, so there is at
  // most one hit.
  const int selected = list.GetNextItem(-1, LVNI_SELECTED);
  if (selected >= 0) (void)list.DeleteItem(selected);
  list.Invalidate();
  list.UpdateWindow();
}

bool CInterruptConfigDlg::Save() {
  // Each list goes out only when it was edited: the server refuses a black list that
  // changes nothing.
  if (m_edited[0]) {
    // The whole remaining list is sent, not the removed users.
    std::vector<DWORD> blocked;
    for (int row = 0; row < m_lists[0].GetItemCount(); ++row) blocked.push_back(DWORD(m_lists[0].GetItemData(row)));
    const auto rights = Service<IRightInfoMgr>();
    if (!rights || FAILED(rights->UpdateBlackList(BaseData::DwordArray(blocked).get(), m_fetchSink->Unkeyed())))
      return false;
    // Cleared per list, so that a retry after the second list failed does not send the first one
    // again.
    m_edited[0] = false;
  }
  if (m_edited[1]) {
    ComPtr<IBaseArray> temp;
    const auto chat = Service<ITalkpaneSetting>();
    if (!chat || !BaseData::CreateArray(temp.Put())) return false;
    for (int row = 0; row < m_lists[1].GetItemCount(); ++row) {
      ComPtr<IBaseData> entry;
      if (FAILED(temp->CreateData(entry.Put()))) return false;
      (void)entry->SetDword(u"dwTempID", DWORD(m_lists[1].GetItemData(row)));
    }
    if (FAILED(chat->SetTempBlackList(SelfUin(), temp.get()))) return false;
    m_edited[1] = false;
  }
  // Reached only when both lists are through; the early returns keep the flag and with it the
  // chance to save again.
  m_changed = false;
  return true;
}

}  // namespace sundrix::dialogs
