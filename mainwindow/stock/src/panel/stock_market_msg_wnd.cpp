/*
 * Paints a frame from three bitmaps and hosts a web view inside it, whose start is spread over two
 * timer ticks. Creating the window loads the bitmaps and makes the view, still hidden. The owner
 * then calls StartTimer, and OnTimer navigates at the first tick and shows the view at the second.
 * The frame is drawn while the background is erased, through an off-screen bitmap.
 */
#include "panel/stock_market_msg_wnd.h"

#include <QUrl>

#include "lookkit/drawing.h"
#include "lookkit/url_open.h"
#include "lookkit/web_view.h"
#include "panel/stock_panel_core.h"
#include "port/ui/after_base.h"

using namespace Qt::StringLiterals;

namespace {

// The scheme is compared in lower case. A file address fails, and so does an http one without a
// host.
bool IsWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

// The news view: the page and its links load only over http or https; pages asking for a
// new window go to the desktop's browser under the same rule.
class CNewsView final : public CWYWebView {
 public:
  void OnBeforeNavigate2(const QString& url, DWORD, const QString&, const QByteArray&, const QString&,
                         BOOL* cancel) override {
    if (cancel && !IsWebAddress(QUrl(url))) *cancel = TRUE;
  }
  // Sets the hooks on the page that exists now, so it has to follow Create; without a page it sets
  // none.
  void GuardPage() {
    if (!Page()) return;
    Page()->beforeNavigate = [](const QUrl& url) { return IsWebAddress(url); };
    Page()->newWindowRequested = [](const QUrl& url) { (void)lookkit::OpenUrl(url.toString()); };
  }
};

}  // namespace

CStockMarketMsgWnd::CStockMarketMsgWnd(std::shared_ptr<homedeck::stock::StockPanelCore> core)
    : m_core(std::move(core)) {}

CStockMarketMsgWnd::~CStockMarketMsgWnd() {
  // Done here while this class's WindowProc and members still exist, which is no longer so in the
  // base destructor.
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CStockMarketMsgWnd::Create(const CRect& rect, CWnd* parent) {
  return CreateEx(0, {}, u"StockMarketMsg"_s, WS_CHILD | WS_VISIBLE, rect, parent, kId);
}

// SetTimer gives 0 on failure; OnTimer then ignores all ticks and the view stays hidden.
void CStockMarketMsgWnd::StartTimer() { m_timer = SetTimer(kTimerId, kTimerPeriod); }

CRect CStockMarketMsgWnd::ViewRect() const {
  CRect client;
  GetClientRect(&client);
  // Leaves 4 pixels of frame on each side: a 300 by 47 client area gives a view of 292 by 39.
  client.DeflateRect(4, 4);
  return client;
}

void CStockMarketMsgWnd::OnCreate() {
  (void)m_left.LoadFromFile(lookkit::SkinPath(u"main\\markMsgLeft.bmp"_s));
  (void)m_middle.LoadFromFile(lookkit::SkinPath(u"main\\markMsgMid.bmp"_s));
  (void)m_right.LoadFromFile(lookkit::SkinPath(u"main\\markMsgright.bmp"_s));
  auto view = std::make_unique<CNewsView>();
  // m_view is set only if the window was made, and the page gets its hooks before the first
  // navigation.
  if (view->Create(WS_CHILD, ViewRect(), this, kViewId)) {
    view->GuardPage();
    m_view = std::move(view);
  }
}

void CStockMarketMsgWnd::PaintFrame(CDC* dc) {
  CRect window;
  GetClientRect(&window);
  const int width = window.Width();
  CBitmap buffer;
  buffer.CreateCompatibleBitmap(dc, width, window.Height());
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* previous = memory.SelectObject(&buffer);
  CDC picture;
  picture.CreateCompatibleDC(dc);
  const auto draw = [&](CBitmap& bitmap, int x, int w) {
    // Skips a piece whose bitmap has no width, and the middle when the ends leave no room for it.
    if (bitmap.Width() <= 0 || w <= 0) return;
    CBitmap* old = picture.SelectObject(&bitmap);
    memory.StretchBlt(x, 0, w, bitmap.Height(), &picture, 0, 0, bitmap.Width(), bitmap.Height(), SRCCOPY);
    picture.SelectObject(old);
  };
  draw(m_left, 0, m_left.Width());
  draw(m_right, width - m_right.Width(), m_right.Width());
  // With ends 10 wide in a strip of 300, the middle is stretched to 280 from x = 10.
  draw(m_middle, m_left.Width(), width - m_right.Width() - m_left.Width());
  dc->BitBlt(0, 0, width, window.Height(), &memory, 0, 0, SRCCOPY);
  // GDI does not delete a bitmap that is still selected into a device context, so the buffer is
  // taken out before it goes.
  memory.SelectObject(previous);
}

void CStockMarketMsgWnd::OnTimer(UINT_PTR id) {
  if (id != m_timer || m_timer == 0) return;
  // With a period of 2000 ms, the page is requested about 2 seconds after StartTimer and shown
  // after about 4.
  ++m_ticks;
  if (m_ticks == 1 && m_view) m_view->Navigate2(m_core->Text(u"GetScrollNewsUrl"_s));
  if (m_ticks == 2) {
    KillTimer(m_timer);
    // A zero id makes the test at the top drop a tick that was already queued.
    m_timer = 0;
    if (m_view) m_view->ShowWindow(SW_SHOW);
  }
}

LRESULT CStockMarketMsgWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The base call is an argument, so it has finished before OnCreate runs.
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] { OnCreate(); });
    case WM_SIZE:
      return port::ui::AfterBase(CWnd::WindowProc(message, wParam, lParam), [&] {
        // A size message can arrive before the view exists.
        if (m_view && m_view->GetSafeHwnd()) m_view->MoveWindow(ViewRect());
      });
    case WM_ERASEBKGND:
      // The parameter carries a CDC pointer here, not an HDC. TRUE tells the system that the
      // background is done.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) PaintFrame(dc);
      return TRUE;
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
