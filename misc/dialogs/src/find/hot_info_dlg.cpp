/*
 * Shows a small pop-up card for one group at a time. Fill copies the group's data into members,
 * and painting, clicks and joining read those copies, so the caller's record need not outlive the
 * call. Presses on the picture or the name open the group's information, and a press on the button
 * goes through Join, which owns the join dialogs in m_joins. The card hides itself through two
 * timers: one started when the mouse leaves, which looks at the pointer again, and one started by
 * a handled click, which does not.
 */
#include "find/hot_info_dlg.h"

#include <QWidget>

#include "find/group_grid_page.h"
#include "interfaces/homedeck.h"
#include "joingroup/add_group_dlg.h"
#include "kernel/web/display_files.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
// COLORREF holds blue in its high byte, so 0xD0741C is RGB(28, 116, 208), a blue, and kButtonHot
// is pure red.
constexpr COLORREF kButton = 0xD0741C;
constexpr COLORREF kButtonHot = 0x0000FF;
constexpr CSize kCardSize(190, 110);
// Leaving the card hides it unless the mouse came back; a click hides it at once.
constexpr UINT_PTR kLeftTimer = 1001;
constexpr UINT_PTR kClickedTimer = 1002;
constexpr UINT kHideDelay = 100;
// Smaller than m_picture, which is 50 by 50: the picture is drawn from that rectangle's top left
// corner, and the 10 pixels to its right and below still take the click.
constexpr int kPictureSize = 40;
}  // namespace

CHotInfoDlg::CHotInfoDlg(ServiceSource lookUp, FindRowActions actions, std::function<CPoint()> pointer)
    : CMyBaseDlg(kHotInfoTemplate, nullptr),
      m_lookUp(std::move(lookUp)),
      m_actions(std::move(actions)),
      m_pointer(std::move(pointer)),
      m_buttonColour(kButton) {
  m_templateSize = kCardSize;
  m_templateStyle = WS_POPUP;
  // The card has no caption band to drag it by.
  m_nCaptionHeight = 0;
  (void)m_bold.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
}

CHotInfoDlg::~CHotInfoDlg() {
  // The join dialogs go with the card, their windows first.
  m_joins.clear();
  if (m_hWnd) DestroyWindow();
}

bool CHotInfoDlg::EnsureWindow() {
  if (m_hWnd) return true;
  return Create(kHotInfoTemplate, nullptr) != FALSE;
}

BOOL CHotInfoDlg::OnInitDialog() {
  // Passing the present extended style as the bits to remove leaves WS_EX_TOOLWINDOW as the sole
  // extended style.
  ModifyStyleEx(GetExStyle(), WS_EX_TOOLWINDOW);
  Widget()->setWindowFlag(Qt::Tool);
  // The card appears without taking the activation from the window the mouse is working in.
  Widget()->setAttribute(Qt::WA_ShowWithoutActivating);
  CMyBaseDlg::OnInitDialog();
  HideButtons();
  m_bNeedRgn = FALSE;
  CRect client;
  GetClientRect(&client);
  m_picture = CRect(15, 15, 65, 65);
  // Measured from the bottom right: a client area of 190 by 110 gives (15, 66, 180, 90), a button
  // 165 wide and 24 high.
  m_join = CRect(15, client.bottom - 44, client.right - 10, client.bottom - 20);
  (void)m_nameLabel.Create(m_name, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, CRect(72, 15, client.right - 10, 60), this,
                           kIdHotGroupName);
  m_nameLabel.SetFont(&m_bold);
  return TRUE;
}

// Works before the window exists as well: the label is then skipped here, and OnInitDialog creates
// it later with the m_name stored now.
void CHotInfoDlg::Fill(const GridGroup& group, int index) {
  m_index = index;
  m_group = group.id;
  m_option = group.option;
  m_owner = group.owner;
  m_ownerName = m_actions.contactName(group.owner);
  m_name = group.name;
  m_picturePath = ContactUtil::GetGroupHeadFile(m_lookUp, group.id);
  m_introduction = group.introduction;
  if (m_nameLabel.GetSafeHwnd()) m_nameLabel.SetWindowText(m_name);
  if (m_hWnd) Invalidate();
}

void CHotInfoDlg::OnPaint(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(client, RGB(255, 255, 255));
  CPen border(PS_SOLID, 2, kButton);
  CPen* previousPen = dc.SelectObject(&border);
  dc.MoveTo(client.left, client.top);
  // The right and bottom of a rectangle lie just outside it, hence the -1: in a client area 190
  // wide the line runs to x = 189.
  dc.LineTo(client.right - 1, client.top);
  dc.LineTo(client.right - 1, client.bottom - 1);
  dc.LineTo(client.left, client.bottom - 1);
  dc.LineTo(client.left, client.top);
  // The pen has to leave the device context before `border` is destroyed at the end of the
  // function; a selected GDI object must not be deleted.
  dc.SelectObject(previousPen);
  if (!m_picturePath.isEmpty()) {
    // A group whose picture path equals the one for group 0 is drawn with DrawTransparentBmp,
    // other paths with DrawPicture.
    if (m_picturePath == ContactUtil::GetGroupHeadFile(m_lookUp, 0))
      DrawTransparentBmp(m_picturePath, &dc, m_picture.left, m_picture.top, kPictureSize, kPictureSize);
    else
      DrawPicture(m_picturePath, &dc, m_picture.left, m_picture.top, kPictureSize, kPictureSize);
  }
  dc.FillSolidRect(m_join, m_buttonColour);
  CFont* previousFont = dc.SelectObject(&m_bold);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 255));
  CRect text = m_join;
  dc.DrawText(u"我要加入"_s, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(previousFont);
}

CBrush* CHotInfoDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  CBrush* brush = CMyBaseDlg::OnCtlColor(dc, control, kind);
  if (control == &m_nameLabel) dc->SetTextColor(kButton);
  return brush;
}

// Swallows Return, which a dialog would otherwise take as its default command. A press on the name
// arrives for the label's own window, not the card's, so it is caught here and given the same
// delayed hiding as OnPress.
BOOL CHotInfoDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return TRUE;
  if (msg->message == WM_LBUTTONDOWN && m_nameLabel.GetSafeHwnd() && msg->hwnd == m_nameLabel.m_hWnd) {
    ShowGroupInformation();
    SetTimer(kClickedTimer, kHideDelay);
    return TRUE;
  }
  return CMyBaseDlg::PreTranslateMessage(msg);
}

void CHotInfoDlg::SetButtonColour(COLORREF colour) {
  // WM_MOUSEMOVE calls this on each move; without the test the button would be repainted every
  // time.
  if (m_buttonColour == colour) return;
  m_buttonColour = colour;
  InvalidateRect(&m_join);
}

bool CHotInfoDlg::PointerInside() const {
  CRect card;
  GetWindowRect(&card);
  // Both sides are in screen coordinates. Without a pointer function the answer is false, so the
  // leave timer then hides the card.
  return m_pointer && card.PtInRect(m_pointer());
}

void CHotInfoDlg::OnPress(CPoint point) {
  if (m_join.PtInRect(point)) {
    Join();
  } else if (m_picture.PtInRect(point)) {
    ShowGroupInformation();
  } else {
    // A press elsewhere on the card starts no timer, and the card stays.
    return;
  }
  SetTimer(kClickedTimer, kHideDelay);
}

LRESULT CHotInfoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      // A leave request serves for one WM_MOUSELEAVE, which clears the flag so that the next move
      // asks again. When the request fails the flag stays false and the next move retries.
      if (!m_tracking) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = GetSafeHwnd();
        m_tracking = TrackMouseEvent(&track) != FALSE;
      }
      const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      SetButtonColour(m_join.PtInRect(point) ? kButtonHot : kButton);
      return 0;
    }
    case WM_MOUSELEAVE:
      m_tracking = false;
      SetTimer(kLeftTimer, kHideDelay);
      return 0;
    case WM_LBUTTONDOWN:
      OnPress(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_SETCURSOR: {
      CPoint point = m_pointer ? m_pointer() : CPoint();
      ScreenToClient(&point);
      if (!m_join.PtInRect(point) && !m_picture.PtInRect(point)) break;
      ::SetCursor(LoadCursor(nullptr, IDC_HAND));
      return TRUE;
    }
    case WM_TIMER:
      if (wParam == kLeftTimer) {
        // A timer repeats until it is killed, so both are stopped at their first tick.
        KillTimer(kLeftTimer);
        // The test covers the whole window rectangle, so a pointer resting on the name label still
        // counts as inside.
        if (!PointerInside()) {
          ShowWindow(SW_HIDE);
          SetButtonColour(kButton);
        }
        return 0;
      }
      if (wParam == kClickedTimer) {
        KillTimer(kClickedTimer);
        ShowWindow(SW_HIDE);
        return 0;
      }
      break;
    default:
      break;
  }
  return CMyBaseDlg::WindowProc(message, wParam, lParam);
}

void CHotInfoDlg::Message(const QString& text) {
  if (const auto homedeck = FindService<IHomedeckMgr>(m_lookUp))
    (void)homedeck->ShowMessageBox(u"提示"_s, text, homedeck::kBoxOk, nullptr);
}

// Opens the join dialog of the present group, or brings its open one to the front. A refusal text
// ends the call before m_joins is touched.
void CHotInfoDlg::Join() {
  const QString refusal = JoinRefusal(m_option, m_actions.isGroupMember(m_group));
  if (!refusal.isEmpty()) return Message(refusal);
  // Clears out other groups' dialogs whose windows are gone. The present group's entry is spared
  // for reuse: with 7 and 9 closed and 8 open, joining 9 erases 7 alone.
  std::erase_if(m_joins, [this](const auto& entry) { return entry.first != m_group && !entry.second->GetSafeHwnd(); });
  std::unique_ptr<CAddGroupDlg>& dialog = m_joins[m_group];
  if (dialog && dialog->GetSafeHwnd()) {
    (void)dialog->ShowModeless();  // an open window only comes to the front
    return;
  }
  // The lookup above inserts a null entry for a new group, filled here; a closed dialog is reused,
  // and the fields below are refreshed before it is shown.
  if (!dialog) dialog = std::make_unique<CAddGroupDlg>(m_lookUp);
  dialog->m_groupId = m_group;
  dialog->m_ownerUin = m_owner;
  dialog->m_ownerName = m_ownerName;
  dialog->m_groupName = m_name;
  if (!dialog->ShowModeless()) return;
  CRect card;
  GetWindowRect(&card);
  (void)dialog->SetWindowPos(static_cast<const CWnd*>(nullptr), card.left, card.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CHotInfoDlg::ShowGroupInformation() {
  if (const auto homedeck = FindService<IHomedeckMgr>(m_lookUp))
    (void)homedeck->ShowGroupOption(0, m_group, m_owner, m_name, m_introduction, m_option);
}

// m_joins keeps the ownership, and the dialog returned may already have lost its window. The
// pointer holds until Join erases the entry or the card is destroyed.
CAddGroupDlg* CHotInfoDlg::JoinDialog(DWORD group) const {
  const auto found = m_joins.find(group);
  return found == m_joins.end() ? nullptr : found->second.get();
}

}  // namespace sundrix::dialogs
