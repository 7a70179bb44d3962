/*
 * Shows one line of notice text in a strip and tells the owner when the notice is over. Create
 * makes the window hidden, and ShowNotice fills in the text, shows the strip and starts the
 * lifetime timer. A click in the close box and the timer both end in EndNotice, which sends the
 * owner a message and leaves the hiding to it.
 */
#include "window/blue_bar.h"

#include <QWidget>

#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "port/ui/gdi.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace {
constexpr UINT_PTR kLifetimeTimer = 1;
constexpr COLORREF kStripColour = RGB(226, 242, 249);
constexpr int kTextIndent = 22;
}  // namespace

CBlueBar::CBlueBar() = default;
CBlueBar::~CBlueBar() { DestroyWindow(); }

BOOL CBlueBar::Create(const RECT& rect, CWnd* owner) {
  if (!CreateEx(0, u"BlueBar"_s, u"BlueBar"_s, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, owner,
                talkpane::kNoticeStripId))
    return FALSE;
  ShowWindow(SW_HIDE);
  ModifyStyle(WS_SYSMENU, 0);
  m_owner = owner;
  return TRUE;
}

// A null notice keeps the previous text and starts no timer, but still shows the strip.
void CBlueBar::ShowNotice(IBaseData* notice) {
  INT lifetime = 0;
  if (notice) {
    m_text.clear();
    (void)BaseData::GetStr(notice, u"bsText", m_text);
    (void)notice->GetInt(u"nLifetime", &lifetime);
  }
  if (m_hWnd) {
    ShowWindow(SW_SHOW);
    Invalidate();
  }
  // With a lifetime of 0 or less no timer is started here, and the strip stays until the close box
  // is clicked or the owner hides it.
  if (lifetime > 0) SetTimer(kLifetimeTimer, UINT(lifetime));
}

void CBlueBar::EndNotice() {
  if (m_owner) m_owner->SendMessage(talkpane::kMsgNoticeStripEnded, 0, 0);
}

LRESULT CBlueBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_CREATE: {
      CRect client;
      GetClientRect(&client);
      m_closeBox = CRect(client.right - 11, client.top + 4, client.right - 2, client.top + 11);
      break;
    }
    case WM_SIZE: {
      CRect client;
      GetClientRect(&client);
      // The box is tied to the right edge, so it must be worked out anew on each size change. A
      // strip 371 wide and 18 high gives left 360, top 4, right 369 and bottom 16.
      m_closeBox = CRect(client.right - 11, client.top + 4, client.right - 2, client.bottom - 2);
      Invalidate();
      break;
    }
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so erasing first would only add flicker.
      return 1;
    case WM_PAINT:
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) Paint(dc);
      return 0;
    case WM_MOUSEMOVE:
      if (QWidget* w = Widget()) {
        if (m_closeBox.PtInRect(point))
          w->setCursor(Qt::PointingHandCursor);
        else
          w->unsetCursor();
      }
      break;
    case WM_LBUTTONDOWN:
      if (m_closeBox.PtInRect(point)) {
        EndNotice();
        return 0;
      }
      break;
    case WM_TIMER:
      if (wParam == kLifetimeTimer) {
        // Window timers repeat, so this one is stopped before the owner is told; the notice then
        // ends once.
        KillTimer(kLifetimeTimer);
        EndNotice();
        return 0;
      }
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CBlueBar::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client, kStripColour);
  CFont* previous = dc->SelectObject(g_DefaultFont.GetFont());
  CRect text = client;
  text.left += kTextIndent;
  dc->SetBkMode(TRANSPARENT);
  dc->DrawText(m_text, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  DrawPicture(lookkit::SkinPath(u"bluebar\\info.png"_s), dc, 2, 1, 17, 16);
  DrawTransparentBmp(lookkit::SkinPath(u"bluebar\\close.bmp"_s), dc, m_closeBox.left, m_closeBox.top, 9, 9);
  // The earlier font goes back into the device context, which belongs to the caller.
  dc->SelectObject(previous);
}
