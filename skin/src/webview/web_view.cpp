/*
 * Hosts a web page inside a window and lets navigation be cancelled. Create makes the window
 * first, then the page as a child of its widget; before that, and after WM_DESTROY, m_page is null
 * and the methods that use it do nothing. Navigate2 and clicked links take the same path through
 * OnBeforeNavigate2 before the page loads, and a finished document comes back through
 * OnDocumentComplete.
 */
#include "lookkit/web_view.h"

#include <QWidget>

using namespace Qt::StringLiterals;

CWYWebView::CWYWebView() = default;

CWYWebView::~CWYWebView() {
  // Done here because the object is still a CWYWebView: WM_DESTROY reaches the WindowProc below,
  // which drops the page. From CWnd's destructor the override would no longer be called.
  if (m_hWnd) DestroyWindow();
}

BOOL CWYWebView::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CreateEx(0, u"WYWebView"_s, {}, style, rect, parent, id)) return FALSE;
  m_page = lookkit::CreateWebPage(Widget());
  m_page->linkActivated = [this](const QUrl& url) { Navigate2(url.toString()); };
  m_page->documentComplete = [this](const QUrl& url) { OnDocumentComplete(url.toString()); };
  DOCHOSTUIINFO info;
  (void)OnGetHostInfo(&info);
  m_page->SetScrollBarsVisible(!(info.dwFlags & DOCHOSTUIFLAG_SCROLL_NO));
  // A WM_SIZE sent during CreateEx finds no page yet, so the first size is set by hand.
  m_page->Widget()->setGeometry(0, 0, Widget()->width(), Widget()->height());
  m_page->Widget()->show();
  return TRUE;
}

void CWYWebView::Navigate2(const QString& url) {
  if (!m_page) return;
  BOOL cancel = FALSE;
  OnBeforeNavigate2(url, 0, {}, {}, {}, &cancel);
  if (cancel) return;
  const QUrl address = QUrl::fromUserInput(url);
  m_page->Navigate(address);
}

HRESULT CWYWebView::OnGetHostInfo(DOCHOSTUIINFO* info) {
  if (!info) return E_POINTER;
  info->cbSize = 20;
  info->dwDoubleClick = 0;
  info->dwFlags = DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_THEME |
                  (m_bNoScrollBars ? DOCHOSTUIFLAG_SCROLL_NO : DOCHOSTUIFLAG_FLAT_SCROLLBAR);
  return S_OK;
}

void CWYWebView::OnBeforeNavigate2(const QString&, DWORD, const QString&, const QByteArray&, const QString&, BOOL*) {}

void CWYWebView::OnDocumentComplete(const QString&) { SubclassIEWnd(); }

void CWYWebView::SubclassIEWnd() {
  if (!m_hWnd || m_subclassed || !m_page) return;
  m_page->Widget()->setAutoFillBackground(false);
  m_subclassed = true;
}

void CWYWebView::ApplyEdit(lookkit::WebPage::Edit command) {
  if (m_page) m_page->RunEdit(command);
}

void CWYWebView::OnEditCut() { ApplyEdit(lookkit::WebPage::Edit::Cut); }
void CWYWebView::OnEditCopy() { ApplyEdit(lookkit::WebPage::Edit::Copy); }
void CWYWebView::OnEditPaste() { ApplyEdit(lookkit::WebPage::Edit::Paste); }
void CWYWebView::OnEditSelectall() { ApplyEdit(lookkit::WebPage::Edit::SelectAll); }

// The Shift test wants exactly these two flags, so a click with Ctrl held as well passes on.
BOOL CWYWebView::PreTranslateMessage(MSG* msg) {
  // No shift-click into a new window and no context menu.
  if (msg && msg->message == WM_LBUTTONDOWN && msg->wParam == (MK_LBUTTON | MK_SHIFT)) return TRUE;
  if (msg && msg->message == WM_RBUTTONDOWN) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CWYWebView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return TRUE;
    case WM_SIZE:
      // Width is the low word and height the high one: 0x00C80190 gives 400 × 200.
      if (m_page) m_page->Widget()->setGeometry(0, 0, LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam)));
      return 0;
    case WM_DESTROY:
      // The page goes first, while the window its widget sits in still exists.
      m_page.reset();
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
