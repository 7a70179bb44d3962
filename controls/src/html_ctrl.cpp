/*
 * Hosts a web page inside a window and decides where it may go. The page's callbacks, set in
 * Create, lead to the handlers here; link clicks and program calls meet in Navigate2, which asks
 * OnBeforeNavigate2 first. A failed load stores its address in m_failed and shows the error page;
 * a later retry address is cancelled and m_failed loaded instead. The page exists from Create
 * until WM_DESTROY, so code that may run outside that span tests m_page.
 */
#include "widgetry/html_ctrl.h"

#include <QUrl>
#include <QWidget>

#include "lookkit/url_open.h"
#include "lookkit/web_page.h"
#include "widgetry/html_rules.h"
#include "widgetry/messages.h"

using namespace Qt::StringLiterals;
using namespace widgetry;

namespace {

// A leading slash means a local file, so /skin/a.htm gets the file scheme; for the rest Qt
// guesses, giving a bare host name the http scheme.
QUrl AddressUrl(const QString& address) {
  if (address.startsWith(u'/')) return QUrl::fromLocalFile(address);
  return QUrl::fromUserInput(address);
}

}  // namespace

CDORHtmlCtrlEx::CDORHtmlCtrlEx() = default;

CDORHtmlCtrlEx::~CDORHtmlCtrlEx() {
  // Destroying here, while this class's overrides still apply, lets WM_DESTROY reach OnDestroy;
  // from the base destructor it no longer would.
  if (m_hWnd) DestroyWindow();
}

BOOL CDORHtmlCtrlEx::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CreateEx(0, u"DORHtmlCtrlEx"_s, {}, style, rect, parent, id)) return FALSE;
  m_page = lookkit::CreateWebPage(Widget());
  if (!m_page) return FALSE;
  m_page->beforeNavigate = [this](const QUrl& url) {
    BOOL cancel = FALSE;
    OnBeforeNavigate2(url.toString(), &cancel);
    // True lets the page go on, so the handler's cancel is inverted.
    return !cancel;
  };
  m_page->linkActivated = [this](const QUrl& url) { Navigate2(url.toString()); };
  m_page->documentComplete = [this](const QUrl& url) { OnDocumentComplete(url.toString()); };
  m_page->navigateError = [this](const QUrl& url, long status) {
    BOOL cancel = FALSE;
    OnNavigateError(url.toString(), {}, status, &cancel);
  };
  m_page->newWindowRequested = [this](const QUrl& url) {
    BOOL cancel = FALSE;
    OnNewWindow2(url.toString(), &cancel);
  };
  DOCHOSTUIINFO info;
  (void)OnGetHostInfo(&info);
  m_page->SetScrollBarsVisible(!(info.dwFlags & DOCHOSTUIFLAG_SCROLL_NO));
  // Any WM_SIZE sent during CreateEx found no page to size, so the page takes the window's size
  // here.
  m_page->Widget()->setGeometry(0, 0, Widget()->width(), Widget()->height());
  m_page->Widget()->show();
  OnInitialUpdate();
  return TRUE;
}

void CDORHtmlCtrlEx::Navigate2(const QString& address) {
  if (!m_page) return;
  BOOL cancel = FALSE;
  OnBeforeNavigate2(address, &cancel);
  if (!cancel) m_page->Navigate(AddressUrl(address));
}

void CDORHtmlCtrlEx::Notify(UINT message, const QString& address) {
  // The receiver gets a pointer into the caller's string, and this control in lParam. SendMessage
  // waits for it, so the text is sure to be valid only during the call and must be copied to be
  // kept.
  if (m_msgWnd)
    m_msgWnd->SendMessage(message, reinterpret_cast<WPARAM>(address.utf16()), reinterpret_cast<LPARAM>(this));
}

HRESULT CDORHtmlCtrlEx::OnGetHostInfo(DOCHOSTUIINFO* info) {
  if (!info) return E_POINTER;
  info->cbSize = 20;
  info->dwFlags = DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_THEME;
  if (m_noScrollBars) info->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
  info->dwDoubleClick = 0;
  return S_OK;
}

void CDORHtmlCtrlEx::OnBeforeNavigate2(const QString& address, BOOL* cancel) {
  Notify(kMsgBeforeNavigate, address);
  if (!IsRetryAddress(address)) return;
  if (cancel) *cancel = TRUE;
  // This runs OnBeforeNavigate2 again for the stored address, so the message window hears of the
  // retry address first and then of the failed one. With nothing stored, the retry is just
  // cancelled.
  if (!m_failed.isEmpty()) Navigate2(m_failed);
}

void CDORHtmlCtrlEx::OnNewWindow2(const QString& address, BOOL* cancel) {
  // Only web addresses leave the control, and only for the desktop's browser.
  if (cancel) *cancel = TRUE;
  (void)lookkit::OpenUrl(address);
}

void CDORHtmlCtrlEx::OnDocumentComplete(const QString& address) { Notify(kMsgDocumentComplete, address); }

void CDORHtmlCtrlEx::OnNavigateError(const QString& address, const QString&, long status, BOOL* cancel) {
  // A failing error page gets the engine's own handling, so it never loops back to itself.
  if (IsErrorPageAddress(address) || !ShowsErrorPage(status)) return;
  // Stored before the error page loads, since a retry reads it: status 404 for page A keeps A
  // here, and the next retry address loads A.
  m_failed = address;
  if (cancel) *cancel = TRUE;
  Navigate2(ErrorPagePath());
}

// PreTranslateMessage asks this too, passing WM_RBUTTONDOWN even for a button-up, so a changed
// answer for that message alters both.
int CDORHtmlCtrlEx::OnMouseActivate(CWnd*, UINT, UINT message) {
  if (message == WM_RBUTTONDOWN) return MA_NOACTIVATEANDEAT;
  return MA_ACTIVATE;
}

void CDORHtmlCtrlEx::OnDestroy() { m_page.reset(); }

void CDORHtmlCtrlEx::OnEditCut() {
  if (m_page) m_page->RunEdit(lookkit::WebPage::Edit::Cut);
}
void CDORHtmlCtrlEx::OnEditCopy() {
  if (m_page) m_page->RunEdit(lookkit::WebPage::Edit::Copy);
}
void CDORHtmlCtrlEx::OnEditPaste() {
  if (m_page) m_page->RunEdit(lookkit::WebPage::Edit::Paste);
}
void CDORHtmlCtrlEx::OnEditSelectall() {
  if (m_page) m_page->RunEdit(lookkit::WebPage::Edit::SelectAll);
}

BOOL CDORHtmlCtrlEx::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_LBUTTONDOWN && SwallowsLeftClick(msg->wParam)) return TRUE;
  // Right clicks neither activate the window nor reach the page's menu.
  if (msg && (msg->message == WM_RBUTTONDOWN || msg->message == WM_RBUTTONUP) &&
      OnMouseActivate(GetTopLevelParent(), HTCLIENT, WM_RBUTTONDOWN) == MA_NOACTIVATEANDEAT)
    return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CDORHtmlCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      Invalidate(FALSE);
      return TRUE;
    case WM_DESTROY:
      OnDestroy();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_MOUSEACTIVATE:
      return OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(DWORD(lParam)),
                             HIWORD(DWORD(lParam)));
    case WM_SETCURSOR:
      return TRUE;
    case WM_SIZE:
      if (m_page) m_page->Widget()->setGeometry(0, 0, LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam)));
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}
