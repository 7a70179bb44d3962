/*
 * Lets the prompt text of an edit decide which search mode is active. Gaining the focus compares
 * the text held with the three loaded prompts, and losing it writes the prompt of the remembered
 * mode into an empty edit, so the mode survives a round trip without typing. The base class turns
 * each text change into a notification to the parent.
 */
#include "select_edit.h"

#include <QLineEdit>

#include "lookkit/drawing.h"
#include "port/ui/after_base.h"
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

void CSelectEdit::OnSetFocus() {
  // The remembered text is replaced only by a non-empty one, so an edit that is empty on focus
  // still takes its mode from the earlier text. Typed text matches no prompt and leaves m_mode
  // alone.
  const QString text = GetWindowText();
  if (!text.isEmpty()) {
    m_lastText = text;
    for (int mode : {Contacts, Groups, Discussions})
      if (!PromptOf(mode).isEmpty() && text == PromptOf(mode)) SetWindowText(QString());
  }
  for (int mode : {Contacts, Groups, Discussions})
    if (!PromptOf(mode).isEmpty() && m_lastText == PromptOf(mode)) m_mode = mode;
}

void CSelectEdit::OnKillFocus() {
  // The parent hears of the focus loss while the edit is still empty; restoring the prompt
  // afterwards sends it a separate change.
  NotifyParent(EN_KILLFOCUS);
  if (GetWindowText().isEmpty()) SetWindowText(PromptOf(m_mode));
}

LRESULT CSelectEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return port::ui::AfterBase(SelectEditBase::WindowProc(message, wParam, lParam), [&] {
        (void)m_background.LoadFromFile(lookkit::SkinPath(u"main\\selectedit.bmp"_s));
      });
    case WM_SETFOCUS: {
      OnSetFocus();
      return SelectEditBase::WindowProc(message, wParam, lParam);
    }
    case WM_KILLFOCUS:
      return port::ui::AfterBase(SelectEditBase::WindowProc(message, wParam, lParam), [&] { OnKillFocus(); });
    case WM_ERASEBKGND: {
      CRect client;
      GetClientRect(&client);
      auto* dc = reinterpret_cast<CDC*>(wParam);
      if (dc && !m_background.IsNull()) {
        // Tiles start at multiples of the bitmap width: for 30 in a client of 100 at 0, 30, 60 and
        // 90. The minimum step of 1 keeps the loop moving if the width is 0.
        for (int x = 0; x < client.right; x += std::max(1, m_background.Width()))
          dc->DrawBitmap(CRect(x, 0, x + m_background.Width(), client.bottom), m_background,
                         CRect(0, 0, m_background.Width(), std::min(int(client.bottom), m_background.Height())));
      }
      return TRUE;
    }
    default:
      return SelectEditBase::WindowProc(message, wParam, lParam);
  }
}
