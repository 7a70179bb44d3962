/*
 * Builds the strip's button, brush and background when the dialog starts, then supplies them as
 * the dialog asks for colours and erases itself.
 */
#include "rightpanel/right_gift_strip.h"

#include "lookkit/drawing.h"

using namespace Qt::StringLiterals;

namespace {

// COLORREF keeps red in its lowest byte, so this is yellow.
constexpr COLORREF kButtonColour = 0x00FFFF;

}  // namespace

CChannelRightGiftDlg::CChannelRightGiftDlg() : CDialog(lecture::kGiftStripTemplate) {
  m_templateStyle = WS_CHILD;
  m_templateSize = {260, 30};
}

// The window goes first, while the button, brush and bitmap it uses still exist; members are
// destroyed after this body.
CChannelRightGiftDlg::~CChannelRightGiftDlg() { DestroyWindow(); }

BOOL CChannelRightGiftDlg::CreateStrip(CWnd* panel) {
  if (!Create(lecture::kGiftStripTemplate, panel)) return FALSE;
  ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CChannelRightGiftDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  (void)m_button.Create(QString(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{}, this, lecture::kGiftStripButtonId);
  (void)m_button.SetBitmaps(lookkit::SkinPath(u"Chat\\Gift_n.bmp"_s), lookkit::SkinPath(u"Chat\\Gift_h.bmp"_s),
                            lookkit::SkinPath(u"Chat\\Gift_d.bmp"_s));
  m_buttonBrush.CreateSolidBrush(kButtonColour);
  (void)m_background.LoadFromFile(lookkit::SkinPath(u"Main\\StaticBK.bmp"_s), std::nullopt);
  return TRUE;
}

const CBrush* CChannelRightGiftDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  if (control && control->GetDlgCtrlID() == int(lecture::kGiftStripButtonId)) {
    dc->SetBkColor(kButtonColour);
    // The brush is a member because the pointer is used after this call returns.
    return &m_buttonBrush;
  }
  if (kind == CTLCOLOR_STATIC) dc->SetBkMode(TRANSPARENT);
  return CDialog::OnCtlColor(dc, control, kind);
}

LRESULT CChannelRightGiftDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // wParam carries a CDC pointer here. TRUE reports the erasing as done even when no bitmap was
  // loaded, so the base class does not erase.
  if (message == WM_ERASEBKGND) {
    auto* dc = reinterpret_cast<CDC*>(wParam);
    CRect client;
    GetClientRect(&client);
    if (dc && !m_background.IsNull()) dc->DrawBitmap(client, m_background);
    return TRUE;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
