/*
 * Shows two underlined text links that both open the default web entry. Each link object is
 * attached to a static control's window and set to notify the page with its own message, and
 * WindowProc handles the two messages alike.
 */
#include "settings/security_page.h"

#include "kernel/web/web_entry.h"

using namespace Qt::StringLiterals;

namespace sundrix::dialogs {

namespace {
constexpr COLORREF kLinkColour = RGB(0, 0, 200);
}  // namespace

CSecurityDlg::CSecurityDlg(const SettingsEnvironment& environment) : CConfigPage(kSecurityTemplate, environment) {}

BOOL CSecurityDlg::OnInitDialog() {
  CConfigPage::OnInitDialog();
  // A Win32 control uses its font without owning it, so the font is a member and not a local of
  // this method.
  m_underlined.CreateFont(9, 0, 0, 0, FW_NORMAL, 0, 1, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  const struct {
    QString text;
    int id;
    UINT message;
  } links[] = {{u"申请密码保护"_s, kIdSecurityLink1, WM_SECURITY_LINK1},
               {u"找回密码"_s, kIdSecurityLink2, WM_SECURITY_LINK2}};
  for (int i = 0; i < 2; ++i) {
    (void)m_texts[i].Create(links[i].text, WS_CHILD | WS_VISIBLE, CRect(20, 20 + i * 30, 200, 40 + i * 30), this,
                            UINT(links[i].id));
    m_texts[i].SetFont(&m_underlined);
    (void)m_links[i].Attach(m_texts[i].GetSafeHwnd(), 1);
    // Text and hover colour are the same, so the links do not change colour under the mouse.
    m_links[i].SetCorlor(kLinkColour, kLinkColour, kBackground);
    m_links[i].SetNotify(1, links[i].message, 0);
  }
  return TRUE;
}

LRESULT CSecurityDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SECURITY_LINK1 || message == WM_SECURITY_LINK2) {
    (void)Util::Web::GotoWebEntryDefault();
    return 0;
  }
  return CConfigPage::WindowProc(message, wParam, lParam);
}

}  // namespace sundrix::dialogs
