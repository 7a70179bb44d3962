// The group window's right panel: made once with the window's session, docked at the right
// edge, and the toggle button's pictures.
#include "lookkit/drawing.h"
#include "rightpanel/channel_right_dlg.h"
#include "window/channel_dlg.h"
#include "window/channel_dlg_parts.h"

using namespace Qt::StringLiterals;

void CChannelDlg::CreateRightPanel() {
  Parts& p = *m_parts;
  auto panel = std::make_unique<CChannelRightDlg>(p.key, p.kind);
  if (!panel->CreatePanel(this)) return;
  panel->SetGroup(p.key);
  panel->ShowWindow(SW_SHOW);
  p.rightPanelWindow = std::move(panel);
  SetRightPanel(p.rightPanelWindow.get(), p.rightPanelWindow.get());
  SetPanelToggleImages(p.panelShown);
}

void CChannelDlg::SetPanelToggleImages(bool shown) {
  const QString stem = shown ? u"Chat\\hide"_s : u"Chat\\show"_s;
  const QString hover = lookkit::SkinPath(stem + u"_h.bmp"_s);
  (void)m_parts->panelToggle.SetBitmaps(hover, hover, lookkit::SkinPath(stem + u"_d.bmp"_s));
}

CChannelRightDlg* CChannelDlg::RightPanel() const { return m_parts->rightPanelWindow.get(); }

void CChannelDlg::TogglePanel() {
  Parts& p = *m_parts;
  p.panelShown = !p.panelShown;
  p.rightPanel.put_hidden(!p.panelShown);
  if (p.rightPanelWindow) p.rightPanelWindow->ShowWindow(p.panelShown ? SW_SHOW : SW_HIDE);
  SetPanelToggleImages(p.panelShown);
  (void)CLayoutPanel::Layout();
  Invalidate();
}
