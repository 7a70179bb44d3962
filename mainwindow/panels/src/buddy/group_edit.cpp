/*
 * Brings a folder name edit to a single end. Enter and loss of focus both lead to Finish, which
 * latches m_finished and then sends the parent one message: committed rename, new text or
 * unchanged. The initial text, folder id and rename flag must be set before that, since Finish
 * compares and reports with them.
 */
#include "buddy/group_edit.h"

#include "buddy/buddy_panel.h"
#include "buddy/panel_services.h"
#include "dialogs/message_dlg.h"
#include "panels/font_flags.h"
#include "port/ui/after_base.h"

using namespace Qt::StringLiterals;

namespace homedeck::panels {

CGroupEdit::CGroupEdit(PanelServices& services) : m_services(services) {
  m_font.CreateFont(13, 0, 0, 90, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, fonts::kTrueTypeOnly, 0, fonts::kDraftQuality,
                    fonts::kModernFamily, u"宋体"_s);
}

CGroupEdit::~CGroupEdit() {
  // Set before DestroyWindow, because destroying a focused window sends WM_KILLFOCUS, which would
  // otherwise start Finish during destruction.
  m_finished = true;
  if (m_hWnd) DestroyWindow();
}

void CGroupEdit::ApplyFont() { SetFont(&m_font); }

void CGroupEdit::SetInitialText(const QString& text) {
  m_initial = text;
  SetWindowText(text);
  SetSel(0, -1);
}

void CGroupEdit::Finish(const QString& text) {
  if (m_finished) return;
  // Latched before SendMessage: the parent may take the focus or destroy the edit while handling
  // it, and the resulting WM_KILLFOCUS must not report again.
  m_finished = true;
  CWnd* parent = GetParent();
  if (!parent) return;
  if (text != m_initial) {
    QString sent = text;
    if (m_rename)
      parent->SendMessage(CBuddyPanel::kEditCommitted, reinterpret_cast<WPARAM>(&sent), LPARAM(m_folder));
    else
      parent->SendMessage(CBuddyPanel::kEditNewText, reinterpret_cast<WPARAM>(&sent), LPARAM(m_folder));
  } else {
    parent->SendMessage(CBuddyPanel::kEditUnchanged, 0, LPARAM(m_folder));
  }
}

BOOL CGroupEdit::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    Finish(GetWindowText());
    return TRUE;
  }
  return CEdit::PreTranslateMessage(msg);
}

LRESULT CGroupEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    Finish(GetWindowText());
    return 0;
  }
  if (message == WM_KILLFOCUS && !m_finished) {
    return port::ui::AfterBase(CEdit::WindowProc(message, wParam, lParam), [&] {
      QString text = GetWindowText().trimmed();
      if (text.isEmpty()) {
        CMessageDlg box(this);
        box.SetContent(u"提示"_s, u"分组名称不能为空!"_s, homedeck::dialogs::kKindOk, 0);
        (void)m_services.RunModal(box);
        // Equal to m_initial, so Finish takes its unchanged branch.
        text = m_initial;
      }
      Finish(text);
    });
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

}  // namespace homedeck::panels
