// The group window's right panel: made once with the window's session, docked at the right
// edge, shown and hidden with the toggle button, and shown again for a side page.
#include "interfaces/chat_session.h"
#include "lookkit/drawing.h"
#include "rightpanel/channel_right_dlg.h"
#include "shared/base_data.h"
#include "window/channel_dlg.h"
#include "window/channel_dlg_parts.h"

using namespace Qt::StringLiterals;

// Builds the group window's right panel and keeps its visibility in step with the toggle button. A
// panel that cannot be created is dropped and leaves the window without one. TogglePanel and
// OpenSideBarFrame both go through setPanelShown, which changes the flag, the docked area, the
// panel window and the button pictures together before it lays the window out again.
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
  // The picture names the action a click will take: a shown panel gets "Chat\hide_h.bmp" for the
  // first two states and "Chat\hide_d.bmp" for the third.
  const QString stem = shown ? u"Chat\\hide"_s : u"Chat\\show"_s;
  const QString hover = lookkit::SkinPath(stem + u"_h.bmp"_s);
  (void)m_parts->panelToggle.SetBitmaps(hover, hover, lookkit::SkinPath(stem + u"_d.bmp"_s));
}

CChannelRightDlg* CChannelDlg::RightPanel() const { return m_parts->rightPanelWindow.get(); }

void CChannelDlg::TogglePanel() { setPanelShown(!m_parts->panelShown); }

void CChannelDlg::OpenSideBarFrame() {
  constexpr DWORD kSideBarControl = 2005;
  Parts& p = *m_parts;
  // Without a side bar the session is sent a control event first; the panel is then shown in
  // either case.
  if (!p.panel || !p.panel->HasSideBar()) {
    ComPtr<IBaseData> data;
    if (BaseData::CreateData(data.put())) {
      (void)data->SetDword(kChatControlIdKey, kSideBarControl);
      (void)SendSessionCommand(kChatEventControl, data.get());
    }
  }
  setPanelShown(true);
}

void CChannelDlg::setPanelShown(bool shown) {
  Parts& p = *m_parts;
  p.panelShown = shown;
  p.rightPanel.put_hidden(!shown);
  if (p.rightPanelWindow) p.rightPanelWindow->ShowWindow(shown ? SW_SHOW : SW_HIDE);
  SetPanelToggleImages(shown);
  (void)CLayoutPanel::Layout();
  Invalidate();
}
