/*
 * Runs the sign-up window around an embedded web page. The page control looks at an address before
 * it is opened; an accepted jump is cancelled, the dialog is hidden, the account may go to the
 * login dialog, and a posted WM_REGISTER_CLOSE destroys the window. WM_DESTROY in turn posts the
 * deletion of the dialog object, so its address must not be used after that.
 */
#include "login/register_dlg.h"

#include <QUrl>

#include "kernel/web/url_encode.h"
#include "lookkit/drawing.h"
#include "port/post_to_main.h"
#include "port/ui/after_base.h"
#include "port/ui/deferred_delete.h"

using namespace Qt::StringLiterals;

namespace {

constexpr UINT kPageBeforeNavigate = 1324;
constexpr UINT kPageDocumentComplete = 1325;

// The jump that ends a registration counts only when it comes from the sign-up page's host.
bool FromRegisterHost(const QString& address, const QString& registerAddress) {
  // An address without a host fails outright, because two empty hosts would otherwise compare as
  // equal. Port and path are not compared.
  const QUrl url(address);
  const QUrl page(registerAddress);
  return url.isValid() && !url.host().isEmpty() && url.host().compare(page.host(), Qt::CaseInsensitive) == 0 &&
         (url.scheme() == u"http"_s || url.scheme() == u"https"_s);
}

}  // namespace

CRegHtmlCtrl::CRegHtmlCtrl(CRegisterDlg* owner, std::shared_ptr<homedeck::login::LoginServices> services)
    : m_owner(owner), m_services(std::move(services)) {}

void CRegHtmlCtrl::OnBeforeNavigate2(const QString& address, BOOL* cancel) {
  const CUtilUrlPaser parser(address);
  if (!parser.IsJump() || parser.GetJumpType() != u"3"_s ||
      !FromRegisterHost(address, m_services->Text(u"WebRegister"_s))) {
    CDORHtmlCtrlEx::OnBeforeNavigate2(address, cancel);
    return;
  }
  *cancel = TRUE;
  m_owner->ShowWindow(SW_HIDE);
  if (parser.GetValue(u"promptlogin"_s) == u"1"_s) {
    m_services->SelectLoginAccount(parser.GetValue(u"account"_s));
  }
  // Posted, not sent: this runs inside m_page, a member of the dialog, and destroying the window
  // here would pull the control down during its own call.
  m_owner->PostMessage(WM_REGISTER_CLOSE);
}

// m_page is given the member m_services, not the moved-from parameter, so m_services must stay
// declared before m_page.
CRegisterDlg::CRegisterDlg(std::shared_ptr<homedeck::login::LoginServices> services)
    : CCommonDlg(kRegisterTemplate, nullptr),
      m_services(std::move(services)),
      m_page(this, m_services),
      m_deleteGuard(std::make_unique<QObject>()) {
  m_templateSize = {598, 420};
}

CRegisterDlg::~CRegisterDlg() {
  if (m_hWnd) DestroyWindow();
}

BOOL CRegisterDlg::Create(CWnd* parent) { return CDialog::Create(kRegisterTemplate, parent); }

BOOL CRegisterDlg::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  SetBitMapPath(lookkit::SkinPath(u"msgmgr\\"_s));
  // In the 598 by 420 window this leaves 4 pixels left, right and below and 33 above, so the page
  // is 590 wide and 383 high.
  m_page.Create(WS_CHILD | WS_VISIBLE, CRect(4, 33, 594, 416), this, kIdRegisterPage);
  m_page.SetMsgWnd(this);
  m_page.Navigate2(m_services->Text(u"WebRegister"_s));
  SetCaption(u"注册Zorvik"_s, FALSE);
  CRect window;
  GetWindowRect(&window);
  MoveWindow(window.left, window.top, 598, 420);
  CenterWindow();
  return TRUE;
}

LRESULT CRegisterDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kPageBeforeNavigate:
    case kPageDocumentComplete:
      return 0;
    case WM_REGISTER_CLOSE:
      DestroyWindow();
      return 0;
    case WM_DESTROY:
      return port::ui::AfterBase(CCommonDlg::WindowProc(message, wParam, lParam), [&] {
        // Deleted once the destruction has unwound and no nested loop it owns runs; the guard goes
        // with the object.
        port::PostToMain(m_deleteGuard.get(), [this](QObject&) { port::ui::DeleteLater(this); });
      });
    default:
      return CCommonDlg::WindowProc(message, wParam, lParam);
  }
}
