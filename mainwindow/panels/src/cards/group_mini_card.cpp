// The group hover card's window: creation, filling, placement, auto-hide timers and the click
// on the group's name.
#include "cards/group_mini_card.h"

#include <algorithm>

#include <QFontMetrics>
#include <QWidget>

#include "cards/card_hide_timers.h"
#include "cards/card_placement.h"
#include "cards/card_services.h"
#include "cards/card_texts.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace {

// Window rectangle in screen coordinates, the same system as PointerPos and the non-client click
// point, so hit tests need no conversion.
CRect ScreenRect(const CWnd& window) {
  CRect rect;
  window.GetWindowRect(&rect);
  return rect;
}

}  // namespace

// Template size and style are set here because the window is created only later, in CreateCard.
// The bold font must also exist before OnInitDialog gives it to the name label and Refresh
// measures with it.
CGroupMiniCard::CGroupMiniCard(std::shared_ptr<homedeck::cards::CardServices> services)
    : CMyBaseDlg(kTemplateId, nullptr), m_services(std::move(services)) {
  m_templateSize = kCardSize;
  m_templateStyle = WS_POPUP;
  (void)m_bold.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0x20 /* FF_SWISS */, u"宋体"_s);
}

CGroupMiniCard::CGroupMiniCard() : CGroupMiniCard(homedeck::cards::NewCoreCardServices()) {}

// The window goes first, while the labels, head picture and font it uses are still alive; members
// are destroyed only after this body.
CGroupMiniCard::~CGroupMiniCard() {
  if (m_hWnd) DestroyWindow();
}

// Calling it again is harmless: an existing window is kept and reported as success.
BOOL CGroupMiniCard::CreateCard() {
  if (m_hWnd) return TRUE;
  return Create(kTemplateId, nullptr);
}

// Builds the child controls before the base initialisation runs. The name starts at its widest, 82
// to 245 (kNameLimit is 250 - 82 - 5 = 163), and the notice fills the same columns from 30 down to
// 125.
BOOL CGroupMiniCard::OnInitDialog() {
  (void)m_head.Create(CRect(7, 8, 7 + kHeadSize, 8 + kHeadSize), this, kHeadId);
  (void)m_name.Create(CRect(kLabelLeft, 8, kLabelLeft + kNameLimit, 22), this, kNameId, kNameColour,
                      DT_SINGLELINE | DT_LEFT | DT_VCENTER);
  (void)m_notice.Create(CRect(kLabelLeft, 30, kCardSize.cx - 5, kCardSize.cy - 10), this, kNoticeId, kTextColour,
                        DT_LEFT | DT_WORDBREAK | DT_END_ELLIPSIS);

  ModifyStyleEx(0, WS_EX_TOOLWINDOW);
  Widget()->setWindowFlag(Qt::Tool);
  // Keeps the focus in the window the user is working in when the card appears.
  Widget()->setAttribute(Qt::WA_ShowWithoutActivating);
  (void)m_tips.Create(this);

  SetWindowSize(PathUtil::GetSkinDir() + u"Main/minicard.bmp"_s, TRUE);
  CMyBaseDlg::OnInitDialog();
  HideButtons();

  m_notice.EnableWindow(FALSE);
  // Runs from creation on, not from the first show; its ticks reach OnTimer.
  SetTimer(kCheckTimer, kCheckPeriod);
  m_name.SetFont(&m_bold);
  m_head.MoveWindow(7, 8, kHeadSize, kHeadSize);
  return TRUE;
}

void CGroupMiniCard::Refresh() {
  if (!m_hWnd) return;
  // Without group facts the name and notice stay untouched, while the head picture below is still
  // updated.
  if (const std::optional<homedeck::cards::CardGroup> group = m_services->Group(m_group)) {
    const QString name = homedeck::cards::GroupNameText(group->name, m_group);
    m_name.SetWindowText(name);
    // Measured in the label's own bold font so the label can shrink to its text, which also bounds
    // the clickable area: 100 pixels of text give a width of 100, 200 are held to 163.
    const int measured = QFontMetrics(m_bold.GetQFont()).horizontalAdvance(name);
    CRect rect = ScreenRect(m_name);
    // MoveWindow on a child expects the parent's client coordinates, not the screen ones just
    // read.
    ScreenToClient(&rect);
    m_name.MoveWindow(rect.left, rect.top, std::min(measured, kNameLimit), rect.Height());
    m_notice.SetWindowText(group->notice);
  }
  m_head.SetGroupMode(1);
  m_head.UpdateHead(m_services->GroupHeadFile(m_group));
}

void CGroupMiniCard::ShowBeside(int top, const RECT& anchor) {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const CPoint at = homedeck::cards::GroupCardPosition(homedeck::cards::ScreenOf(anchor), client.Size(), top, anchor);
  // Moved before it is shown, so it does not appear at its previous place first. The zero sizes
  // are ignored because of SWP_NOSIZE.
  SetWindowPos(HWND_TOP, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNA);
}

void CGroupMiniCard::HideCard() {
  if (m_hWnd) ShowWindow(SW_HIDE);
}

bool CGroupMiniCard::PointerInside() { return m_hWnd && ScreenRect(*this).PtInRect(m_services->PointerPos()); }

bool CGroupMiniCard::OnName(POINT screen) const { return m_name.GetSafeHwnd() && ScreenRect(m_name).PtInRect(screen); }

// The host's pending flag goes in inverted: the last argument is true only once the host has
// cleared it.
void CGroupMiniCard::OnTimer(UINT_PTR id) {
  (void)homedeck::cards::RunCardHideTimer(*this, m_keepOpen, id, PointerInside(), !m_pending);
}

LRESULT CGroupMiniCard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      return 0;
    case WM_MOUSEMOVE: {
      ShowWindow(SW_SHOWNA);
      TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, m_hWnd, kHoverMs};
      // A tracking request is used up when its leave message is sent, so each move renews it;
      // without it no WM_MOUSELEAVE would arrive.
      m_hovered = TrackMouseEvent(&request) != FALSE;
      return 0;
    }
    case WM_SETCURSOR:
      if (OnName(m_services->PointerPos())) {
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        // TRUE ends the processing here; default handling would put the ordinary cursor back over
        // the name.
        return TRUE;
      }
      break;
    case WM_MOUSELEAVE:
      // Leaving only starts a delay of 500 ms; what follows is decided when the timer reaches
      // OnTimer.
      SetTimer(kLeaveTimer, kLeaveMs);
      return 0;
    case WM_NCLBUTTONDOWN:
      // Non-client messages carry screen coordinates, and the signed macros keep them right on a
      // monitor left of or above the primary one, where they are negative.
      if (OnName(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
        m_services->ShowGroupOption(0, m_group);
        return 0;
      }
      break;
    default:
      break;
  }
  return CMyBaseDlg::WindowProc(message, wParam, lParam);
}
