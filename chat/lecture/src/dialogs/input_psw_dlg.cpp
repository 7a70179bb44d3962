/*
 * Checks a typed password against the expected one held in memory and ends the modal dialog with
 * IDOK when they match. A mismatch brings up a prompt and leaves the dialog open for another try.
 */
#include "dialogs/input_psw_dlg.h"

#include <utility>

#include "dialogs/room_dialog_ids.h"
#include "dialogs/room_dialog_parts.h"

using namespace Qt::StringLiterals;

namespace {
// The font's request: TrueType faces only, draft quality, a modern family.
constexpr BYTE kOutTrueTypeOnly = 7;
constexpr BYTE kDraftQuality = 1;
constexpr BYTE kModernFamily = 0x30;
}  // namespace

CDlgInPutPsw::CDlgInPutPsw(ServiceSource services)
    : CCommonDlg(lecture::kTemplatePassword, nullptr), m_services(std::move(services)) {
  m_templateSize = {260, 130};
  (void)m_font.CreateFont(12, 0, 0, 90, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, kOutTrueTypeOnly, 0, kDraftQuality,
                          kModernFamily, u"宋体"_s);
}

// Destroying the window here, before the members go, keeps its controls from outliving m_font,
// which they were given.
CDlgInPutPsw::~CDlgInPutPsw() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgInPutPsw::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  SetCaption(u"输入密码"_s, FALSE);
  lecture::MakeOkCancel(*this, m_ok, m_cancel);
  lecture::MakeLabel(m_prompt, u"该子群需要密码，请输入密码:"_s, CRect(20, 40, 240, 58), this);
  m_prompt.SetFont(&m_font);
  (void)m_edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, CRect(20, 62, 240, 84), this,
                      lecture::kIdPasswordEdit);
  m_edit.SetFont(&m_font);
  CenterWindow();
  (void)m_edit.SetFocus();
  // FALSE tells the dialog code that the focus is already set, so it stays in the password field.
  return FALSE;
}

void CDlgInPutPsw::OnOK() {
  // Case and blanks count: only the exact password opens the room.
  if (m_edit.GetWindowText() == m_expected) {
    EndDialog(IDOK);
    return;
  }
  lecture::ShowPrompt(m_services, u"密码错误，请重试"_s);
}
