#include "reconnect/reconnect_tip.h"

#include "common/reconnect.h"
#include "common/tray_services.h"
#include "lookkit/drawing.h"
#include "port/ui/gdi.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace notibar {

namespace {

constexpr COLORREF kTipBackground = 0x00D7FAFF;  // RGB(255, 250, 215)
constexpr COLORREF kLinkColour = 0x00800000;     // RGB(0, 0, 128)
constexpr COLORREF kBorder = 0x00808080;
constexpr int kBelowOffset = 12;

}  // namespace

BOOL CReconnectTip::CreateTip() {
  return CreateEx(WS_EX_TOOLWINDOW, u"CReconnectTip"_s, QString(), WS_POPUP, RECT{0, 0, kTipWidth, kTipHeight}, nullptr,
                  7738);
}

void CReconnectTip::SetDetail(const QString& text, bool reconnectLink) {
  m_detail = text;
  m_reconnectLink = reconnectLink;
  if (m_hWnd) Invalidate();
}

void CReconnectTip::SetDirection(int direction) {
  m_offset = direction == 2 || direction == 3 ? kBelowOffset : 0;
  if (m_hWnd) Invalidate();
}

CRect CReconnectTip::placed(int left, int top, int right, int bottom) const {
  return CRect(left, top + m_offset, right, bottom + m_offset);
}

CRect CReconnectTip::closeRect() const { return placed(194, 6, 207, 19); }
CRect CReconnectTip::reconnectRect() const { return placed(106, 58, 154, 70); }
CRect CReconnectTip::cancelRect() const { return placed(162, 58, 210, 70); }

LRESULT CReconnectTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_LBUTTONUP:
      onButtonUp(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CReconnectTip::paint(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client, kBorder);
  dc->FillSolidRect(client.left + 1, client.top + 1, client.Width() - 2, client.Height() - 2, kTipBackground);
  DrawPicture(lookkit::SkinPath(u"Notibar/Tip_Icon.png"_s), dc, 6, 6 + m_offset, 16, 16);
  CFont* old = dc->SelectObject(g_DefaultFont.GetFont());
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(0);
  dc->DrawText(DOR::LoadStringW(u"IDS_NOTIBAR_TIP_DISCONNECT"_s), placed(26, 8, 132, 20), DT_SINGLELINE);
  dc->DrawText(m_detail, placed(9, 25, 196, 54), DT_WORDBREAK);
  dc->DrawText(u"×"_s, closeRect(), DT_SINGLELINE | DT_VCENTER);
  dc->SetTextColor(kLinkColour);
  if (m_reconnectLink) dc->DrawText(DOR::LoadStringW(u"IDS_NOTIBAR_TIP_RECONNECT"_s), reconnectRect(), DT_SINGLELINE);
  dc->DrawText(DOR::LoadStringW(u"IDS_NOTIBAR_TIP_CANCEL"_s), cancelRect(), DT_SINGLELINE);
  dc->SelectObject(old);
}

void CReconnectTip::onButtonUp(POINT point) {
  if (closeRect().PtInRect(point)) {
    ShowWindow(SW_HIDE);
    return;
  }
  const bool reconnect = m_reconnectLink && reconnectRect().PtInRect(point);
  if (!reconnect && !cancelRect().PtInRect(point)) return;
  const auto manager = FindService<IReconnectMgr>(LookUpService);
  if (!manager) return;
  if (reconnect)
    manager->ReconnectNow(0);
  else
    manager->CancelReconnect(0);
}

}  // namespace notibar
