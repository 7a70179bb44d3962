/*
 * Shows a tooltip for a window or dialog item, holding one control at a time: both AddTip forms
 * end in AddWindowTip, which drops the previous tip before building the next, and Active has to be
 * handed the mouse messages so that the control can react to them.
 */
#include "lookkit/tool_tip.h"

#include "port/ui/message_box.h"
#include "port/ui/tooltip.h"

using namespace Qt::StringLiterals;

gToolTip::gToolTip() = default;

gToolTip::~gToolTip() = default;

int gToolTip::AddTip(HWND parent, HINSTANCE, const QString& text, UINT id, int balloon) {
  CWnd* owner = CWnd::FromHandle(parent);
  // An id without a matching child leaves the tool null, which AddWindowTip reports with its
  // message box.
  CWnd* item = owner ? owner->GetDlgItem(int(id)) : nullptr;
  return AddWindowTip(parent, text, item ? item->m_hWnd : nullptr, balloon);
}

int gToolTip::AddTip(HWND parent, HINSTANCE, const QString& text, HWND tool, int balloon) {
  return AddWindowTip(parent, text, tool, balloon);
}

int gToolTip::AddWindowTip(HWND parent, const QString& text, HWND tool, int balloon) {
  Clear();
  CWnd* owner = CWnd::FromHandle(parent);
  auto tip = std::make_unique<CToolTipCtrl>();
  bool added = false;
  if (owner && tip->Create(owner, TTS_NOPREFIX | TTS_ALWAYSTIP | (balloon ? TTS_BALLOON : 0))) {
    tip->Activate(TRUE);
    CWnd* window = CWnd::FromHandle(tool);
    added = window && tip->AddTool(window, text);
  }
  m_tip = std::move(tip);
  if (!added) (void)::MessageBox(nullptr, u"Couldn't create the ToolTip control."_s, u"Error"_s, MB_OK);
  return 1;
}

void gToolTip::Active(MSG* msg) {
  if (m_tip) m_tip->RelayEvent(msg);
}

int gToolTip::Clear(int) {
  if (m_tip) m_tip->DestroyWindow();
  m_tip.reset();
  return 1;
}
