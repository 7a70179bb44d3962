#include "select_edit.h"

#include <QLineEdit>

#include "lookkit/drawing.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

QString CSelectEdit::PromptOf(int mode) {
  switch (mode) {
    case Groups:
      return DOR::LoadStringW(u"MainSearchRoomInfo"_s);
    case Discussions:
      return DOR::LoadStringW(u"MainSearchDiscussInfo"_s);
    default:
      return DOR::LoadStringW(u"MainSearchInfo"_s);
  }
}

void CSelectEdit::onSetFocus() {
  const QString text = GetWindowText();
  if (!text.isEmpty()) {
    m_lastText = text;
    for (int mode : {Contacts, Groups, Discussions})
      if (!PromptOf(mode).isEmpty() && text == PromptOf(mode)) SetWindowText(QString());
  }
  for (int mode : {Contacts, Groups, Discussions})
    if (!PromptOf(mode).isEmpty() && m_lastText == PromptOf(mode)) m_mode = mode;
}

void CSelectEdit::onKillFocus() {
  NotifyParent(EN_KILLFOCUS);
  if (GetWindowText().isEmpty()) SetWindowText(PromptOf(m_mode));
}

BOOL CSelectEdit::PreTranslateMessage(MSG* msg) {
  if (msg && m_keys.PreTranslate(*msg, m_hWnd)) return TRUE;
  return CEdit::PreTranslateMessage(msg);
}

LRESULT CSelectEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT created = CEdit::WindowProc(message, wParam, lParam);
      (void)m_background.LoadFromFile(lookkit::SkinPath(u"main\\selectedit.bmp"_s));
      return created;
    }
    case WM_KEYDOWN:
      if (m_keys.OnKeyDown(*this, UINT(wParam))) return 0;
      return CEdit::WindowProc(message, wParam, lParam);
    case WM_CHAR: {
      if (m_keys.OnChar(UINT(wParam))) return 0;
      const LRESULT done = CEdit::WindowProc(message, wParam, lParam);
      Invalidate();
      return done;
    }
    case WM_SETFOCUS: {
      onSetFocus();
      return CEdit::WindowProc(message, wParam, lParam);
    }
    case WM_KILLFOCUS: {
      const LRESULT done = CEdit::WindowProc(message, wParam, lParam);
      onKillFocus();
      return done;
    }
    case WM_LBUTTONUP: {
      const LRESULT done = CEdit::WindowProc(message, wParam, lParam);
      if (GetWindowText().endsWith(u';')) SetSel(0, -1);
      return done;
    }
    case WM_MOUSEWHEEL:
      return m_keys.OnWheel(wParam) ? TRUE : FALSE;
    case WM_SETTEXT: {
      // Text set by the program is a change like typed text.
      const QString before = GetWindowText();
      const LRESULT done = CEdit::WindowProc(message, wParam, lParam);
      if (GetWindowText() != before) NotifyParent(EN_CHANGE);
      return done;
    }
    case WM_ERASEBKGND: {
      CRect client;
      GetClientRect(&client);
      auto* dc = reinterpret_cast<CDC*>(wParam);
      if (dc && !m_background.IsNull()) {
        for (int x = 0; x < client.right; x += std::max(1, m_background.Width()))
          dc->DrawBitmap(CRect(x, 0, x + m_background.Width(), client.bottom), m_background,
                         CRect(0, 0, m_background.Width(), std::min(int(client.bottom), m_background.Height())));
      }
      return TRUE;
    }
    default:
      return CEdit::WindowProc(message, wParam, lParam);
  }
}
