/*
 * Hosts a page list beside a room information page and sends the edited settings to a target
 * window. SetRoomData must precede Open, because the page copies its values into the fields when
 * its window is made. ShowPage makes that window on first use, and a click in the list finds its
 * page by key. Closing destroys the windows and page entries, while the page object itself stays
 * for the next opening.
 */
#include "dialogs/fold_manage_info.h"

#include "dialogs/room_dialog_ids.h"
#include "dialogs/room_dialog_parts.h"
#include "model/lecture_records.h"
#include "port/ui/after_base.h"

using namespace Qt::StringLiterals;
using namespace lecture;

CFoldManageInfo::CFoldManageInfo() : CCommonDlg(kTemplateRoomManage, nullptr) { m_templateSize = {420, 300}; }

CFoldManageInfo::~CFoldManageInfo() {
  if (m_hWnd) DestroyWindow();
}

void CFoldManageInfo::SetRoomData(const QString& name, const QString& password, WORD micOrderTime, WORD maxUsers,
                                  bool editable, HWND target, DWORD roomId) {
  m_editable = editable;
  m_target = target;
  m_roomId = roomId;
  m_infoPage.SetRoomData(name, password, micOrderTime, maxUsers, roomId, editable);
}

void CFoldManageInfo::Open() {
  m_current = 0;
  if (!m_hWnd && !Create(kTemplateRoomManage, nullptr)) return;
  ShowWindow(SW_SHOW);
  CenterWindow();
  // For a window that was already open, ShowPage hides and shows the page again, which also
  // applies a changed m_editable.
  m_pageList.SetCurSel(0);
  (void)ShowPage(0);
}

BOOL CFoldManageInfo::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  SetCaption(u"群信息"_s, FALSE);
  CRect client;
  GetClientRect(&client);
  (void)m_pageList.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(), this, UINT(kIdPageList));
  const int folder = m_pageList.AddFolder(QString(), 0);
  const int item = m_pageList.AddItem(u"群信息"_s, folder, QString());
  // The entry only points at the member m_infoPage and does not own it. Keys start at 1 and go on
  // counting over reopenings, so 0 can stand for a row without a page.
  m_pages.push_back(
      std::make_unique<PageEntry>(PageEntry{&m_infoPage, kTemplateRoomInfo, u"群信息"_s, QString(), m_nextKey++}));
  m_pageList.SetItemData(item, m_pages.back()->key);

  (void)m_unused.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 70, 24), this, UINT(kIdUnusedButton));
  m_unused.EnableWindow(FALSE);
  if (ShowPage(0)) m_current = 0;

  m_pageList.SetCorlor(0xF9F2E1, 0xD4A445, 0x2F1609, 0xD4A445);
  m_pageList.SetTextFont(400, 12);
  m_pageList.SetItemHeight(30);
  m_pageList.SetTextPos(CPoint(10, 0));
  m_pageList.SetCurSel(m_rememberedItem);
  m_pageList.MoveWindow(client.left + 2, client.top + 35, 137, client.Height() - 35 - 37);

  m_unused.SetDefaultBitmaps();
  m_unused.MoveWindow(client.left + 10, client.bottom - 29, 70, 24);
  MakeOkCancel(*this, m_ok, m_cancel);
  return TRUE;
}

// The current page is hidden before the index is checked: a bad index or a failed creation returns
// false with no page visible and m_current unchanged.
bool CFoldManageInfo::ShowPage(int index) {
  if (m_current >= 0 && m_current < int(m_pages.size())) {
    CSAPrefsSubDlg* shown = m_pages[size_t(m_current)]->page;
    if (shown && shown->GetSafeHwnd() && shown->IsWindowVisible()) shown->ShowWindow(SW_HIDE);
  }
  if (index < 0 || index >= int(m_pages.size()) || !m_pages[size_t(index)] || !m_pages[size_t(index)]->page)
    return false;
  PageEntry& entry = *m_pages[size_t(index)];
  if (!entry.page->GetSafeHwnd()) {
    if (!entry.page->Create(entry.templateId, this)) return false;
    // Hidden at first, so that the visibility test below shows it and sets its enabled state.
    entry.page->ShowWindow(SW_HIDE);
    CRect client;
    GetClientRect(&client);
    // In a 420 × 300 client area the page gets 279 × 228, the size CRoomInfoDlg states for its
    // template. The list ends at 139, just left of it.
    entry.page->MoveWindow(CRect(client.left + 140, client.top + 35, client.right - 1, client.bottom - 37));
  }
  if (!entry.page->IsWindowVisible()) {
    entry.page->ShowWindow(SW_SHOW);
    // The room page takes input only from those who may change the room.
    entry.page->EnableWindow(index != 0 || m_editable);
  }
  m_current = index;
  return true;
}

void CFoldManageInfo::OnPageListSelection() {
  const int selected = m_pageList.GetCurSel();
  if (selected < 0) return;
  const DWORD key = m_pageList.GetItemData(selected);
  if (!key) return;
  for (int i = 0; i < int(m_pages.size()); ++i) {
    if (m_pages[size_t(i)]->key != key) continue;
    if (i != m_current) (void)ShowPage(i);
    return;
  }
}

void CFoldManageInfo::OnOK() {
  // Without the right to edit, OK only closes. The fields must be read before CloseDialog destroys
  // them.
  if (m_current == 0 && m_editable && m_infoPage.GetSafeHwnd()) {
    RoomEditRecord record;
    const WORD chatInterval = m_infoPage.ReadRecord(record);
    if (m_target) (void)::SendMessage(m_target, kMsgModifyRoom, reinterpret_cast<WPARAM>(&record), chatInterval);
  }
  CloseDialog();
}

void CFoldManageInfo::CloseDialog() {
  // OnInitDialog adds the entry and the list rows anew at each opening, so leftovers would pile
  // up.
  m_pages.clear();
  m_pageList.ClearAll();
  DestroyWindow();
}

BOOL CFoldManageInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(DWORD(wParam))) {
    case kIdUnusedButton:
      return TRUE;
    case kIdPageList:
      if (HIWORD(DWORD(wParam)) == BN_CLICKED) OnPageListSelection();
      return TRUE;
    default:
      return CCommonDlg::OnCommand(wParam, lParam);
  }
}

LRESULT CFoldManageInfo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A nonzero wParam means the window is being shown; hiding it does not move it.
  if (message == WM_SHOWWINDOW && wParam) {
    return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam), [&] {
      m_pageList.SetCurSel(m_rememberedItem);
      CenterWindow();
    });
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}
