/*
 * Paints one stored text, m_text, over a background picture and lays an edit control over it while
 * the user changes it. A click on the small button leads to StartEditing; the editor's loss of
 * focus comes back through OnCommand to EndEditing, which hands a differing text to the parent.
 * The controls and the right to edit are settled once, during WM_CREATE, so the group number has
 * to be set before that.
 */
#include "announce/right_msg_info_dlg.h"

#include <utility>

#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "kernel/contacts/contact_util.h"
#include "lookkit/drawing.h"
#include "port/ui/after_base.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;
using namespace lecture;

namespace {

constexpr UINT kDtEditControl = 0x2000;  // DT_EDITCONTROL: break lines as an edit does
constexpr DWORD kWsExControlParent = 0x00010000;

ComPtr<IGroup> GroupOf(const ServiceSource& services, DWORD number) {
  const ComPtr<IGroupMgr> groups = FindService<IGroupMgr>(services);
  ComPtr<IGroup> group;
  if (groups) (void)groups->GetGroup(number, group.Put());
  return group;
}

}  // namespace

// The base class handles the message first; the notice then reaches the box as WM_COMMAND and ends
// the edit there.
LRESULT CChannelRightMsgInfoDlg::BoardEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] {
    if (message == WM_KILLFOCUS) (void)NotifyParent(EN_KILLFOCUS);
  });
}

CChannelRightMsgInfoDlg::CChannelRightMsgInfoDlg(ServiceSource services) : m_services(std::move(services)) {
  (void)m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, u"宋体"_s);
}

// The window goes while the members and overrides that its messages use still exist.
CChannelRightMsgInfoDlg::~CChannelRightMsgInfoDlg() {
  if (m_hWnd) DestroyWindow();
}

BOOL CChannelRightMsgInfoDlg::Create(CWnd* parent, const RECT& rect) {
  return CreateEx(kWsExControlParent, u"CChannelRightMsgInfoDlg"_s, u"CChannelRightMsgInfoDlg"_s, WS_CHILD | WS_VISIBLE,
                  rect, parent, kAnnounceBoxId);
}

void CChannelRightMsgInfoDlg::ShowGroupAnnouncement() {
  const ComPtr<IGroup> group = GroupOf(m_services, m_groupId);
  ComPtr<IBaseData> info;
  if (group) (void)group->GetInfo(info.Put());
  if (!info) return;
  QString announcement;
  (void)BaseData::GetStr(info.get(), u"strGroupGonggao", announcement);
  SetBoardText(announcement);
}

// Works before the window exists, as painting reads m_text later. An open editor is not touched;
// EndEditing then compares with the text set here.
void CChannelRightMsgInfoDlg::SetBoardText(const QString& text) {
  m_text = text;
  if (m_hWnd) Invalidate();
}

BOOL CChannelRightMsgInfoDlg::ResetBoard() {
  SetBoardText(u"暂无公告"_s);
  return TRUE;
}

// A missing group or a failed role query counts as no right to edit.
bool CChannelRightMsgInfoDlg::SelfManagesGroup() const {
  const ComPtr<IGroup> group = GroupOf(m_services, m_groupId);
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  return group && SUCCEEDED(group->GetMemberRole(ContactUtil::GetSelfUin(m_services), &admin, &owner)) &&
         (admin || owner);
}

LRESULT CChannelRightMsgInfoDlg::OnCreate() {
  (void)m_editButton.Create(QString(), WS_CHILD | WS_VISIBLE, CRect(0, 0, 26, 24), this, kAnnounceEditButtonId);
  const QString normal = lookkit::SkinPath(u"Chat\\LessonMsg_n.bmp"_s);
  m_editButton.SetBitmaps(normal, lookkit::SkinPath(u"Chat\\LessonMsg_h.bmp"_s),
                          lookkit::SkinPath(u"Chat\\LessonMsg_d.bmp"_s), QString(), normal);
  m_editButton.SetToolTip(u"点击进行编辑"_s);
  m_editButton.SetHasHand(FALSE);
  m_editButton.SetDrawStyle(true);
  (void)m_editButton.EnableWindow(FALSE);
  // Made without WS_VISIBLE, so it stays hidden until StartEditing; returning -1 makes the
  // window's creation fail.
  if (!m_editor.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(), this, kAnnounceEditorId)) return -1;
  m_editor.SetFont(&m_font, TRUE);
  m_editor.SetLimitText(kAnnounceLimit);
  if (SelfManagesGroup()) (void)m_editButton.EnableWindow(TRUE);
  (void)m_background.LoadFromFile(lookkit::SkinPath(u"chat\\StaticBK.bmp"_s), std::nullopt);
  Layout();
  return 0;
}

void CChannelRightMsgInfoDlg::Layout() {
  if (!m_editor.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_editButton.MoveWindow(client.left + 1, client.top + 14, 26, 24);
  // In a 200 × 60 client area the editor gets 190 × 41 at (5, 15). It covers the button, which is
  // hidden while editing.
  m_editor.MoveWindow(client.left + 5, client.top + 15, client.Width() - 10, client.Height() - 19);
}

void CChannelRightMsgInfoDlg::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (!m_background.IsNull()) dc->DrawBitmap(client, m_background);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(&m_font);
  // The text starts 30 pixels in, clear of the button, which ends at 27. The DT_CALCRECT pass
  // draws nothing but stretches this rectangle to the wrapped height, so longer text is not cut to
  // the first 18 pixels.
  CRect text(client.left + 30, client.top + 15, client.right - 5, client.top + 33);
  (void)dc->DrawText(m_text, &text, DT_CALCRECT | DT_WORDBREAK | kDtEditControl);
  (void)dc->DrawText(m_text, &text, DT_WORDBREAK | kDtEditControl);
  dc->SelectObject(oldFont);
  dc->SetBkMode(oldMode);
}

void CChannelRightMsgInfoDlg::StartEditing() {
  m_editButton.ShowWindow(SW_HIDE);
  m_editor.SetWindowText(QString());
  m_editor.SetWindowText(m_text);
  m_editor.SetSel(0, -1);
  // Set before the focus moves, since EndEditing ignores a focus loss while this is false.
  m_editing = true;
  (void)m_editor.SetFocus();
  m_editor.ShowWindow(SW_SHOW);
}

void CChannelRightMsgInfoDlg::EndEditing() {
  if (!m_editing) return;
  // Cleared first, so another focus loss while the editor is being hidden or the parent answers
  // cannot send the text twice.
  m_editing = false;
  QString text = m_editor.GetWindowText();
  if (text.isEmpty()) text = u" "_s;
  m_editor.ShowWindow(SW_HIDE);
  m_editButton.ShowWindow(SW_SHOW);
  // SendMessage returns only after the parent has handled the text, so the local string's buffer
  // outlives its use. m_text stays as it was.
  if (text != m_text && GetParent())
    (void)GetParent()->SendMessage(kMsgBoardEdited, reinterpret_cast<WPARAM>(text.utf16()), 0);
}

BOOL CChannelRightMsgInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const WORD id = LOWORD(DWORD(wParam));
  const WORD code = HIWORD(DWORD(wParam));
  if (id == kAnnounceEditButtonId && code == BN_CLICKED) {
    StartEditing();
    return TRUE;
  }
  if (id == kAnnounceEditorId && code == EN_KILLFOCUS) {
    EndEditing();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

LRESULT CChannelRightMsgInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT created = CWnd::WindowProc(message, wParam, lParam);
      return created == -1 ? -1 : OnCreate();
    }
    case WM_SIZE:
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] { Layout(); });
    case WM_ERASEBKGND:
      // All drawing happens in the erase step, where wParam holds a CDC pointer; TRUE reports the
      // background as done.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return TRUE;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
