/*
 * Paints a one-line status message centred on a stretched background, followed in two of the
 * states by a clickable link. UpdateText turns the state, the market time and the next login tick
 * into m_text and m_link; Paint measures both and leaves m_linkRect for the mouse and cursor
 * handlers to test against. SetState changes neither text nor link, so the new state shows only
 * after UpdateText runs, called directly or by one of the two timers.
 */
#include "lists/self_stk_yellow_tip.h"

#include <QDateTime>

#include "interfaces/homedeck.h"
#include "interfaces/stock.h"
#include "kernel/contacts/contact_util.h"
#include "lists/sliced_background.h"
#include "lookkit/drawing.h"
#include "port/messages.h"
#include "port/ui/gdi.h"
#include "widgetry/paint_messages.h"

using namespace Qt::StringLiterals;

namespace homedeck::stock {

namespace {
const QString kLinkText = u"重连"_s;
constexpr UINT kTextFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
constexpr UINT kBackgroundBitmap = 6248;
}  // namespace

CSelfStkYellowTip::CSelfStkYellowTip(ServiceSource services) : m_services(std::move(services)) {
  m_font.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, u"宋体"_s);
}

QString CSelfStkYellowTip::StatusText(int state, int counter, const std::optional<QString>& marketTime,
                                      int secondsToLogin) {
  switch (state) {
    case kFetchFailed:
      // Paint draws the link directly behind this text, so the space at the end keeps the two
      // apart.
      return marketTime ? u"数据拉取失败，最后数据%1 "_s.arg(*marketTime) : u"数据拉取失败! "_s;
    case kConnecting: {
      // The dots grow as the padding shrinks, so the character count stays the same: counter 5
      // gives 5 % 4 = 1, one dot and three spaces after the fixed part.
      const int dots = counter % 4;
      return u"正在连接.."_s + QString(dots, u'.') + QString(4 - dots, u' ');
    }
    case kOnline:
      return u"股票在线"_s;
    case kWaitingLogin:
      // Anything below 1 counts as due now: a login less than a second away, one already past, and
      // the 0 that UpdateText passes when it got no tick.
      return secondsToLogin < 1 ? u"开始连接……"_s : u"%1秒后自动登录..."_s.arg(secondsToLogin);
    default:
      return {};
  }
}

void CSelfStkYellowTip::UpdateText() {
  std::optional<QString> marketTime;
  if (const auto market = FindService<IStockMarket>(m_services)) {
    DWORD time = 0;
    // A time of DWORD(-1) is handled like a failed call: marketTime stays empty and StatusText
    // picks the wording without a time.
    if (SUCCEEDED(market->GetMarketTime(&time)) && time != DWORD(-1))
      marketTime = QDateTime::fromSecsSinceEpoch(time).toString(u"HH:mm"_s);
  }
  int seconds = 0;
  if (const auto center = FindService<IStockCenter>(m_services)) {
    DWORD next = 0;
    // The unsigned difference read as signed stays right when the tick count wraps, and turns
    // negative once the login is overdue. With next at 12500 and the clock at 10000, 2500 / 1000
    // gives 2 seconds.
    if (SUCCEEDED(center->GetNextReloginTick(&next))) seconds = int(LONG(next - GetTickCount())) / 1000;
  }
  m_text = StatusText(m_state, m_counter, marketTime, seconds);
  m_link = m_state == kFetchFailed || m_state == kWaitingLogin;
  if (GetSafeHwnd()) {
    Invalidate();
    UpdateWindow();
  }
}

void CSelfStkYellowTip::Reconnect() {
  if (ContactUtil::IsContactOnline(m_services, ContactUtil::GetSelfUin(m_services))) {
    if (const auto center = FindService<IStockCenter>(m_services)) center->Relogin(nullptr);
  } else if (const auto manager = FindService<IHomedeckMgr>(m_services)) {
    manager->ShowMessageBox(u"提示"_s, u"请先上线才能登录股票服务器!"_s, kBoxOk, nullptr);
  }
}

void CSelfStkYellowTip::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  DrawSlicedBackground(dc, client, m_background);
  dc->SetBkMode(TRANSPARENT);
  dc->SelectObject(&m_font);
  // The widths depend on the font, so it has to be selected before measuring.
  const int textWidth = dc->GetTextExtent(m_text).cx;
  const int width = textWidth + (m_link ? dc->GetTextExtent(kLinkText).cx : 0);
  // Text and link are centred as one block: widths 100 and 24 make 124, and around a centre of 150
  // the text starts at 150 - 62 = 88.
  const int left = client.CenterPoint().x - (width + 1) / 2;
  dc->SetTextColor(RGB(29, 21, 1));
  dc->DrawText(m_text, CRect(left, client.top, left + textWidth, client.bottom), kTextFormat);
  // Cleared before the early return, so a state without a link keeps no old rectangle.
  m_linkRect = {};
  if (!m_link) return;
  m_linkRect = CRect(left + textWidth, client.top, left + width, client.bottom);
  // Only the drawn copy shifts while pressed; m_linkRect stays put, so the area that takes the
  // release does not move.
  CRect shown = m_linkRect;
  if (m_pressed) shown.OffsetRect(1, 1);
  dc->SetTextColor(m_pressed ? RGB(255, 0, 0) : RGB(0, 0, 255));
  dc->DrawText(kLinkText, shown, kTextFormat);
}

LRESULT CSelfStkYellowTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto answer = widgetry::AnswerPaintMessages(message, wParam, [this](CDC* dc) { Paint(dc); }))
    return *answer;
  // Unpacked for every message, but it is a position only for the mouse button messages, and only
  // they use it.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_CREATE:
      m_background.LoadFromFile(lookkit::ResourcePath(kBackgroundBitmap, u"bmp"_s), std::nullopt);
      return 0;
    case WM_TIMER:
      if (wParam == kWaitingTimer || wParam == kConnectingTimer) {
        UpdateText();
        // Counted after the text is built, so the new number of dots shows at the next refresh.
        // The waiting timer leaves the counter alone.
        if (wParam == kConnectingTimer) ++m_counter;
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (m_link && m_linkRect.PtInRect(point)) {
        m_pressed = true;
        Invalidate();
      }
      return 0;
    case WM_LBUTTONUP:
      if (m_pressed) {
        // Reset before Reconnect, which may open a message box, so that a repaint meanwhile does
        // not show the link pressed. Releasing outside the link cancels the click.
        m_pressed = false;
        if (m_link && m_linkRect.PtInRect(point)) Reconnect();
        Invalidate();
      }
      return 0;
    case WM_SETCURSOR: {
      // WM_SETCURSOR carries no position in lParam, so the pointer is asked for and converted to
      // client coordinates, the ones m_linkRect is in.
      POINT cursor{};
      GetCursorPos(&cursor);
      ScreenToClient(&cursor);
      if (m_link && m_linkRect.PtInRect(cursor)) {
        ::SetCursor(LoadCursor(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    }
    case WM_RBUTTONUP:
    case WM_LBUTTONDBLCLK:
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace homedeck::stock
