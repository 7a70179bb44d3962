/*
 * Builds the about box's controls once the base dialog has initialised, and paints the banner as
 * part of erasing the background, so the banner is no control of its own. The controls are members
 * whose windows are children of this dialog, so the destructor destroys a window that still exists
 * before the members go.
 */
#include "dialogs/about_dlg.h"

#include "dialogs/dialog_buttons.h"
#include "dialogs/dialog_labels.h"
#include "kernel/version.h"
#include "lookkit/drawing.h"
#include "manager/dialog_templates.h"

using namespace Qt::StringLiterals;
namespace dlg = homedeck::dialogs;

CDlgZVAbout::CDlgZVAbout() : CCommonDlg(homedeck::templates::kAbout, nullptr) {
  m_templateSize = {383, 210};
  EnableMin(FALSE);
}

CDlgZVAbout::~CDlgZVAbout() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgZVAbout::OnInitDialog() {
  CCommonDlg::OnInitDialog();
  SetWindowText(u"关于"_s);
  SetCaption(u"关于"_s, FALSE);
  (void)m_ok.Create(u"确定"_s, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 70, 24), this, IDOK);
  m_ok.SetDefaultBitmaps();
  dlg::PlaceButtons(*this, m_ok, nullptr);

  dlg::MakeLabel(m_version, Version::GetVersionText(), CRect(20, 116, 363, 134), this, dlg::kIdAboutVersion);
  const QString address = QString::fromUtf16(dlg::kMakerHomePage);
  (void)m_link.Create(address, WS_CHILD | WS_VISIBLE, CRect(20, 142, 220, 160), this, dlg::kIdAboutLink);
  m_link.SetStyle(dlg::kAboutLinkColour, dlg::kAboutLinkColour, FALSE, FALSE);
  m_link.SetDefaultBrush(dlg::kDialogBackground);
  // The address is both the text shown and the target opened.
  m_link.SetLink(address);
  return TRUE;
}

LRESULT CDlgZVAbout::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base erases first and the picture goes over it. Returning here keeps the message from
  // reaching the base a second time, which could paint over the banner.
  if (message == WM_ERASEBKGND) {
    auto* dc = reinterpret_cast<CDC*>(wParam);
    (void)OnEraseBkgnd(dc);
    const CRect box(dlg::kBannerBox);
    DrawPicture(lookkit::SkinPath(u"about\\baner.bmp"_s), dc, box.left, box.top, box.Width(), box.Height());
    return TRUE;
  }
  return CCommonDlg::WindowProc(message, wParam, lParam);
}
